/*
 * Writes what is on the decks into a settings store and loads it back on request. Each deck has
 * two entries, the track's identifier and a small dictionary with the position; the model's
 * crossfader and two tempos share one dictionary under the model's class name. Saving is driven by
 * observers set up in the constructor, for one deck when its load result changes and for
 * everything when the application resigns active. Decks come back only if a lookup was set before
 * restoreState is called.
 */
#include "Classes/model/DJTStateRestorer.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Classes/tracks/QBSongLoaderCommands.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/ApplicationNotifications.h"

namespace {

const std::vector<std::string> kModelKeyPaths{"mixer.masterCrossfade", "turntable1.effects.tempo.currentValue",
                                              "turntable2.effects.tempo.currentValue"};

}  // namespace

const platform::ClassInfo& DJTStateRestorer::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTStateRestorer>("DJTStateRestorer", platform::Object::staticClassInfo());
    return info;
}

DJTStateRestorer::DJTStateRestorer() : DJTStateRestorer(DJModel::sharedDJModel(), platform::Defaults::standard()) {}

DJTStateRestorer::DJTStateRestorer(DJModel& model, platform::Defaults& defaults) : m_model(model), m_defaults(defaults)
{
    m_resignToken = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationWillResignActiveNotification, nullptr,
        [weak = platform::Weak<DJTStateRestorer>(this)](const platform::Notification&) {
            if (const auto restorer = weak.lock()) restorer->saveState();
        });
    for (const platform::Value& entry : m_model.turntables()) {
        auto* deck = entry.as<Turntable>();
        if (!deck) continue;
        // Success and failure are both watched because either can change what should be stored;
        // the callback ignores the new value, and saveStateOfTurntable reads the song again.
        for (const char* path : {"song.loadingError", "song.loadingSuccess"})
            m_observations.push_back(deck->observe(
                platform::KeyPath(path), platform::Observe::newValue,
                [this, weakDeck = platform::Weak<Turntable>(deck)](const platform::Change&) {
                    if (const auto strong = weakDeck.lock()) saveStateOfTurntable(*strong);
                }));
    }
}

DJTStateRestorer::~DJTStateRestorer() = default;

std::string DJTStateRestorer::keyForTurntable(const Turntable& turntable, const std::string& name)
{
    // Deck 2 with the name "state" gives "Turntable2State.state".
    return platform::format("Turntable%dState.%@", turntable.turntableNumber(), name);
}

void DJTStateRestorer::saveStateOfTurntable(Turntable& turntable)
{
    const auto song = turntable.song();
    const platform::Value persistentID = song ? song->persistentID() : platform::Value();
    // Identifier and state are written together or removed together. An empty deck, a song that
    // has not loaded or one without an identifier clears both entries, so a later start does not
    // bring back an earlier track.
    if (song && song->loadingSuccess() && !persistentID.isNoneOrNull()) {
        platform::ValueDictionary state;
        const platform::Value position = turntable.valueForKeyPath(platform::KeyPath("song.currentTime"));
        if (!position.isNoneOrNull()) state.emplace("startPosition", position);
        m_defaults.setObjectForKey(persistentID, keyForTurntable(turntable, "persistentID"));
        m_defaults.setObjectForKey(platform::Value(std::move(state)), keyForTurntable(turntable, "state"));
        return;
    }
    m_defaults.removeObjectForKey(keyForTurntable(turntable, "persistentID"));
    m_defaults.removeObjectForKey(keyForTurntable(turntable, "state"));
}

void DJTStateRestorer::saveStateOfObject(platform::Object& object, const std::vector<std::string>& keyPaths)
{
    platform::ValueDictionary values;
    for (const std::string& path : keyPaths) {
        const platform::Value value = object.valueForKeyPath(platform::KeyPath(path));
        // A path without a value is left out, and because the new dictionary replaces the stored
        // one, its old value is gone too.
        if (!value.isNoneOrNull()) values.emplace(path, value);
    }
    m_defaults.setObjectForKey(platform::Value(std::move(values)), object.className());
}

void DJTStateRestorer::saveState()
{
    for (const platform::Value& entry : m_model.turntables())
        if (auto* deck = entry.as<Turntable>()) saveStateOfTurntable(*deck);
    saveStateOfObject(m_model, kModelKeyPaths);
    // Synchronized once, after the decks and the model have both put their entries in the store.
    m_defaults.synchronize();
}

void DJTStateRestorer::restoreStateOfTurntable(Turntable& turntable)
{
    platform::Value persistentID = m_defaults.objectForKey(keyForTurntable(turntable, "persistentID"));
    if (persistentID.isNoneOrNull() || !m_lookup) return;
    // Stored by older versions as text: the library knows numbers.
    if (persistentID.isString()) persistentID = platform::Value(static_cast<std::uint64_t>(persistentID.toUInt64()));
    const platform::Ref<QBTrack> track = m_lookup(persistentID);
    if (!track) return;
    const platform::Value state = m_defaults.objectForKey(keyForTurntable(turntable, "state"));
    // The state rides on the track, so it has to be attached before the load is requested.
    if (state.isDictionary()) track->setObjectForKey(state, kLoadingStateKey);
    const auto loader = QBSongLoaderCommands::applicationLoader().lock();
    if (!loader) return;
    loader->loadMediaObjectOnTurntableShowingErrors(platform::Value(track), turntable, false);
    // Reached only after a load was requested; a missing track or loader returns earlier and
    // leaves the flag untouched.
    DJTApplicationStateController::applicationUserInfo()->setObjectForKey(platform::Value(true),
                                                                         DJTApplicationStateController::kPellucorDidShowKey);
}

void DJTStateRestorer::restoreStateOfObject(platform::Object& object)
{
    const platform::Value stored = m_defaults.objectForKey(object.className());
    if (!stored.isDictionary()) return;
    // The keys are the full paths that saveStateOfObject used, so each value goes back to where it
    // was read. A path absent from the dictionary is not set here.
    for (const auto& [path, value] : stored.asDictionary()) object.setValueForKeyPath(value, platform::KeyPath(path));
}

void DJTStateRestorer::restoreState()
{
    restoreStateOfObject(m_model);
    for (const platform::Value& entry : m_model.turntables())
        if (auto* deck = entry.as<Turntable>()) restoreStateOfTurntable(*deck);
}

QB_REGISTER_CLASS(DJTStateRestorer);
