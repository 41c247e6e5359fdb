#pragma once
#include "Classes/core/Effect.h"
#include "Classes/core/ModelComponent.h"

#include <array>
#include <cstdint>

class MixerVideo;

/// The mixer's model: crossfader position and curve, which side of the crossfader each deck
/// channel plays, the channel faders, pre-cueing, master and cue volumes, the master meters,
/// the mixer mode and the levels at which each deck is heard. Owned by the shared model; main
/// thread. Channels 1 and 2 are stored; channels 3 and 4 read as unassigned and ignore writes.
class Mixer : public ModelComponent {
    QB_OBJECT(Mixer)
public:
    static inline const platform::Key kMasterCrossfade{"masterCrossfade"};
    static inline const platform::Key kMasterCrossfadeEffect{"masterCrossfadeEffect"};
    static inline const platform::Key kMasterVideoCrossfade{"masterVideoCrossfade"};
    static inline const platform::Key kMasterCrossfadeStyle{"masterCrossfadeStyle"};
    static inline const platform::Key kMasterVolume{"masterVolume"};
    static inline const platform::Key kPreCueVolume{"preCueVolume"};
    static inline const platform::Key kPreCueMix{"preCueMix"};
    static inline const platform::Key kPreCueCrossfade{"preCueCrossfade"};
    static inline const platform::Key kSplitCueMode{"splitCueMode"};
    static inline const platform::Key kPreCueingPossible{"preCueingPossible"};
    static inline const platform::Key kIsRecording{"isRecording"};
    static inline const platform::Key kMode{"mode"};
    static inline const platform::Key kMasterLeftMeter{"masterLeftMeter"};
    static inline const platform::Key kMasterRightMeter{"masterRightMeter"};
    static inline const platform::Key kMasterLeftClipping{"masterLeftClipping"};
    static inline const platform::Key kMasterRightClipping{"masterRightClipping"};
    static inline const platform::Key kMasterMonoMeter{"masterMonoMeter"};
    static inline const platform::Key kMasterMonoClipping{"masterMonoClipping"};
    static inline const platform::Key kIsDefaultTwoDeckCrossfadeAssignment{"isDefaultTwoDeckCrossfadeAssignment"};
    static inline const platform::Key kIsModeInternal{"isModeInternal"};
    static inline const platform::Key kIsModeInternalAndDefaultCrossfadeAssignment{"isModeInternalAndDefaultCrossfadeAssignment"};
    static inline const platform::Key kIsModeInternalAndNotDefaultCrossfadeAssignment{"isModeInternalAndNotDefaultCrossfadeAssignment"};
    static inline const platform::Key kPreCueMixIsCue{"preCueMixIsCue"};
    static inline const platform::Key kPreCueMixIsMiddle{"preCueMixIsMiddle"};
    static inline const platform::Key kPreCueMixIsMix{"preCueMixIsMix"};
    static inline const platform::Key kVideo{"video"};
    /// The number of channels the interface knows; only the first two are stored.
    static constexpr std::int32_t kChannelCount = 4;
    /// "crossfadeAssignment%d", "volumeEffectChannel%d", "isPrecueing%d", "audibleVolume%d"
    /// for channel n at index n - 1.
    static const std::array<platform::Key, kChannelCount>& crossfadeAssignmentKeys();
    static const std::array<platform::Key, kChannelCount>& volumeEffectChannelKeys();
    static const std::array<platform::Key, kChannelCount>& isPrecueingKeys();
    static const std::array<platform::Key, kChannelCount>& audibleVolumeKeys();

    Mixer();
    ~Mixer() override;

    /// The crossfader effect's current value.
    float masterCrossfade() const;
    /// Sets the crossfader effect (clamped) and, unless the setting
    /// "VJVideoCrossfadeModeSeparate" is on, the video crossfader to the value limited to 0..1.
    void setMasterCrossfade(float crossfade);
    platform::Ref<Effect> masterCrossfadeEffect() const { return m_masterCrossfadeEffect; }
    /// The fader of channel 1 or 2; null for any other channel.
    platform::Ref<Effect> volumeEffectForChannel(std::int32_t channel) const;

    /// 1 = side 1, 2 = side 2, other = not faded; 0 for channels 3 and 4.
    std::int32_t crossfadeAssignmentForChannel(std::int32_t channel) const;
    /// Announces "crossfadeAssignment%d" only when the value changes.
    void setCrossfadeAssignment(std::int32_t assignment, std::int32_t channel);
    void resetDefaultCrossfadeAssignment();
    bool isDefaultTwoDeckCrossfadeAssignment() const;
    bool isModeInternal() const { return m_mode == 0; }
    bool isModeInternalAndDefaultCrossfadeAssignment() const;
    bool isModeInternalAndNotDefaultCrossfadeAssignment() const;

    /// The fader value times the crossfade gain of the channel's side (no fader law); the fader
    /// value alone when the channel is unassigned; 0 for a channel without fader.
    float audibleVolumeForChannel(std::int32_t channel) const;

    /// The user's pre-cue choice, visible only while a cue output exists.
    bool isPrecueingOnChannel(std::int32_t channel) const;
    /// Announces "isPrecueing%d" when the choice changes and keeps the cue crossfade consistent.
    void setIsPrecueing(bool precueing, std::int32_t channel);
    float preCueCrossfade() const { return m_preCueCrossfade; }
    /// Stores the value; exactly 0 cues deck 1 alone, exactly 1 deck 2 alone.
    void setPreCueCrossfade(float crossfade);

    /// The video mixer's state, made on first use and kept.
    platform::Ref<MixerVideo> video() const;
    float masterVideoCrossfade() const { return m_masterVideoCrossfade; }
    void setMasterVideoCrossfade(float crossfade);
    std::int32_t masterCrossfadeStyle() const { return m_masterCrossfadeStyle; }
    void setMasterCrossfadeStyle(std::int32_t style);
    float masterVolume() const { return m_masterVolume; }
    void setMasterVolume(float volume);
    float preCueVolume() const { return m_preCueVolume; }
    void setPreCueVolume(float volume);
    float preCueMix() const { return m_preCueMix; }
    void setPreCueMix(float mix);
    bool preCueMixIsCue() const { return m_preCueMix == 0.0f; }
    bool preCueMixIsMiddle() const { return m_preCueMix > 0.4f && m_preCueMix < 0.6f; }
    bool preCueMixIsMix() const { return m_preCueMix == 1.0f; }
    bool splitCueMode() const { return m_splitCueMode; }
    void setSplitCueMode(bool split);
    bool preCueingPossible() const { return m_preCueingPossible; }
    void setPreCueingPossible(bool possible);
    bool isRecording() const { return m_recording; }
    void setIsRecording(bool recording);
    /// 0 = internal mixer, 1 = external mixer.
    std::int32_t mode() const { return m_mode; }
    void setMode(std::int32_t mode);
    float masterLeftMeter() const { return m_masterLeftMeter; }
    void setMasterLeftMeter(float meter);
    float masterRightMeter() const { return m_masterRightMeter; }
    void setMasterRightMeter(float meter);
    float masterMonoMeter() const { return (m_masterLeftMeter + m_masterRightMeter) * 0.5f; }
    bool masterLeftClipping() const { return m_masterLeftClipping; }
    void setMasterLeftClipping(bool clipping);
    bool masterRightClipping() const { return m_masterRightClipping; }
    void setMasterRightClipping(bool clipping);
    bool masterMonoClipping() const { return m_masterLeftClipping || m_masterRightClipping; }

private:
    static bool isStoredChannel(std::int32_t channel) { return channel == 1 || channel == 2; }
    void makePreCueCrossfadeConsistent();
    void setAnnounced(const platform::Key& key, float& field, float value);
    void setAnnounced(const platform::Key& key, bool& field, bool value);

    std::array<std::int32_t, 2> m_crossfadeAssignment{1, 2};
    std::array<platform::Ref<Effect>, 2> m_volumeEffectChannel;
    std::array<bool, 2> m_isPrecueingOn{false, false};
    bool m_masterLeftClipping = false;
    bool m_masterRightClipping = false;
    bool m_splitCueMode = false;
    bool m_preCueingPossible = false;
    bool m_recording = false;
    std::int32_t m_mode = 0;
    float m_masterVolume = 1.0f;
    float m_masterLeftMeter = 0.0f;
    float m_masterRightMeter = 0.0f;
    float m_masterVideoCrossfade = 0.5f;
    std::int32_t m_masterCrossfadeStyle = 1;
    float m_preCueVolume = 1.0f;
    float m_preCueMix = 0.0f;
    float m_preCueCrossfade = 0.5f;
    platform::Ref<Effect> m_masterCrossfadeEffect;
    mutable platform::Ref<MixerVideo> m_video;
};
