/*
 * Draws a table header's ground as a solid colour with an optional bottom line, or as a picture
 * when there is no colour. drawRect hands the current values to drawGroundAndBorder, whose result
 * decides whether the picture is needed.
 */
#include "Pellucor/look/VQMediaTableHeaderView.h"

#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/UserInterfaceSizeClass.h"

using platform::Color;
using platform::Ref;

const platform::ClassInfo& VQMediaTableHeaderView::staticClassInfo()
{
    using V = VQMediaTableHeaderView;
    static const auto info = platform::ClassInfo::describe<V>("VQMediaTableHeaderView", VQMediaThemeableView::staticClassInfo())
                                 .property("backgroundImage", &V::backgroundImage, &V::setBackgroundImage)
                                 .property("themeableBackgroundColor", &V::themeableBackgroundColor, &V::setThemeableBackgroundColor)
                                 .property("borderColor", &V::borderColor, &V::setBorderColor);
    return info;
}

QB_REGISTER_CLASS(VQMediaTableHeaderView);

VQMediaTableHeaderView::VQMediaTableHeaderView(platform::Rect frame) : VQMediaThemeableView(frame)
{
    setDrawsContent(true);
}

void VQMediaTableHeaderView::setBackgroundImage(Ref<platform::Image> image)
{
    willChangeValueForKey(platform::Key("backgroundImage"));
    _backgroundImage = std::move(image);
    didChangeValueForKey(platform::Key("backgroundImage"));
    setNeedsDisplay();
}

void VQMediaTableHeaderView::setThemeableBackgroundColor(Ref<Color> color)
{
    willChangeValueForKey(platform::Key("themeableBackgroundColor"));
    // Kept as the view's own background colour, not in a separate field, so both keys reach one
    // value.
    setBackgroundColor(std::move(color));
    didChangeValueForKey(platform::Key("themeableBackgroundColor"));
    setNeedsDisplay();
}

void VQMediaTableHeaderView::setBorderColor(Ref<Color> color)
{
    _borderColor = std::move(color);
    setNeedsDisplay();
}

bool VQMediaTableHeaderView::isFullScreen(const platform::View& header)
{
    // Both conditions must hold: a regular header 300 points wide fails, and so does a compact one
    // of 400.
    return platform::horizontalSizeClassOf(header) != platform::UserInterfaceSizeClass::compact && header.bounds().width >= 320;
}

bool VQMediaTableHeaderView::drawGroundAndBorder(platform::GraphicsContext& context, const platform::Rect& rect, const platform::Rect& bounds,
                                                 const Ref<Color>& ground, const Ref<Color>& border)
{
    // Leaves before touching the context, so the caller may still use the area; a border without a
    // ground is not drawn either.
    if (!ground) return false;
    context.setFillColor(*ground);
    context.fillRect(rect);
    if (border) {
        context.setFillColor(*border);
        // Placed by `bounds`, not by the part being redrawn: in a header of 320 by 44 the line
        // starts at x 6, is 314 long and lies at y 43.
        context.fillRect({6, bounds.height - 1, bounds.width - 6, 1});
    }
    return true;
}

void VQMediaTableHeaderView::drawRect(platform::GraphicsContext& context, const platform::Rect& rect)
{
    // The colour wins: with both set, the picture is not drawn.
    if (!drawGroundAndBorder(context, rect, bounds(), backgroundColor(), _borderColor) && _backgroundImage)
        context.drawImageInRect(*_backgroundImage, rect);
}
