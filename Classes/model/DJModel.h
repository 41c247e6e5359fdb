#pragma once
#include "Classes/core/Microphone.h"
#include "Classes/core/Mixer.h"
#include "Classes/core/Recorder.h"
#include "Classes/core/Sampler.h"
#include "Classes/decks/MixingModel.h"
#include "Classes/decks/Turntable.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"

#include <array>
#include <cstdint>
#include <vector>

class ModelView;

/// The root of the shared model: owns the two decks, the mixer, the microphone, the recorder,
/// the sampler and the view state, and derives from them what the interface, the MIDI outputs
/// and the controllers ask (any deck loaded, playing or audible; sync; the active and master
/// decks). Every model key path is resolved from here. One object for the life of the process
/// (`sharedDJModel`); tests make their own. Main thread.
class DJModel : public platform::Object, public MixingModel, public RecorderOwner {
    QB_OBJECT(DJModel)
public:
    static inline const platform::Key kTurntables{"turntables"};
    static inline const platform::Key kArrangedTurntables{"arrangedTurntables"};
    static inline const platform::Key kVisibleTurntables{"visibleTurntables"};
    static inline const platform::Key kTurntable1{"turntable1"};
    static inline const platform::Key kTurntable2{"turntable2"};
    static inline const platform::Key kTurntable3{"turntable3"};
    static inline const platform::Key kTurntable4{"turntable4"};
    static inline const platform::Key kMixer{"mixer"};
    static inline const platform::Key kMicrophone{"microphone"};
    static inline const platform::Key kRecorder{"recorder"};
    static inline const platform::Key kSampler{"sampler"};
    static inline const platform::Key kView{"view"};
    static inline const platform::Key kUserDefaults{"userDefaults"};
    static inline const platform::Key kUserInfo{"userInfo"};
    static inline const platform::Key kAudioSetupInitialized{"audioSetupInitialized"};
    static inline const platform::Key kAutomix{"automix"};
    static inline const platform::Key kMasterSyncTurntable{"masterSyncTurntable"};
    static inline const platform::Key kActiveTurntableExternalMixerMode{"activeTurntableExternalMixerMode"};
    static inline const platform::Key kMasterTurntable{"masterTurntable"};
    static inline const platform::Key kActiveTurntable{"activeTurntable"};
    static inline const platform::Key kInactiveTurntable{"inactiveTurntable"};
    static inline const platform::Key kIsAnyTurntableLoaded{"isAnyTurntableLoaded"};
    static inline const platform::Key kIsAnyTurntablePlaying{"isAnyTurntablePlaying"};
    static inline const platform::Key kIsAnyTurntableAudible{"isAnyTurntableAudible"};
    static inline const platform::Key kIsInSyncMode{"isInSyncMode"};
    static inline const platform::Key kIsSpotifyLibrarySource{"isSpotifyLibrarySource"};
    static inline const platform::Key kIsSpotifyTrackLoaded{"isSpotifyTrackLoaded"};
    static inline const platform::Key kHideRecordingUserInterfaceForSpotify{"hideRecordingUserInterfaceForSpotify"};
    static inline const platform::Key kIsVideoTrackLoaded{"isVideoTrackLoaded"};

    /// The one model: allocated once; the first caller then initialises it, and a request
    /// made during that initialisation gets the allocated object at once.
    static DJModel& sharedDJModel();

    /// Allocation only; `init` makes the parts and starts observing them.
    DJModel();
    ~DJModel() override;
    /// Makes the decks, mixer, microphone, recorder, sampler and run-time flags, and observes
    /// what the derived keys are made of. Once.
    void init();

    platform::ValueArray turntables() const;
    platform::ValueArray arrangedTurntables() const { return turntables(); }
    /// The first `view.visibleTurntableCount` decks, never more than exist.
    platform::ValueArray visibleTurntables() const override;
    platform::Ref<Turntable> turntable1() const override { return m_turntable[0]; }
    platform::Ref<Turntable> turntable2() const override { return m_turntable[1]; }
    /// Deck 1 or 2; null for any other number.
    platform::Ref<Turntable> turntableNumber(std::int32_t number) const override;
    platform::Ref<Mixer> mixer() const override { return m_mixer; }
    platform::Ref<Microphone> microphone() const { return m_microphone; }
    platform::Ref<Recorder> recorder() const { return m_recorder; }
    platform::Ref<Sampler> sampler() const { return m_sampler; }
    /// The view state, made on first request.
    platform::Ref<ModelView> view() const;
    /// The standard settings store, so that "userDefaults.<key>" reads and observes a setting.
    platform::Ref<platform::Defaults> userDefaults() const;
    /// Run-time flags; never stored.
    platform::Ref<platform::MutableDictionary> userInfo() const { return m_userInfo; }

    bool audioSetupInitialized() const override { return m_audioSetupInitialized; }
    void setAudioSetupInitialized(bool initialized);
    bool automix() const override { return m_automix; }
    void setAutomix(bool automix) override;
    platform::Ref<Turntable> masterSyncTurntable() const override { return m_masterSyncTurntable.lock(); }
    /// Stores the deck (not retained) and tells every deck whether it is the sync master.
    void setMasterSyncTurntable(platform::Ref<Turntable> deck);
    platform::Ref<Turntable> activeTurntableExternalMixerMode() const { return m_activeTurntableExternalMixerMode; }
    void setActiveTurntableExternalMixerMode(platform::Ref<Turntable> deck) override;

    /// The mixer's audible volume for the deck's channel; 0 for a null deck.
    float mixerValueForTurntable(const Turntable* deck) const override;
    /// The deck plays and is heard.
    bool isTurntableAudible(const Turntable* deck) const override;
    /// Deck 2 for deck 1, deck 1 for anything else.
    platform::Ref<Turntable> otherTurntableTo(const Turntable* deck) const override;
    std::vector<platform::Ref<Turntable>> otherTurntablesTo(const Turntable& deck) const override;
    /// The master deck: synced, playing, untouched decks first, then playing ones, then
    /// loaded ones, by audible volume; `excluded` is never chosen. Null when none qualifies.
    platform::Ref<Turntable> masterTurntableExcluding(const Turntable* excluded) const override;
    platform::Ref<Turntable> masterTurntable() const { return masterTurntableExcluding(nullptr); }
    platform::Ref<Turntable> masterTurntable(const Turntable& deck) const override { return masterTurntableExcluding(&deck); }
    /// The mode of `view`.
    std::uint64_t viewMode() const override;
    bool userInfoFlag(const std::string& key) const override;

    /// The deck that the lock screen, remote commands and quick actions act on.
    platform::Ref<Turntable> activeTurntable() const override;
    platform::Ref<Turntable> inactiveTurntable() const { return otherTurntableTo(activeTurntable().get()); }
    bool isAnyTurntableLoaded() const;
    bool isAnyTurntablePlaying() const;
    bool isAnyTurntableAudible() const;
    /// Some deck is loaded and every loaded deck is in sync mode.
    bool isInSyncMode() const override;
    bool isSpotifyLibrarySource() const;
    bool isSpotifyTrackLoaded() const;

    // RecorderOwner
    bool holdsStreamingTrack(const Recorder& recorder) const override;
    bool isMixerModeInternal() const override;
    bool hideRecordingUserInterfaceForSpotify() const;
    bool isVideoTrackLoaded() const;

    platform::Value valueForUndefinedKey(const platform::Key& key) override;
    void setValueForUndefinedKey(const platform::Value& value, const platform::Key& key) override;

private:
    void handleChange(const platform::KeyPath& path, const platform::Change& change);
    void watch(platform::Object& object, const platform::KeyPath& path, platform::Observe options);
    void announce(const platform::Key& key);
    void announceAudible();
    void announceAudibleIfChanged();

    std::array<platform::Ref<Turntable>, 2> m_turntable;
    platform::Ref<Mixer> m_mixer;
    platform::Ref<Microphone> m_microphone;
    platform::Ref<Recorder> m_recorder;
    platform::Ref<Sampler> m_sampler;
    mutable platform::Ref<ModelView> m_view;
    bool m_audioSetupInitialized = false;
    bool m_automix = false;
    platform::Ref<platform::MutableDictionary> m_userInfo;
    platform::Weak<Turntable> m_masterSyncTurntable;
    platform::Ref<Turntable> m_activeTurntableExternalMixerMode;
    bool m_lastAnnouncedAudible = false;  // lets every real change of audibility be announced
    bool m_initialized = false;
    std::vector<platform::Observation> m_observations;  // last: removed before the parts go
};
