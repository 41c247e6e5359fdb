#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/View.h"

/// Where one level of a stack navigation controller lies: its leading offset and width, and the
/// dark overlay that covers the levels below the one stacked on it. Main thread.
class VQTStackNavigationItem : public platform::Object {
    QB_OBJECT(VQTStackNavigationItem)
public:
    const platform::Ref<platform::LayoutConstraint>& leadingLayoutConstraint() const noexcept { return _leading; }
    void setLeadingLayoutConstraint(platform::Ref<platform::LayoutConstraint> constraint) { _leading = std::move(constraint); }
    const platform::Ref<platform::LayoutConstraint>& widthLayoutConstraint() const noexcept { return _width; }
    void setWidthLayoutConstraint(platform::Ref<platform::LayoutConstraint> constraint) { _width = std::move(constraint); }
    /// Made on first use: black, placed by constraints.
    const platform::Ref<platform::View>& overlayView();
    bool hasOverlayView() const noexcept { return static_cast<bool>(_overlay); }

private:
    platform::Ref<platform::LayoutConstraint> _leading;
    platform::Ref<platform::LayoutConstraint> _width;
    platform::Ref<platform::View> _overlay;
};
