#pragma once
#include "Classes/iOS/screens/DJTContentViewController.h"
#include "Classes/iOS/screens/DJTDisplayLinkViewController.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform {
class Control;
class ImageView;
}  // namespace platform
class DJTAbstractDeckViewController;

/// A layout that shows one deck at a time: it holds a deck view controller per deck side by
/// side in its deck container view, the current one in view and the other just beside it
/// (deck 2 to the right of deck 1), and slides to the other deck on request. While it slides,
/// pictures of the controls both decks show alike move in place of the live ones, which stay
/// hidden until the slide ends. Each frame goes to the deck on screen only. Main thread.
class DJTAbstractDeckContainerViewController : public DJTDisplayLinkViewController, public DJTContentViewController {
    QB_OBJECT(DJTAbstractDeckContainerViewController)
public:
    /// The seconds a slide between the decks takes: asked for by the DJ, and by automix.
    static constexpr double kSlideDuration = 0.3;
    static constexpr double kAutomixSlideDuration = 1.0;

    DJTAbstractDeckContainerViewController();
    ~DJTAbstractDeckContainerViewController() override;

    /// The deck controller of deck 2 for 2, of deck 1 for any other number.
    const platform::Ref<DJTAbstractDeckViewController>& deckViewController(std::int32_t turntable) const;
    const platform::Ref<DJTAbstractDeckViewController>& currentDeckViewController() const noexcept { return m_currentDeckViewController; }
    const platform::Ref<platform::View>& deckContainerView() const noexcept { return m_deckContainerView; }
    void setDeckContainerView(platform::Ref<platform::View> view) { m_deckContainerView = std::move(view); }
    bool isAnimatingDeckContainer() const noexcept { return m_isAnimatingDeckContainer; }

    /// Makes deck `turntable` the one on screen: false when it already was. Animated, it
    /// slides in `kSlideDuration` (for automix in `kAutomixSlideDuration`).
    virtual bool selectTurntableAnimatedForAutomix(std::int32_t turntable, bool animated, bool forAutomix);
    bool selectTurntableAnimated(std::int32_t turntable, bool animated) { return selectTurntableAnimatedForAutomix(turntable, animated, false); }
    /// A deck button of the container: the deck of the sender's tag, animated. Choosing a deck
    /// while the crossfader is not at its end locks the other deck's following of it.
    void a_selectTurntable(platform::Control& sender);
    /// Whether deck `index + 1` was locked against following the crossfader by a deck button.
    bool isAutoscrollDeckLocked(std::size_t index) const noexcept { return m_autoscrollDeckLocked[index]; }
    /// Run right before and right after a slide; both decks hear of it by default.
    virtual void willAnimateDeckContainer();
    virtual void didAnimateDeckContainer();
    /// Places the decks in the deck container view (not during a slide).
    virtual void viewDidLayoutSubviews();

    // MARK: drawing
    void displayLinkCallback(platform::DisplayLink* link) override;
    void displayLinkFlush() override;

    // MARK: DJTContentViewController
    platform::Ref<platform::View> turntableView(std::int32_t turntable) override;
    platform::Ref<platform::View> vinylAnimationContentView(std::int32_t turntable) override;
    platform::Ref<platform::View> vinylAnimationTurntableView(std::int32_t turntable) override;
    /// Slides to that deck first when it is not on screen.
    platform::Rect libraryButtonRectForTurntableNrInView(std::int32_t turntable, const platform::View* view) override;
    void showWaveformViewAnimated(bool show, bool animated) override;
    void showSamplerAnimated(bool show, bool animated) override;
    bool prefersStatusBarHidden() const override { return false; }
    platform::Ref<platform::View> settingsButton() override;
    bool isShowingWaveformView() const override;
    bool isShowingSampler() const override;

protected:
    /// The subclass makes both decks when its view has loaded.
    void setDeckViewController(std::int32_t turntable, platform::Ref<DJTAbstractDeckViewController> controller);
    /// A view that lays the decks out whenever it lays out its subviews: the subclasses'
    /// root view.
    platform::Ref<platform::View> makeRootView();

private:
    /// A picture of a carried control moving from where it is on the deck left to where its
    /// twin is on the deck arriving.
    struct Snapshot {
        platform::Ref<platform::ImageView> picture;
        platform::Ref<platform::View> oldView;
        platform::Ref<platform::View> newView;
        platform::Rect newRect;
    };
    void snapshotCarriedControls(DJTAbstractDeckViewController& from, DJTAbstractDeckViewController& to);
    void addSnapshot(const platform::Ref<platform::Image>& picture, const platform::Ref<platform::View>& oldView, platform::Rect oldRect,
                     const platform::Ref<platform::View>& newView, platform::Rect newRect, bool copyAlpha);

    std::array<platform::Ref<DJTAbstractDeckViewController>, 2> m_deckViewController;
    platform::Ref<DJTAbstractDeckViewController> m_currentDeckViewController;
    platform::Ref<platform::View> m_deckContainerView;
    std::array<bool, 2> m_autoscrollDeckLocked{};
    bool m_isAnimatingDeckContainer = false;
    std::vector<Snapshot> m_snapshots;
};
