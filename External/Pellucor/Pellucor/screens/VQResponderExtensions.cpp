/*
 * Climbs the responder chain from the given responder to the first link that can name a navigation
 * controller.
 */
#include "Pellucor/screens/VQResponderExtensions.h"

#include "Pellucor/screens/VQMediaSearchDisplayViewController.h"

platform::Ref<platform::NavigationController> vq_hostingNavigationController(platform::Responder& responder)
{
    platform::Ref<platform::Responder> link = platform::retained(&responder);
    while (link) {
        // A search display ends the walk with its own answer, even when that answer is null.
        if (auto* search = dynamic_cast<VQMediaSearchDisplayViewController*>(link.get())) return search->hostingNavigationController();
        if (auto navigation = platform::dynamicRefCast<platform::NavigationController>(link)) return navigation;
        link = link->nextResponder();
    }
    return nullptr;
}
