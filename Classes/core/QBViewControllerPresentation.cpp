/*
 * Guards modal presentation: the presenter is asked first whether it already shows a controller,
 * and only a free one is passed the request.
 */
#include "Classes/core/QBViewControllerPresentation.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/ViewController.h"

bool QBViewControllerPresentation::safelyPresentModalViewControllerAnimated(
    platform::ViewController& presenter, const platform::Ref<platform::ViewController>& controller, bool animated)
{
    // A null controller is named "nil" in the warning; with a free presenter it is passed on
    // unchecked.
    if (const platform::Ref<platform::ViewController>& current = presenter.presentedViewController()) {
        platform::log("Warning: trying to present view controller %@ while another view controller %@ is being presented",
                      controller ? controller->className() : std::string("nil"), current->className());
        return false;
    }
    return presenter.presentViewController(controller, animated);
}
