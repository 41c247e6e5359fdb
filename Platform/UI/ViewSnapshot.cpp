/*
 * Lays a view out, paints its layer tree into a fresh picture and wraps that as an Image, apart
 * from any window's frame buffer.
 */
#include "Platform/UI/ViewSnapshot.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RenderStatistics.h"
#include "Platform/UI/View.h"
#include "Platform/UI/detail/LayerRenderer.h"
#include "Platform/UI/detail/QtBridge.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace platform {

Ref<Image> snapshotOfView(View& view, bool opaque, double scale)
{
    view.layoutIfNeeded();
    const Rect bounds = view.bounds();
    const int width = static_cast<int>(std::ceil(bounds.width * scale));
    const int height = static_cast<int>(std::ceil(bounds.height * scale));
    // A size of nothing or a side over the limit gives an empty Image before memory is taken.
    if (width <= 0 || height <= 0 || width > Image::kLargestSide || height > Image::kLargestSide) return make<Image>();
    QImage pixels(width, height, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(opaque ? Qt::black : Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are moved out. The statistics are
        // local, so a snapshot counts in no window's figures.
        QPainter painter(&pixels);
        RenderStatistics statistics;
        detail::LayerRenderer(scale, RunLoop::main().now(), statistics).paintTree(painter, *view.layer());
    }
    pixels.setDevicePixelRatio(scale);
    return detail::ImageAccess::make(std::move(pixels));
}

}  // namespace platform
