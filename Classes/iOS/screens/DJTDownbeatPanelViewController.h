#pragma once

#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

#include "Platform/UI/Control.h"

#include "Platform/Foundation/Observation.h"

#include <cstdint>
#include <string>
#include <vector>

/// The downbeat panel of one deck, shown in the small popover: moving the beat grid, setting
/// the downbeat where the deck stands and going back to the analysed one, the waveform's detail
/// mode and, where the user chose straight-tempo analysis, the straight grid of the current
/// song; the variant with every control (opened from the deck's SLIP) also switches slip mode. Follows the song's downbeat and analysis and the deck's waveform mode only
/// while on screen. Main thread.
class DJTDownbeatPanelViewController : public DJTAbstractDeckToolViewController {
    QB_OBJECT(DJTDownbeatPanelViewController)
public:
    /// The tags code finds elements by.
    static constexpr std::int64_t kDownBeatTag = 1, kRestoreDownBeatTag = 2, kDetailModeTag = 3, kSlipTag = 4,
                                  kStraightTempoTag = 5, kShiftLeftTag = 6, kShiftRightTag = 7;
    /// The interface of the variant with every control, slip mode among them.
    static inline const std::string kAllControlsInterface = "DJTDownbeatPanelViewController-All";
    /// The user default that offers the straight grid.
    static inline const std::string kStraightTempoSetting = "DJBeatAnalysisTempoStraight";

    DJTDownbeatPanelViewController() = default;
    /// The panel of deck `turntableNumber` (1 or 2), in the landscape view mode.
    explicit DJTDownbeatPanelViewController(std::int32_t turntableNumber) : DJTAbstractDeckToolViewController(turntableNumber, 0) {}
    /// The panel of deck `turntableNumber` in the variant of interface `nibName`
    /// (`kAllControlsInterface` for every control).
    DJTDownbeatPanelViewController(std::int32_t turntableNumber, std::string nibName)
        : DJTAbstractDeckToolViewController(turntableNumber, 0, std::move(nibName))
    {
    }
    /// Whether this is the variant with every control.
    bool offersEveryControl() const { return nibName() == kAllControlsInterface; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    /// The deck's waveform detail mode on ("DJTWaveformMode-<deck>" 1) unless the sender shows it on.
    void a_toggleWaveformDetailMode(platform::Control& sender);
    /// The current song's straight beat grid on or off.
    void a_toggleStraightTempo(platform::Control& sender);

    /// The application-state key of deck `turntable`'s waveform mode.
    static std::string waveformModeKey(std::int32_t turntable);
    bool isObserving() const noexcept { return !m_observations.empty(); }

private:
    void songStateChanged();

    std::vector<platform::Observation> m_observations;
};
