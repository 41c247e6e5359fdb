#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/SwipeGestureRecognizer.h"

#include <functional>

/// The two queue swipes of a library row or tile: a swipe to the right over its view puts its
/// object into the queue, one to the left takes it out (with a mouse, a quick sideways drag).
/// They keep out of what else a press on it does: a swipe begins only while the row says it
/// may (not while it is edited or shows its menu, say) and never once the list or grid under
/// it scrolls; a held press fails as the finger moves, long before a swipe is seen. Main
/// thread.
class VQMediaQueueSwipes final : public platform::Object, public platform::GestureRecognizerDelegate {
    QB_OBJECT(VQMediaQueueSwipes)
public:
    struct Handlers {
        /// A swipe was recognised: to the right (`toQueue`) or to the left.
        std::function<void(bool toQueue)> swiped;
        /// Whether a swipe may begin now.
        std::function<bool()> mayBegin;
    };

    explicit VQMediaQueueSwipes(Handlers handlers) : _handlers(std::move(handlers)) {}
    ~VQMediaQueueSwipes() override;

    /// Puts both swipes on `view` (off any earlier view).
    void attach(platform::View& view);
    /// Takes both off their view.
    void detach();
    const platform::Ref<platform::SwipeGestureRecognizer>& rightSwipe() const noexcept { return _right; }
    const platform::Ref<platform::SwipeGestureRecognizer>& leftSwipe() const noexcept { return _left; }

    bool gestureRecognizerShouldBegin(platform::GestureRecognizer& recognizer) override;

private:
    platform::Ref<platform::SwipeGestureRecognizer> makeSwipe(platform::SwipeDirection direction);

    Handlers _handlers;
    platform::Ref<platform::SwipeGestureRecognizer> _right = makeSwipe(platform::SwipeDirection::right);
    platform::Ref<platform::SwipeGestureRecognizer> _left = makeSwipe(platform::SwipeDirection::left);
};
