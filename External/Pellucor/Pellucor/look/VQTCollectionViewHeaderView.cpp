/*
 * Paints a grid header by handing its bounds, background and border colour to the table header's
 * drawing code, which also answers the full-screen question, so both kinds of header follow one
 * rule.
 */
#include "Pellucor/look/VQTCollectionViewHeaderView.h"

#include "Pellucor/look/VQMediaTableHeaderView.h"

const platform::ClassInfo& VQTCollectionViewHeaderView::staticClassInfo()
{
    using V = VQTCollectionViewHeaderView;
    static const auto info = platform::ClassInfo::describe<V>("VQTCollectionViewHeaderView", VQMediaThemeableCollectionReusableView::staticClassInfo())
                                 .property("borderColor", &V::borderColor, &V::setBorderColor);
    return info;
}

QB_REGISTER_CLASS(VQTCollectionViewHeaderView);

VQTCollectionViewHeaderView::VQTCollectionViewHeaderView(platform::Rect frame) : VQMediaThemeableCollectionReusableView(frame)
{
    setDrawsContent(true);
}

void VQTCollectionViewHeaderView::setBorderColor(platform::Ref<platform::Color> color)
{
    _borderColor = std::move(color);
    // Drawing reads the stored colour, so without this the old line would stay until something
    // else caused a redraw.
    setNeedsDisplay();
}

bool VQTCollectionViewHeaderView::isFullScreen() const
{
    return VQMediaTableHeaderView::isFullScreen(*this);
}

void VQTCollectionViewHeaderView::drawRect(platform::GraphicsContext& context, const platform::Rect& rect)
{
    VQMediaTableHeaderView::drawGroundAndBorder(context, rect, bounds(), backgroundColor(), _borderColor);
}
