#pragma once
#include "Classes/audio/AudioMatrixMixer.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"

#include <array>
#include <cstdint>

/// The mixer's audio side: crossfader and its curve, channel faders, gains, pans, pre-cue
/// selection and mix, output volumes and split output, turned into the levels of the matrix
/// mixer where all sound meets. Matrix inputs: bus 0 deck 1, 1 deck 2, 2 sampler 1, 3 sampler
/// 2, 4 the preview and recording player; outputs 0–1 the main mix, 2–3 the cue mix. Every
/// change recomputes the levels it touches and hands them to the matrix at once. Fader and
/// output volumes are cubed, gains in dB become amplitudes 10^(dB × 0.05).
/// Owned by the audio controller, which binds the mixer model to its keys. Main thread.
class QBMainMixer final : public platform::Object {
    QB_OBJECT(QBMainMixer)
public:
    static constexpr std::uint32_t kSampler1Bus = 2;
    static constexpr std::uint32_t kSampler2Bus = 3;
    static constexpr std::uint32_t kRecPlayerBus = 4;

    static inline const platform::Key kMode{"mode"};
    static inline const platform::Key kMainOutVolume{"mainOutVolume"};
    static inline const platform::Key kUseSystemVolume{"useSystemVolume"};
    static inline const platform::Key kMasterCrossfade{"masterCrossfade"};
    static inline const platform::Key kMasterCrossfadeStyle{"masterCrossfadeStyle"};
    static inline const platform::Key kPreCueingPossible{"preCueingPossible"};
    static inline const platform::Key kPreCueVolume{"preCueVolume"};
    static inline const platform::Key kPreCueMix{"preCueMix"};
    static inline const platform::Key kSplitOutputMode{"splitOutputMode"};
    static inline const platform::Key kSplitCueMode{"splitCueMode"};

    /// Drives `matrixMixer`, which must implement AudioMatrixMixer (retained).
    explicit QBMainMixer(platform::Ref<platform::Object> matrixMixer);

    /// The levels after the graph is built: unity master, main and sampler/player input
    /// volumes, no cue output, linear curve, crossfader in the middle, both faders up, deck 1
    /// on side 1 and deck 2 on side 2, centred pans, 0 dB gains; then every level computed.
    void setInitialVolumes();

    platform::Ref<platform::Object> matrixMixer() const { return m_matrixObject; }

    std::int32_t mode() const noexcept { return m_mode; }
    /// Only mode 0 (all decks through the crossfader and the cue mix) is carried.
    void setMode(std::int32_t mode);
    float mainOutVolume() const noexcept { return m_mainOutVolume; }
    void setMainOutVolume(float volume);
    bool useSystemVolume() const noexcept { return m_useSystemVolume; }
    void setUseSystemVolume(bool use);
    float masterCrossfade() const noexcept { return m_masterCrossfade; }
    void setMasterCrossfade(float crossfade);
    std::int32_t masterCrossfadeStyle() const noexcept { return m_masterCrossfadeStyle; }
    void setMasterCrossfadeStyle(std::int32_t style);
    bool isPreCueingPossible() const noexcept { return m_preCueingPossible; }
    void setPreCueingPossible(bool possible);
    float preCueVolume() const noexcept { return m_preCueVolume; }
    void setPreCueVolume(float volume);
    float preCueMix() const noexcept { return m_preCueMix; }
    void setPreCueMix(float mix);
    bool splitOutputMode() const noexcept { return m_splitOutputMode; }
    void setSplitOutputMode(bool split);
    bool splitCueMode() const noexcept { return m_splitCueMode; }
    void setSplitCueMode(bool split);

    /// Per deck (index 0 = deck 1): the input bus on or off, fader 0..1, crossfader side
    /// (1, 2, other = unaffected), pan −1..1, gain in dB, pre-cue.
    void setTurntableActive(std::size_t deck, bool active);
    void setTurntableInputVolume(std::size_t deck, float volume);
    void setTurntableCrossfadeAssignment(std::size_t deck, std::int32_t assignment);
    void setTurntablePan(std::size_t deck, float pan);
    void setTurntableGain(std::size_t deck, float gainDecibels);
    void setIsPrecueing(std::size_t deck, bool precueing);
    bool isTurntableActive(std::size_t deck) const noexcept { return m_active[deck]; }
    float turntableInputVolume(std::size_t deck) const noexcept { return m_volumeInput[deck]; }
    std::int32_t turntableCrossfadeAssignment(std::size_t deck) const noexcept { return m_crossfadeAssignment[deck]; }
    float turntablePan(std::size_t deck) const noexcept { return m_pan[deck]; }
    float turntableGain(std::size_t deck) const noexcept { return m_gain[deck]; }
    bool isPrecueing(std::size_t deck) const noexcept { return m_isPrecueing[deck]; }

    void setTurntable1Active(bool active) { setTurntableActive(0, active); }
    void setTurntable2Active(bool active) { setTurntableActive(1, active); }
    void setTurntable1InputVolume(float volume) { setTurntableInputVolume(0, volume); }
    void setTurntable2InputVolume(float volume) { setTurntableInputVolume(1, volume); }
    void setTurntable1CrossfadeAssignment(std::int32_t side) { setTurntableCrossfadeAssignment(0, side); }
    void setTurntable2CrossfadeAssignment(std::int32_t side) { setTurntableCrossfadeAssignment(1, side); }
    void setTurntable1Pan(float pan) { setTurntablePan(0, pan); }
    void setTurntable2Pan(float pan) { setTurntablePan(1, pan); }
    void setTurntable1Gain(float gain) { setTurntableGain(0, gain); }
    void setTurntable2Gain(float gain) { setTurntableGain(1, gain); }
    void setIsPrecueing1(bool precueing) { setIsPrecueing(0, precueing); }
    void setIsPrecueing2(bool precueing) { setIsPrecueing(1, precueing); }

    // Each recomputes one group of levels and applies them.
    void updateMatrixTurntableVolumes();
    void updateMatrixRecPlayerVolumes();
    void updateMatrixSamplerVolumes();
    /// The microphone does not reach the matrix; kept for the update order.
    void updateMatrixMicVolumes();
    void updateOutputVolumes();
    void updateInputVolumeForTurntableBus(std::uint32_t bus);

private:
    /// The cue share and the main share of the headphone mix for `preCueMix`.
    void headphoneShares(float& cueShare, float& mainShare) const noexcept;
    void setTurntableLevels(std::uint32_t bus, float level, float cue, float mainShare);

    platform::Ref<platform::Object> m_matrixObject;
    AudioMatrixMixer* m_matrixMixer = nullptr;   // the same object, through its interface
    std::array<float, 2> m_volumeInput{1.0f, 1.0f};
    std::array<float, 2> m_pan{0.0f, 0.0f};
    std::array<float, 2> m_gain{0.0f, 0.0f};
    std::array<std::int32_t, 2> m_crossfadeAssignment{1, 2};
    std::array<bool, 2> m_isPrecueing{false, false};
    std::array<bool, 2> m_active{true, true};
    bool m_useSystemVolume = false;
    bool m_preCueingPossible = false;
    bool m_splitOutputMode = false;
    bool m_splitCueMode = false;
    std::int32_t m_mode = 0;
    float m_mainOutVolume = 1.0f;
    float m_masterCrossfade = 0.5f;
    std::int32_t m_masterCrossfadeStyle = 0;
    float m_preCueVolume = 1.0f;
    float m_preCueMix = 0.0f;
};
