/*
 * Paints one solid colour behind the subviews an owner puts into it. The setter stores the colour
 * and marks the view for redraw, and the next drawing pass uses it.
 */
#include "Pellucor/look/VQMediaPlayerDetailsContainerView.h"

#include "Platform/UI/GraphicsContext.h"

const platform::ClassInfo& VQMediaPlayerDetailsContainerView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaPlayerDetailsContainerView>("VQMediaPlayerDetailsContainerView",
                                                                                               VQMediaThemeableView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaPlayerDetailsContainerView);

VQMediaPlayerDetailsContainerView::VQMediaPlayerDetailsContainerView(platform::Rect frame) : VQMediaThemeableView(frame)
{
    // The fill is painted in drawRect, so the view declares that it draws content of its own.
    setDrawsContent(true);
}

void VQMediaPlayerDetailsContainerView::setBackgroundFillColor(platform::Ref<platform::Color> color)
{
    willChangeValueForKey("backgroundFillColor");
    // Stored between the two notices, so observers of the key can tell the old colour from the
    // new.
    _fill = std::move(color);
    didChangeValueForKey("backgroundFillColor");
    setNeedsDisplay();
}

void VQMediaPlayerDetailsContainerView::drawRect(platform::GraphicsContext& context, const platform::Rect&)
{
    if (!_fill) return;
    context.setFillColor(*_fill);
    context.fillRect(bounds());
}
