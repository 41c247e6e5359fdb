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
    setBackgroundColor(std::move(color));
    didChangeValueForKey(platform::Key("themeableBackgroundColor"));
    setNeedsDisplay();
}

void VQMediaTableHeaderView::setBorderColor(Ref<Color> color)
{
    _borderColor = std::move(color);
    setNeedsDisplay();
}

bool VQMediaTableHeaderView::isFullScreen() const
{
    return platform::horizontalSizeClassOf(*this) != platform::UserInterfaceSizeClass::compact && bounds().width >= 320;
}

void VQMediaTableHeaderView::drawRect(platform::GraphicsContext& context, const platform::Rect& rect)
{
    const platform::Rect box = bounds();
    if (const Ref<Color> ground = backgroundColor()) {
        context.setFillColor(*ground);
        context.fillRect(rect);
        if (_borderColor) {
            context.setFillColor(*_borderColor);
            context.fillRect({6, box.height - 1, box.width - 6, 1});
        }
    } else if (_backgroundImage) {
        context.drawImageInRect(*_backgroundImage, rect);
    }
}
