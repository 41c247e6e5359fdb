#include "Platform/UI/AppearanceRelay.h"

#include "Platform/UI/ViewController.h"

namespace platform {

void AppearanceRelay::willAppear(ViewController* child, bool animated)
{
    _appearing = child && !_appeared;
    if (_appearing) child->viewWillAppear(animated);
}

void AppearanceRelay::didAppear(ViewController* child, bool animated)
{
    if (child && _appearing) {
        child->viewDidAppear(animated);
        _appeared = true;
    }
    _appearing = false;
}

void AppearanceRelay::willDisappear(ViewController* child, bool animated)
{
    _disappearing = child && _appeared;
    if (_disappearing) child->viewWillDisappear(animated);
}

void AppearanceRelay::didDisappear(ViewController* child, bool animated)
{
    if (child && _disappearing) {
        child->viewDidDisappear(animated);
        _appeared = false;
    }
    _disappearing = false;
}

}  // namespace platform
