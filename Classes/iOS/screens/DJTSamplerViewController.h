#pragma once

#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/UI/Control.h"

#include <cstdint>
#include <vector>

/// The sampler's pads with the sampler's volume, the name of the loaded preset, the EDIT
/// button that shows each pad's edit button, and the presets button. Its deck number and view
/// mode choose the pads: twelve in the landscape layout, six per deck in the portrait one
/// (deck 2 drives players 7 to 12), eight in the controller layout. A pad is a one-shot trigger
/// through the control model; a playing pad glows. Main thread.
class DJTSamplerViewController : public DJTAbstractDeckToolViewController {
    QB_OBJECT(DJTSamplerViewController)
public:
    /// The tags code finds elements by: pad i at kFirstPadTag + i, its edit button at
    /// kFirstEditTag + i.
    static constexpr std::int64_t kFirstPadTag = 401, kFirstEditTag = 421, kSideAreaTag = 491, kPadAreaTag = 492,
                                  kEditButtonTag = 493, kVolumeSliderTag = 494, kPresetLabelTag = 496, kPresetsButtonTag = 497,
                                  kVolumeGrooveTag = 498;

    DJTSamplerViewController() = default;
    DJTSamplerViewController(std::int32_t turntableNumber, std::int32_t viewMode)
        : DJTAbstractDeckToolViewController(turntableNumber, viewMode)
    {
    }
    ~DJTSamplerViewController() override;

    /// 6 in the portrait view mode, 8 in the controller one, 12 otherwise.
    std::int32_t samplerCount() const noexcept;
    /// The first pad's player less one: `samplerCount` for deck 2, else 0.
    std::int32_t samplerOffset() const noexcept;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    /// Places the pads between the centre and deck `turntable`'s half: half their width towards
    /// that side at `offset` 0, centred from half their width on; centred for deck 0.
    void configureHalfModeForTurntableNumberAnimationOffset(std::int32_t turntable, double offset);
    /// Lays the pads and controls out in the view's bounds.
    void layoutViews();

    bool isEditing() const noexcept { return m_editing; }
    void setEditingAnimated(bool editing, bool animated);
    void a_toggleEditing(platform::Control& sender);
    void a_editSamplePlayer(platform::Control& sender);
    void a_showSamplerPresets(platform::Control& sender);

private:
    void showPlaying(std::int32_t pad, bool playing);
    /// Shows `content` in the application's popover, anchored to `sender` inset by `inset`.
    void presentInPopover(QBTPopoverPresenter::ContentFactory content, platform::Control& sender, double inset, std::uint64_t arrows);

    bool m_editing = false;
    /// Where the pad area stands from the centre: 0 centred, 1 deck 1's half, 2 deck 2's.
    std::int32_t m_halfModeTurntable = 0;
    double m_halfModeOffset = 0.0;
    std::vector<platform::Observation> m_playingObservations;
};
