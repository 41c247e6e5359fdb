#pragma once
#include "Pellucor/look/VQMediaThemeableView.h"

#include "Platform/UI/Image.h"

/// The base of the library's table headers: its background colour (by the platform's key or
/// "themeableBackgroundColor") with a 1-point border line along the bottom that leaves the
/// first 6 points free, or else a background picture, drawn by itself. Main thread.
class VQMediaTableHeaderView : public VQMediaThemeableView {
    QB_OBJECT(VQMediaTableHeaderView)
public:
    explicit VQMediaTableHeaderView(platform::Rect frame = {});

    platform::Ref<platform::Image> backgroundImage() const { return _backgroundImage; }
    void setBackgroundImage(platform::Ref<platform::Image> image);
    platform::Ref<platform::Color> themeableBackgroundColor() const { return backgroundColor(); }
    void setThemeableBackgroundColor(platform::Ref<platform::Color> color);
    platform::Ref<platform::Color> borderColor() const { return _borderColor; }
    void setBorderColor(platform::Ref<platform::Color> color);
    /// Not compact across and at least 320 points wide.
    bool isFullScreen() const { return isFullScreen(*this); }
    /// The same of any header view.
    static bool isFullScreen(const platform::View& header);
    /// Fills `rect` with `ground` and, given a `border`, draws the bottom line of `bounds`
    /// from 6 points in to the right edge; false (nothing drawn) without a ground.
    static bool drawGroundAndBorder(platform::GraphicsContext& context, const platform::Rect& rect, const platform::Rect& bounds,
                                    const platform::Ref<platform::Color>& ground, const platform::Ref<platform::Color>& border);

    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

private:
    platform::Ref<platform::Image> _backgroundImage;
    platform::Ref<platform::Color> _borderColor;
};
