/*
 * Forwards a container's will and did calls as the begin and end of the child's own appearance
 * transition. The child's state decides whether a did goes through, and the child last given a
 * will is remembered weakly for hasAppeared().
 */
#include "Platform/UI/AppearanceRelay.h"

#include "Platform/UI/ViewController.h"

namespace platform {

bool AppearanceRelay::hasAppeared() const
{
    const Ref<ViewController> told = _told.lock();
    return told && told->appearance() == ViewController::Appearance::appeared;
}

void AppearanceRelay::willAppear(ViewController* child, bool animated)
{
    if (!child) return;
    _told = Weak<ViewController>(child);
    child->beginAppearanceTransition(true, animated);
}

void AppearanceRelay::didAppear(ViewController* child, bool)
{
    // Ending is only right for a transition under way in this direction; a did without its will is
    // dropped.
    if (child && child->appearance() == ViewController::Appearance::appearing) child->endAppearanceTransition();
}

void AppearanceRelay::willDisappear(ViewController* child, bool animated)
{
    if (!child) return;
    _told = Weak<ViewController>(child);
    child->beginAppearanceTransition(false, animated);
}

void AppearanceRelay::didDisappear(ViewController* child, bool)
{
    if (child && child->appearance() == ViewController::Appearance::disappearing) child->endAppearanceTransition();
}

}  // namespace platform
