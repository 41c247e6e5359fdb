#pragma once
#include "Classes/decks/automix/CrossfaderCutting.h"
#include "Classes/midi/QBMidiModelNode.h"
#include "Platform/Foundation/Observation.h"

#include <array>
#include <cstdint>

class DJModel;
class Mixer;
class VJVideoTransition;

/// The mixer node of a control model: the crossfader (set, ends and middle, held steps,
/// ramped transitions, manual cuts, curve and channel assignments), the four channel volumes
/// with their held steps and kills, the master level and the headphone monitor, and the
/// automix transition's type and duration. On a controller's model a hardware crossfader may
/// be cut to its ends and middle ("DJMidiCrossfadeCuttingMode") or reversed
/// ("DJMidiHamsterSwitch") while a controller is active; the application's model takes the
/// plain value. `isCutting` tells automix that a crossfader cut is under way. Main thread.
class QBMidiMixer final : public QBMidiModelNode, public CrossfaderCutting {
    QB_OBJECT(QBMidiMixer)
public:
    static inline const platform::Key kIsCutting{"isCutting"};
    /// The automix transition durations the held duration keys step through, in seconds.
    static constexpr std::array<float, 12> kTransitionDurations{0.0f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f,
                                                                5.0f, 7.5f, 10.0f, 15.0f, 20.0f, 30.0f};

    /// The mixer node of `parent` over `model`'s mixer; `deviceModel` for a controller's model.
    QBMidiMixer(QBMidiModel* parent, DJModel& model, bool deviceModel);
    ~QBMidiMixer() override;

    bool isCutting() const override { return m_isCutting; }
    void setIsCutting(bool cutting);

    /// A jog of deck `number` turned while the modifier is held: the crossfader cuts that deck
    /// in and out four times a beat until a second after the last such move.
    void setupModifierCuttingForTurntableNr(std::int32_t number);
    /// Ends a modifier cutting and puts the crossfader back where it was.
    void stopModifierCutting();

    std::vector<std::string> controlKeys() const override;

private:
    using Table = QBMidiKeyTable<QBMidiMixer>;
    static const Table& table();
    bool performControlKey(std::string_view key, double value) override;

    Mixer& mixer() const;
    void crossfade(double value);
    void crossfadeTo(float position);
    void stepWhileHeld(const std::string& timerKey, double value, float delta);
    void cut(double value);
    void cutVideo(double value);
    /// The node's own video transition, made on first use (3 s).
    VJVideoTransition& videoTransition();
    /// The beat-synced auto-cut with `cutsPerBeat` cuts a beat while held.
    void autoCut(double value, std::int32_t cutsPerBeat);
    std::int32_t cutDeckNumber() const;
    void updateIsCutting();
    void lineVolumeKill(std::int32_t channel, double value);
    void activeLineVolumeKill(double value);
    void monitorMuteOnOff(double value);
    void transitionDurationStep(double value, int step);
    void crossfadeStyle(double value);
    void assign(std::int32_t channel, std::int32_t assignment);
    void toggleAssignment(std::int32_t channel, std::int32_t side);
    void settingChanged();

    DJModel& m_model;
    const bool m_deviceModel;
    bool m_isCutting = false;
    double m_lastCrossfadeValue = 0.0;
    std::array<float, 2> m_cachedLineVolumes{};
    float m_cachedActiveLineVolume = 0.0f;
    float m_cachedPreCueVolume = 0.0f;
    std::int16_t m_cutPressCount = 0;
    float m_cachedCrossfadeValue = 0.0f;       // where the crossfader stood when an auto-cut began
    std::int32_t m_autoCutTurntableNr = 0;     // the running auto-cut's deck and cuts a beat
    std::int32_t m_autoCutCutsPerBeat = 0;
    bool m_modifierCutting = false;
    std::int16_t m_videoCutPressCount = 0;
    platform::Ref<VJVideoTransition> m_videoTransition;
    platform::Observation m_cuttingModeObservation;
    platform::Observation m_hamsterObservation;
};
