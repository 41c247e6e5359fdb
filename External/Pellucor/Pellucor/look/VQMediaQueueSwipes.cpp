/*
 * Builds a right and a left swipe recognizer, puts them on a view and reports a finished swipe
 * through the `swiped` handler. This object is both the target and the delegate of the two, so its
 * destructor takes them off the view.
 */
#include "Pellucor/look/VQMediaQueueSwipes.h"

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/View.h"

using platform::GestureRecognizer;
using platform::Ref;

const platform::ClassInfo& VQMediaQueueSwipes::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaQueueSwipes>("VQMediaQueueSwipes", platform::Object::staticClassInfo());
    return info;
}

VQMediaQueueSwipes::~VQMediaQueueSwipes() { detach(); }

Ref<platform::SwipeGestureRecognizer> VQMediaQueueSwipes::makeSwipe(platform::SwipeDirection direction)
{
    auto swipe = platform::make<platform::SwipeGestureRecognizer>(direction);
    // Right is captured as true, left as false. States other than ended are dropped, and so is a
    // swipe when no handler was given.
    swipe->addTarget(*this, [toQueue = direction == platform::SwipeDirection::right](platform::Object& target, GestureRecognizer& sender) {
        auto& swipes = static_cast<VQMediaQueueSwipes&>(target);
        if (sender.state() == platform::GestureRecognizerState::ended && swipes._handlers.swiped) swipes._handlers.swiped(toQueue);
    });
    return swipe;
}

void VQMediaQueueSwipes::attach(platform::View& view)
{
    for (const auto& swipe : {_right, _left}) {
        // Set before the recognizer joins the view, so the begin check is in place from the first
        // touch.
        swipe->setDelegate(platform::WeakInterface<platform::GestureRecognizerDelegate>(this));
        GestureRecognizer::addToView(swipe, view);
    }
}

void VQMediaQueueSwipes::detach()
{
    for (const auto& swipe : {_right, _left})
        if (swipe) swipe->removeFromView();
}

// Walks from the recognizer's own view up to the root, so a dragged list refuses the swipe however
// deep the row lies in it. A missing `mayBegin` counts as a yes.
bool VQMediaQueueSwipes::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    if (_handlers.mayBegin && !_handlers.mayBegin()) return false;
    // A list or grid that already scrolls under the finger keeps it.
    for (Ref<platform::View> around = recognizer.view(); around; around = around->superview()) {
        if (const auto* table = dynamic_cast<const platform::TableView*>(around.get()); table && table->isDragging()) return false;
        if (const auto* grid = dynamic_cast<const platform::CollectionView*>(around.get()); grid && grid->isDragging()) return false;
    }
    return true;
}
