#pragma once
#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <vector>

namespace platform {
class Control;
class DisplayLink;
}  // namespace platform
class DJTAbstractDeckContainerViewController;

/// One deck of a layout that shows a deck at a time: the container slides between two of
/// them. It knows its deck and its container (not retained), answers what the container asks
/// of the deck on screen, and lists the controls that look the same on both decks so that the
/// slide carries their pictures across while the live controls stay still. Main thread.
class DJTAbstractDeckViewController : public platform::ViewController {
    QB_OBJECT(DJTAbstractDeckViewController)
public:
    DJTAbstractDeckViewController(std::int32_t turntableNumber, DJTAbstractDeckContainerViewController* container);
    ~DJTAbstractDeckViewController() override;

    std::int32_t turntableNumber() const noexcept { return m_turntableNumber; }
    platform::Ref<DJTAbstractDeckContainerViewController> containerViewController() const;

    /// The deck's scratching view; none by default.
    virtual platform::Ref<platform::View> turntableView() { return nullptr; }
    /// The view the record's fly-in runs in; none by default.
    virtual platform::Ref<platform::View> vinylAnimationContentView() { return nullptr; }
    /// The turntable the record flies to: the turntable view by default.
    virtual platform::Ref<platform::View> vinylAnimationTurntableView() { return turntableView(); }
    /// The deck's library button; the deck classes know where theirs is.
    virtual platform::Ref<platform::View> libraryButton() { return nullptr; }
    virtual platform::Ref<platform::View> settingsButton() { return nullptr; }
    /// The controls that look alike on both decks, in the same order on both.
    virtual std::vector<platform::Ref<platform::View>> viewsAnimatedBetweenDecks() { return {}; }
    virtual void displayLinkCallback(platform::DisplayLink* link) {}
    virtual void displayLinkFlush() {}

    /// Each deck class answers these; the base logs that it was not told and says no.
    virtual bool isShowingWaveformView() const;
    virtual void showWaveformViewAnimated(bool show, bool animated);
    virtual bool isShowingSampler() const;
    virtual void showSamplerAnimated(bool show, bool animated);

    /// Around a slide between the decks: a device of one core draws the deck as one picture.
    virtual void willAnimateDeck();
    virtual void didAnimateDeck();

    /// A deck button: asks the container for the deck of the sender's tag, animated.
    void a_selectTurntable(platform::Control& sender);

private:
    void logAbstract(const char* method) const;

    std::int32_t m_turntableNumber;
    platform::Weak<DJTAbstractDeckContainerViewController> m_containerViewController;
};
