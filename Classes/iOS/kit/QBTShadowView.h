#pragma once

#include "Platform/UI/View.h"

/// A view that casts its layer's shadow, whose settings it offers as its own properties. The
/// shadow follows the outline of the bounds, so it is drawn without finding the coverage
/// first. Main thread.
class QBTShadowView : public platform::View {
    QB_OBJECT(QBTShadowView)
public:
    static inline const platform::Key kShadowColor{"shadowColor"};
    static inline const platform::Key kShadowOpacity{"shadowOpacity"};
    static inline const platform::Key kShadowOffset{"shadowOffset"};
    static inline const platform::Key kShadowRadius{"shadowRadius"};

    QBTShadowView() : QBTShadowView(platform::Rect{}) {}
    explicit QBTShadowView(platform::Rect frame);

    /// Null when the layer has none.
    platform::Ref<platform::Color> shadowColor() const { return layer()->shadowColor(); }
    void setShadowColor(platform::Ref<platform::Color> color) { layer()->setShadowColor(std::move(color)); }
    float shadowOpacity() const { return layer()->shadowOpacity(); }
    void setShadowOpacity(float opacity) { layer()->setShadowOpacity(opacity); }
    platform::Size shadowOffset() const { return layer()->shadowOffset(); }
    void setShadowOffset(platform::Size offset) { layer()->setShadowOffset(offset); }
    double shadowRadius() const { return layer()->shadowRadius(); }
    void setShadowRadius(double radius) { layer()->setShadowRadius(radius); }

    /// Sets the shadow's outline to the new bounds, however they changed.
    void layoutSubviews() override;
};
