/*
 * Builds the decks, mixer, recorders and sampler, and answers questions about them by computing
 * the result from the parts at each call. Such derived keys have no storage of their own, so a
 * change has to be announced for them: init watches the inputs, and handleChange maps each changed
 * path to the derived keys it affects. Other derived keys follow their inputs through the
 * dependsOn entries of the class description. Only the audible state is remembered, to detect
 * changes that no single input reveals. The parts are null until init has run.
 */
#include "Classes/model/DJModel.h"

#include "Classes/core/Microphone.h"
#include "Classes/core/Mixer.h"
#include "Classes/core/Recorder.h"
#include "Classes/core/Sampler.h"
#include "Classes/core/Effect.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/ModelView.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MutableDictionary.h"

#include <algorithm>
#include <mutex>

using platform::KeyPath;
using platform::Ref;
using platform::Value;
using platform::ValueArray;

namespace {

constexpr const char* kCurrentSourceSetting = "VQPellucorCurrentSource";
constexpr std::int64_t kStreamingSourceTag = 2;
constexpr std::int32_t kExternalMixerMode = 1;

// Paths are relative to the watched object, so both decks share one path and handleChange can't
// tell which deck reported. It compares most of them as literal text, so a path changed here must
// be changed there too.
const KeyPath kIsPlayingPath{"isPlaying"};
const KeyPath kSyncModePath{"syncMode"};
const KeyPath kLoadingSuccessPath{"song.loadingSuccess"};
const KeyPath kIsSpotifyTrackPath{"song.isSpotifyTrack"};
const KeyPath kVideoURLPath{"song.videoURL"};
const KeyPath kCurrentValuePath{"currentValue"};
const KeyPath kMasterCrossfadePath{"masterCrossfade"};
const KeyPath kMasterCrossfadeStylePath{"masterCrossfadeStyle"};
const KeyPath kCrossfadeEffectValuePath{"masterCrossfadeEffect.currentValue"};
const KeyPath kIsRecordingPath{"isRecording"};
const KeyPath kCurrentSourcePath{kCurrentSourceSetting};

// True for exactly 0 or 1, the two ends of a fader's range. A missing value is no end, and 0.02 is
// none either.
bool isEnd(const Value& value)
{
    if (value.isNoneOrNull()) return false;
    const float f = value.toFloat();
    return f == 0.0f || f == 1.0f;
}

}  // namespace

const platform::ClassInfo& DJModel::staticClassInfo()
{
    // Decks 3 and 4 are described as null so that key paths naming them resolve instead of
    // reaching valueForUndefinedKey. The master deck goes through a lambda because masterTurntable
    // is overloaded and its address would be ambiguous. The paths listed for activeTurntable
    // mirror what activeTurntable() reads; an input added there needs an entry here, or observers
    // miss its changes.
    static const auto info =
        platform::ClassInfo::describe<DJModel>("DJModel", Object::staticClassInfo())
            .readOnly(kTurntables, &DJModel::turntables)
            .readOnly(kArrangedTurntables, &DJModel::arrangedTurntables)
            .readOnly(kVisibleTurntables, &DJModel::visibleTurntables)
            .readOnly(kTurntable1, &DJModel::turntable1)
            .readOnly(kTurntable2, &DJModel::turntable2)
            .property(kTurntable3, platform::ValueKind::object, [](Object&) { return Value::null(); })
            .property(kTurntable4, platform::ValueKind::object, [](Object&) { return Value::null(); })
            .readOnly(kMixer, &DJModel::mixer)
            .readOnly(kMicrophone, &DJModel::microphone)
            .readOnly(kRecorder, &DJModel::recorder)
            .readOnly(kSampler, &DJModel::sampler)
            .readOnly(kView, &DJModel::view)
            .readOnly(kUserDefaults, &DJModel::userDefaults)
            .readOnly(kUserInfo, &DJModel::userInfo)
            .property(kAudioSetupInitialized, &DJModel::audioSetupInitialized, &DJModel::setAudioSetupInitialized)
            .property(kAutomix, &DJModel::automix, &DJModel::setAutomix)
            .property(kMasterSyncTurntable, &DJModel::masterSyncTurntable, &DJModel::setMasterSyncTurntable)
            .property(kActiveTurntableExternalMixerMode, &DJModel::activeTurntableExternalMixerMode,
                      &DJModel::setActiveTurntableExternalMixerMode)
            .property(kMasterTurntable, platform::ValueKind::object,
                      [](Object& o) { return Value(static_cast<DJModel&>(o).masterTurntable()); })
            .readOnly(kActiveTurntable, &DJModel::activeTurntable)
            .readOnly(kInactiveTurntable, &DJModel::inactiveTurntable)
            .readOnly(kIsAnyTurntableLoaded, &DJModel::isAnyTurntableLoaded)
            .readOnly(kIsAnyTurntablePlaying, &DJModel::isAnyTurntablePlaying)
            .readOnly(kIsAnyTurntableAudible, &DJModel::isAnyTurntableAudible)
            .readOnly(kIsInSyncMode, &DJModel::isInSyncMode)
            .readOnly(kIsSpotifyLibrarySource, &DJModel::isSpotifyLibrarySource)
            .readOnly(kIsSpotifyTrackLoaded, &DJModel::isSpotifyTrackLoaded)
            .readOnly(kHideRecordingUserInterfaceForSpotify, &DJModel::hideRecordingUserInterfaceForSpotify)
            .readOnly(kIsVideoTrackLoaded, &DJModel::isVideoTrackLoaded)
            .dependsOn(kActiveTurntable, {"turntable1.song.loadingSuccess", "turntable2.song.loadingSuccess",
                                          "turntable1.isPlaying", "turntable2.isPlaying", "mixer.masterCrossfade",
                                          "mixer.mode", "activeTurntableExternalMixerMode"})
            .dependsOn(kInactiveTurntable, {"activeTurntable"})
            .dependsOn(kVisibleTurntables, {"view.visibleTurntableCount"})
            .dependsOn(kHideRecordingUserInterfaceForSpotify, {"isSpotifyLibrarySource"})
            .sharedInstance([] { return Ref<Object>(&DJModel::sharedDJModel()); });
    return info;
}

// The controllers of the decks find the one model through their interface of it.
[[maybe_unused]] static const bool qbSharedMixingModel =
    MixingModel::provideShared([]() -> platform::WeakInterface<MixingModel> { return DJModel::sharedDJModel(); });

DJModel& DJModel::sharedDJModel()
{
    // The guard covers the allocation alone, so that code run by the initialisation may ask
    // for the model again and get it at once.
    static DJModel* allocated = nullptr;
    static std::once_flag once;
    bool allocatedHere = false;
    std::call_once(once, [&] {
        allocated = platform::make<DJModel>().leak();  // kept for the life of the process
        allocatedHere = true;
    });
    // This runs outside call_once because entering the same flag again from inside its function
    // would deadlock. Only the caller that allocated gets here, and a nested caller may see a
    // model whose parts are still null.
    if (allocatedHere) allocated->init();
    return *allocated;
}

DJModel::DJModel() = default;

DJModel::~DJModel()
{
    // The observers hold a plain pointer to this model, so they go first, while the parts they
    // read still exist.
    m_observations.clear();
}

void DJModel::init()
{
    QB_ASSERT_MAIN_THREAD();
    if (m_initialized) return;
    // Set before the work starts, so that a nested call returns at once instead of building a
    // second set of parts.
    m_initialized = true;
    for (std::int32_t number = 1; number <= 2; ++number) {
        auto deck = platform::make<Turntable>(number);
        deck->setOwner(this);
        m_turntable[static_cast<std::size_t>(number - 1)] = std::move(deck);
    }
    m_mixer = platform::make<Mixer>();
    m_microphone = platform::make<Microphone>();
    m_recorder = platform::make<Recorder>();
    // These two recorders are given no deck here, so holdsStreamingTrack judges them by both
    // decks; the deck recorders below are judged by their own deck's song.
    for (const platform::Ref<Recorder>& recorder : {m_recorder, m_microphone->recorder()}) recorder->setOwner(this);
    for (const auto& deck : m_turntable) {
        deck->recorder()->setOwner(this);
        deck->recorder()->setTurntable(deck.get());
    }
    m_sampler = platform::make<Sampler>();
    m_userInfo = platform::make<platform::MutableDictionary>();
    m_audioSetupInitialized = false;

    using platform::Observe;
    // Observing starts after the parts are made, since the handlers read them. Most watches ask
    // for no values because the handler recomputes the state; the volume and crossfade watches
    // need old and new values for the isEnd test.
    for (const auto& deck : m_turntable) {
        for (const KeyPath* path : {&kIsPlayingPath, &kSyncModePath, &kLoadingSuccessPath, &kIsSpotifyTrackPath, &kVideoURLPath})
            watch(*deck, *path, Observe::none);
        // Channels count from 1 and the assignment keys from 0, so deck 2 uses channel 2 and key
        // index 1.
        const std::int32_t number = deck->turntableNumber();
        watch(*m_mixer->volumeEffectForChannel(number), kCurrentValuePath, Observe::oldValue | Observe::newValue);
        watch(*m_mixer, KeyPath(Mixer::crossfadeAssignmentKeys()[static_cast<std::size_t>(number - 1)].name()),
              Observe::none);
    }
    watch(*m_mixer, kMasterCrossfadePath, Observe::oldValue | Observe::newValue);
    // Neither the curve nor a write straight into the crossfader's effect passes the
    // announcements above; they are caught by comparing with the last announced value.
    watch(*m_mixer, kMasterCrossfadeStylePath, Observe::none);
    watch(*m_mixer, kCrossfadeEffectValuePath, Observe::none);
    watch(*m_recorder, kIsRecordingPath, Observe::none);
    watch(platform::Defaults::standard(), kCurrentSourcePath, Observe::none);
    // Sets the starting point for announceAudibleIfChanged without announcing anything.
    m_lastAnnouncedAudible = isAnyTurntableAudible();
}

// The path is captured by copy because init passes a temporary for the crossfade assignment. The
// plain this pointer is sound because the observation is kept in m_observations and goes with the
// model.
void DJModel::watch(Object& object, const KeyPath& path, platform::Observe options)
{
    m_observations.push_back(
        object.observe(path, options, [this, path](const platform::Change& change) { handleChange(path, change); }));
}

void DJModel::handleChange(const KeyPath& path, const platform::Change& change)
{
    const std::string& key = path.string();
    // A move from 0.4 to 0 is announced even if the overall answer stays the same; a move from 0.4
    // to 0.6 is announced only if the answer differs from the last one announced.
    if (key == "masterCrossfade" || key == "currentValue") {
        // Moves strictly inside the range change no deck's audibility unless a curve says so,
        // which the comparison with the last announced value catches.
        if (isEnd(change.oldValue) || isEnd(change.newValue)) announceAudible();
        else announceAudibleIfChanged();
    } else if (key.starts_with("crossfadeAssignment")) {
        announceAudible();
    } else if (key == "masterCrossfadeStyle" || key == "masterCrossfadeEffect.currentValue") {
        announceAudibleIfChanged();
    } else if (key == "isPlaying") {
        // Audibility also depends on playing, so a start or stop concerns both keys.
        announce(kIsAnyTurntablePlaying);
        announceAudible();
    } else if (key == "song.isSpotifyTrack") {
        announce(kIsSpotifyTrackLoaded);
    } else if (key == "song.videoURL") {
        announce(kIsVideoTrackLoaded);
    } else if (key == "isRecording") {
        // Recording is an input of this key that its dependsOn entry doesn't cover; the other
        // input, the library source, reaches it through that entry.
        announce(kHideRecordingUserInterfaceForSpotify);
    } else if (key == kCurrentSourceSetting) {
        announce(kIsSpotifyLibrarySource);
    } else if (key == "syncMode") {
        announce(kIsInSyncMode);
    } else if (key == "song.loadingSuccess") {
        announce(kIsAnyTurntableLoaded);
        // isInSyncMode skips unloaded decks, so loading or unloading one can change the answer
        // without any deck's sync mode changing.
        announce(kIsInSyncMode);
    }
}

void DJModel::announce(const platform::Key& key)
{
    // The inputs have already changed by now, so nothing is modified between the two calls; the
    // pair just wakes the key's observers, which then read the recomputed value.
    willChangeValueForKey(key);
    didChangeValueForKey(key);
}

void DJModel::announceAudible()
{
    announce(kIsAnyTurntableAudible);
    // Each announcement refreshes the remembered value; otherwise later comparisons would run
    // against an outdated state and miss or repeat a change.
    m_lastAnnouncedAudible = isAnyTurntableAudible();
}

void DJModel::announceAudibleIfChanged()
{
    // If one crossfader move arrives through several watched paths, a later notice finds the value
    // already announced and stays quiet.
    if (isAnyTurntableAudible() != m_lastAnnouncedAudible) announceAudible();
}

ValueArray DJModel::turntables() const
{
    ValueArray decks;
    for (const auto& deck : m_turntable)
        if (deck) decks.emplace_back(deck);
    return decks;
}

ValueArray DJModel::visibleTurntables() const
{
    ValueArray decks = turntables();
    // The count is raised to at least 0 before the cast, because -1 as an unsigned size would be
    // huge and show both decks. A count of 4 leaves the two decks as they are, since the list is
    // only ever shortened.
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(0, view()->visibleTurntableCount()));
    if (decks.size() > count) decks.resize(count);
    return decks;
}

Ref<Turntable> DJModel::turntableNumber(std::int32_t number) const
{
    // The range is checked before the index is formed; 0 would otherwise wrap to a huge index.
    return number == 1 || number == 2 ? m_turntable[static_cast<std::size_t>(number - 1)] : nullptr;
}

Ref<ModelView> DJModel::view() const
{
    // m_view is still null while ModelView is being constructed, so that constructor must not call
    // view(), which would start another one without end.
    if (!m_view) m_view = platform::make<ModelView>(const_cast<DJModel&>(*this));
    return m_view;
}

std::uint64_t DJModel::viewMode() const { return view()->mode(); }

Ref<platform::Defaults> DJModel::userDefaults() const
{
    return platform::retained(&platform::Defaults::standard());
}

void DJModel::setAudioSetupInitialized(bool initialized)
{
    const platform::ChangeNotice notice(*this, kAudioSetupInitialized);
    m_audioSetupInitialized = initialized;
}

void DJModel::setAutomix(bool automix)
{
    const platform::ChangeNotice notice(*this, kAutomix);
    m_automix = automix;
}

void DJModel::setMasterSyncTurntable(Ref<Turntable> deck)
{
    {
        // The inner block ends the notice before the decks get their flags, so an observer of this
        // key may still find the previous sync master's flag set.
        const platform::ChangeNotice notice(*this, kMasterSyncTurntable);
        m_masterSyncTurntable = platform::Weak<Turntable>(deck.get());
    }
    // A null deck matches neither deck, so both flags are cleared.
    for (const auto& each : m_turntable)
        if (each) each->setIsSyncMaster(each == deck);
}

void DJModel::setActiveTurntableExternalMixerMode(Ref<Turntable> deck)
{
    const platform::ChangeNotice notice(*this, kActiveTurntableExternalMixerMode);
    m_activeTurntableExternalMixerMode = std::move(deck);
}

float DJModel::mixerValueForTurntable(const Turntable* deck) const
{
    // Gives 0 before the mixer exists, which makes every deck inaudible at that stage.
    return deck && m_mixer ? m_mixer->audibleVolumeForChannel(deck->turntableNumber()) : 0.0f;
}

bool DJModel::isTurntableAudible(const Turntable* deck) const
{
    return deck && deck->isPlaying() && mixerValueForTurntable(deck) > 0.0f;
}

Ref<Turntable> DJModel::otherTurntableTo(const Turntable* deck) const
{
    return deck == m_turntable[0].get() ? m_turntable[1] : m_turntable[0];
}

std::vector<Ref<Turntable>> DJModel::otherTurntablesTo(const Turntable& deck) const
{
    std::vector<Ref<Turntable>> others;
    for (const auto& each : m_turntable)
        if (each && each.get() != &deck) others.push_back(each);
    return others;
}

Ref<Turntable> DJModel::masterTurntableExcluding(const Turntable* excluded) const
{
    // Picks the loudest deck that qualifies. The test for an empty choice lets a deck at volume 0
    // win when no other qualifies; comparing with best alone would reject it. Volumes 0.3 and 0.7
    // give deck 2, while 0.5 and 0.5 give deck 1.
    const auto loudest = [&](auto&& qualifies) {
        Ref<Turntable> choice;
        float best = 0.0f;
        for (const auto& deck : m_turntable) {
            if (!deck || deck.get() == excluded || !qualifies(*deck)) continue;
            const float value = mixerValueForTurntable(deck.get());
            if (!choice || value > best) {  // ties keep the earlier deck
                choice = deck;
                best = value;
            }
        }
        return choice;
    };
    const auto freelyPlaying = [](const Turntable& deck) {
        return deck.isPlaying() && !deck.slipMode() && !deck.reverse() && !deck.scratchingMode() &&
               !deck.isHandOnTurntable();
    };
    // The groups are tried in order and volume counts only within a group: a synced deck at 0.2
    // beats an unsynced one at 0.9. A deck playing in reverse or under a hand fails the first two
    // groups but can still be chosen as a loaded deck.
    if (auto synced = loudest([&](const Turntable& d) { return d.syncMode() && freelyPlaying(d); })) return synced;
    if (auto playing = loudest(freelyPlaying)) return playing;
    return loudest([](const Turntable& d) { return d.song() && d.song()->loadingSuccess(); });
}

bool DJModel::userInfoFlag(const std::string& key) const
{
    return m_userInfo && m_userInfo->objectForKey(key).toBool();
}

Ref<Turntable> DJModel::activeTurntable() const
{
    if (!m_turntable[0]) return nullptr;
    // In this mode the deck set through setActiveTurntableExternalMixerMode decides, with deck 1
    // as the fallback; loading state and crossfader play no part.
    if (m_mixer && m_mixer->mode() == kExternalMixerMode)
        return m_activeTurntableExternalMixerMode ? m_activeTurntableExternalMixerMode : m_turntable[0];
    const auto loaded = [](const Ref<Turntable>& deck) { return deck->song() && deck->song()->loadingSuccess(); };
    const bool loaded1 = loaded(m_turntable[0]);
    const bool loaded2 = loaded(m_turntable[1]);
    // A single loaded deck wins whatever the crossfader says: with only deck 2 loaded and the
    // crossfader at 0.1, the answer is deck 2. Past this line both decks are loaded or neither is.
    if (loaded1 != loaded2) return loaded1 ? m_turntable[0] : m_turntable[1];
    const float crossfade = m_mixer ? m_mixer->masterCrossfade() : 0.5f;
    if (crossfade < 0.5f) return m_turntable[0];
    if (crossfade > 0.5f) return m_turntable[1];
    // Reached with the crossfader exactly in the middle. Deck 2 is chosen only if both decks are
    // loaded and it alone plays; otherwise deck 1 is.
    const bool onlyDeck2Plays = m_turntable[1]->isPlaying() && !m_turntable[0]->isPlaying();
    return loaded1 && loaded2 && onlyDeck2Plays ? m_turntable[1] : m_turntable[0];
}

bool DJModel::isAnyTurntableLoaded() const
{
    return std::any_of(m_turntable.begin(), m_turntable.end(),
                       [](const auto& deck) { return deck && deck->song() && deck->song()->loadingSuccess(); });
}

bool DJModel::isAnyTurntablePlaying() const
{
    return std::any_of(m_turntable.begin(), m_turntable.end(), [](const auto& deck) { return deck && deck->isPlaying(); });
}

bool DJModel::isAnyTurntableAudible() const
{
    return std::any_of(m_turntable.begin(), m_turntable.end(),
                       [this](const auto& deck) { return isTurntableAudible(deck.get()); });
}

bool DJModel::isInSyncMode() const
{
    // Keeps a model without loaded decks from counting as synced. With deck 1 loaded and synced
    // and deck 2 empty the answer is true; once deck 2 loads without sync it becomes false.
    bool anyLoaded = false;
    for (const auto& deck : m_turntable) {
        if (!deck || !deck->song() || !deck->song()->loadingSuccess()) continue;
        anyLoaded = true;
        if (!deck->syncMode()) return false;
    }
    return anyLoaded;
}

bool DJModel::isSpotifyLibrarySource() const
{
    return platform::Defaults::standard().integerForKey(kCurrentSourceSetting) == kStreamingSourceTag;
}

bool DJModel::isSpotifyTrackLoaded() const
{
    return std::any_of(m_turntable.begin(), m_turntable.end(),
                       [](const auto& deck) { return deck && deck->song() && deck->song()->isSpotifyTrack(); });
}

bool DJModel::holdsStreamingTrack(const Recorder& recorder) const
{
    const platform::Ref<platform::Object> deck = recorder.turntable();
    // A recorder without a deck counts as holding a streaming track as soon as either deck has
    // one.
    if (!deck) return isSpotifyTrackLoaded();
    // The recorder knows its deck only as a plain Object, hence the cast; an object of another
    // type gives false.
    const auto* turntable = dynamic_cast<const Turntable*>(deck.get());
    return turntable && turntable->song() && turntable->song()->isSpotifyTrack();
}

// Without a mixer the mode counts as internal.
bool DJModel::isMixerModeInternal() const { return !m_mixer || m_mixer->isModeInternal(); }

bool DJModel::hideRecordingUserInterfaceForSpotify() const
{
    // A running recording keeps the recording interface visible even when the streaming source is
    // selected; it can be hidden once the recording ends.
    return isSpotifyLibrarySource() && !(m_recorder && m_recorder->isRecording());
}

bool DJModel::isVideoTrackLoaded() const
{
    return std::any_of(m_turntable.begin(), m_turntable.end(),
                       [](const auto& deck) { return deck && deck->song() && deck->song()->videoURL().isValid(); });
}

Value DJModel::valueForUndefinedKey(const platform::Key& key)
{
    // An unknown key yields an empty value, so a misspelt key path shows up only as this log line.
    platform::log("Warning: accessing undefined key \"%@\" in %@", key.name(), className());
    return {};
}

void DJModel::setValueForUndefinedKey(const Value&, const platform::Key& key)
{
    // The value is dropped; nothing is stored under an unknown key.
    platform::log("Warning: setting undefined key \"%@\" in %@", key.name(), className());
}

QB_REGISTER_CLASS(DJModel);
