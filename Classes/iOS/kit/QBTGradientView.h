#pragma once

#include "Platform/UI/GradientLayer.h"
#include "Platform/UI/View.h"

/// A view drawn by a gradient layer, whose settings it offers as its own properties (so
/// interface files and skins set them by key). Main thread.
class QBTGradientView : public platform::View {
    QB_OBJECT(QBTGradientView)
public:
    QBTGradientView() = default;
    explicit QBTGradientView(platform::Rect frame) : View(frame) {}

    /// The view's layer.
    platform::Ref<platform::GradientLayer> gradient() const;

    const std::vector<platform::Ref<platform::Color>>& colors() const { return gradient()->colors(); }
    void setColors(std::vector<platform::Ref<platform::Color>> colors) { gradient()->setColors(std::move(colors)); }
    const std::vector<double>& locations() const { return gradient()->locations(); }
    void setLocations(std::vector<double> locations) { gradient()->setLocations(std::move(locations)); }
    platform::Point startPoint() const { return gradient()->startPoint(); }
    void setStartPoint(platform::Point point) { gradient()->setStartPoint(point); }
    platform::Point endPoint() const { return gradient()->endPoint(); }
    void setEndPoint(platform::Point point) { gradient()->setEndPoint(point); }
    const std::string& type() const { return gradient()->type(); }
    void setType(std::string type) { gradient()->setType(std::move(type)); }

protected:
    platform::Ref<platform::Layer> makeLayer() const override;
};
