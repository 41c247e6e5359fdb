#pragma once
#include "Classes/iOS/screens/DJTAbstractDeckViewController.h"
#include "Classes/iOS/screens/DJTContentViewController.h"

#include "Platform/Foundation/Defaults.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class Slider;
}  // namespace platform
class DJTGLMeetering;
class DJTKeyDisplayView;
class DJTTurntableViewController;
class DJWaveFormView;

/// One deck of the portrait layout, full width: at the top the deck's title, time left,
/// waveform strips (the scrolling detail over the overview) and level meter; in the middle
/// the deck as a record player; at the bottom its channel (gain, three-band EQ, filter, the
/// channel fader, pre-cue), its key, a button to the other deck (lit while the crossfader is
/// over at the other deck) and the crossfader. Every control acts as a control-model value.
/// It draws its look and its strips with meter on alternate frames, all of it on the first
/// frame after appearing. Main thread.
class DJTPortraitDeckViewController : public DJTAbstractDeckViewController, public DJTDeckViewContainer {
    QB_OBJECT(DJTPortraitDeckViewController)
public:
    /// The tags code finds elements by.
    static constexpr std::int64_t kChannelFaderTag = 101, kKeyDisplayTag = 159, kCrossfaderTag = 300;
    static constexpr std::int64_t kTopAreaTag = 310, kTurntableAreaTag = 311, kWaveformAreaTag = 312, kBottomAreaTag = 313;
    static constexpr std::int64_t kRecordButtonTag = 301, kLookButtonTag = 306, kCarriedViewTag = 315;
    /// The heights of the top and the bottom area, in points.
    static constexpr double kTopAreaHeight = 128.0, kBottomAreaHeight = 236.0;

    DJTPortraitDeckViewController(std::int32_t turntableNumber, DJTAbstractDeckContainerViewController* container);
    ~DJTPortraitDeckViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    /// Places the areas in the view's bounds.
    void layoutViews();

    // MARK: the container's questions
    platform::Ref<platform::View> turntableView() override;
    platform::Ref<platform::View> vinylAnimationContentView() override;
    platform::Ref<platform::View> vinylAnimationTurntableView() override;
    platform::Ref<platform::View> libraryButton() override;
    platform::Ref<platform::View> settingsButton() override { return nullptr; }
    /// The record button, the carried view and the look button, those the deck has.
    std::vector<platform::Ref<platform::View>> viewsAnimatedBetweenDecks() override;
    bool isShowingWaveformView() const override;
    void showWaveformViewAnimated(bool show, bool animated) override;
    bool isShowingSampler() const override;
    void showSamplerAnimated(bool show, bool animated) override;
    void deckToolsWillAnimateWithDuration(std::int32_t, bool, double) override {}

    // MARK: drawing
    void displayLinkCallback(platform::DisplayLink* link) override;
    void displayLinkFlush() override;
    /// 0 all, 1 the strips and the meter, 2 the deck's look: what the next frame draws.
    std::int32_t currentUpdateValue() const noexcept { return _currentUpdateValue; }

    const platform::Ref<DJTTurntableViewController>& turntableViewController() const noexcept { return m_turntableViewController; }
    const platform::Ref<DJTGLMeetering>& turntableMeetering() const noexcept { return m_turntableMeetering; }
    const platform::Ref<DJWaveFormView>& turntableWaveForm() const noexcept { return m_turntableWaveForm; }
    const platform::Ref<DJWaveFormView>& turntableOverview() const noexcept { return m_turntableOverview; }
    const platform::Ref<platform::Button>& selectOtherTurntableButton() const noexcept { return m_selectOtherTurntableButton; }
    const platform::Ref<DJTKeyDisplayView>& keyDisplay() const noexcept { return m_keyDisplay; }
    platform::Ref<platform::View> viewWithTag(std::int64_t tag);

private:
    void buildBottomArea(platform::View& area);
    /// The other-deck button lights while the crossfader is over at the other deck.
    void followCrossfader();

    std::int32_t _currentUpdateValue = 0;
    platform::Ref<DJTTurntableViewController> m_turntableViewController;
    bool m_isShowingTurntables = false;
    bool m_isShowingWaveformView = false;
    bool m_isShowingSampler = false;
    platform::Ref<DJTGLMeetering> m_turntableMeetering;
    platform::Ref<DJWaveFormView> m_turntableWaveForm;
    platform::Ref<DJWaveFormView> m_turntableOverview;
    platform::Ref<platform::Button> m_selectOtherTurntableButton;
    platform::Ref<DJTKeyDisplayView> m_keyDisplay;
    platform::Ref<platform::ImageView> m_background;
    platform::Ref<platform::View> m_topArea, m_turntableArea, m_waveformArea, m_bottomArea;
    platform::Ref<platform::Label> m_trackTitle, m_trackTime;
    platform::Ref<platform::Slider> m_crossfader;
    /// "DJKeyDetectorEnabled", followed where the device can detect keys at all.
    std::optional<platform::Defaults::BoolSetting> m_keyDetectorEnabled;
};
