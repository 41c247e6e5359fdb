/*
 * Builds a level's black overlay on first request and returns that same view afterwards, so a
 * level that is never covered costs no extra view.
 */
#include "Pellucor/screens/VQTStackNavigationItem.h"

#include "Platform/UI/Color.h"

const platform::ClassInfo& VQTStackNavigationItem::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQTStackNavigationItem>("VQTStackNavigationItem", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTStackNavigationItem);

const platform::Ref<platform::View>& VQTStackNavigationItem::overlayView()
{
    if (!_overlay) {
        _overlay = platform::make<platform::View>(platform::Rect{});
        _overlay->setBackgroundColor(platform::Color::blackColor());
        // Constraints place the overlay, so its empty frame must not yield competing ones.
        _overlay->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return _overlay;
}
