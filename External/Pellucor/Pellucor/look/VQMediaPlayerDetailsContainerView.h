#pragma once
#include "Pellucor/look/VQMediaThemeableView.h"

#include "Platform/UI/Color.h"

/// The ground an inline player sits on: a themeable view that fills its bounds with
/// `backgroundFillColor` (nothing without one). Main thread.
class VQMediaPlayerDetailsContainerView : public VQMediaThemeableView {
    QB_OBJECT(VQMediaPlayerDetailsContainerView)
public:
    explicit VQMediaPlayerDetailsContainerView(platform::Rect frame = {});

    const platform::Ref<platform::Color>& backgroundFillColor() const noexcept { return _fill; }
    /// Announces "backgroundFillColor" and asks for a redraw.
    void setBackgroundFillColor(platform::Ref<platform::Color> color);

    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

private:
    platform::Ref<platform::Color> _fill;
};
