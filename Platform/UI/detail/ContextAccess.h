#pragma once
// Inside the platform layer only.
#include "Platform/UI/GraphicsContext.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <functional>
#include <memory>

namespace platform::detail {

struct ContextAccess {
    /// A context drawing into `target` (which must outlive it) whose user space starts as `base`.
    static std::unique_ptr<GraphicsContext> wrap(QImage& target, const QTransform& base);
    /// Runs `draw` on a painter set up with the context's transform, clip, alpha and blend
    /// mode, honouring its mask and shadow.
    static void paint(GraphicsContext& context, const std::function<void(QPainter&)>& draw);
    /// The fill colour of the current state.
    static QColor fillColor(const GraphicsContext& context);
    /// The bitmap the context draws into (its first row the top of the bitmap).
    static const QImage& pixels(const GraphicsContext& context);
};

}  // namespace platform::detail
