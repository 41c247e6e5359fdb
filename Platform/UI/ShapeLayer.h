#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Path.h"

namespace platform {

class Color;

/// A layer that draws a path in its own coordinates: filled (non-zero rule) with `fillColor`,
/// then stroked with `strokeColor` at `lineWidth` from `strokeStart` to `strokeEnd` (fractions
/// of the path's length, 0 and 1 until set), so that a part of an outline can be drawn. Drawn
/// once and kept until a setting changes. Main thread.
class PLATFORM_API ShapeLayer : public Layer {
    QB_OBJECT(ShapeLayer)
public:
    const Path& path() const noexcept { return _path; }
    void setPath(Path path);
    /// Null: not filled.
    const Ref<Color>& fillColor() const noexcept { return _fillColor; }
    void setFillColor(Ref<Color> color);
    /// Null: not stroked.
    const Ref<Color>& strokeColor() const noexcept { return _strokeColor; }
    void setStrokeColor(Ref<Color> color);
    double lineWidth() const noexcept { return _lineWidth; }
    void setLineWidth(double width);
    double strokeStart() const noexcept { return _strokeStart; }
    void setStrokeStart(double fraction);
    double strokeEnd() const noexcept { return _strokeEnd; }
    void setStrokeEnd(double fraction);

    bool drawsContent() const override { return true; }
    void drawInContext(GraphicsContext& context) override;

private:
    Path _path;
    Ref<Color> _fillColor;
    Ref<Color> _strokeColor;
    double _lineWidth = 1.0;
    double _strokeStart = 0.0;
    double _strokeEnd = 1.0;
};

}  // namespace platform
