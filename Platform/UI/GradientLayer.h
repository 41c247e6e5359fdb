#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Layer.h"

#include <string>
#include <vector>

namespace platform {

class Color;

/// A layer that fills its bounds with a gradient: colours at locations (0 to 1, spread evenly
/// when none are given) from a start point to an end point given as fractions of the bounds,
/// along a line ("axial") or outwards from the start point to the end point ("radial"). The
/// gradient is drawn once and kept until a setting changes. Main thread.
class PLATFORM_API GradientLayer : public Layer {
    QB_OBJECT(GradientLayer)
public:
    static inline const Key kColors{"colors"};
    static inline const Key kLocations{"locations"};
    static inline const Key kStartPoint{"startPoint"};
    static inline const Key kEndPoint{"endPoint"};
    static inline const Key kType{"type"};
    static inline const std::string kAxial = "axial";
    static inline const std::string kRadial = "radial";

    const std::vector<Ref<Color>>& colors() const noexcept { return _colors; }
    void setColors(std::vector<Ref<Color>> colors);
    const std::vector<double>& locations() const noexcept { return _locations; }
    void setLocations(std::vector<double> locations);
    /// (0.5, 0) until set: the middle of the top edge.
    Point startPoint() const noexcept { return _startPoint; }
    void setStartPoint(Point point);
    /// (0.5, 1) until set: the middle of the bottom edge.
    Point endPoint() const noexcept { return _endPoint; }
    void setEndPoint(Point point);
    const std::string& type() const noexcept { return _type; }
    void setType(std::string type);

    bool drawsContent() const override { return true; }
    void drawInContext(GraphicsContext& context) override;

private:
    ValueArray colorValues() const;
    void setColorValues(ValueArray values);
    ValueArray locationValues() const;
    void setLocationValues(ValueArray values);

    std::vector<Ref<Color>> _colors;
    std::vector<double> _locations;
    Point _startPoint{0.5, 0.0};
    Point _endPoint{0.5, 1.0};
    std::string _type = kAxial;
};

}  // namespace platform
