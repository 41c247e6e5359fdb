/*
 * Watches up to two decks through key-path observations and moves settings between them and a user
 * data library. When a deck's song reports a successful load, the stored settings are applied to
 * the deck. From then on a change of a watched key path is saved by itself, and a wider set is
 * saved before the next song loads and when the application deactivates. Each deck's record
 * remembers the song whose settings were applied, and that pointer decides whether a single change
 * may be stored.
 */
#include "Classes/model/DJTAutoSaveController.h"

#include "Classes/decks/DJUserDataLibrary.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Classes/tracks/DJCachedDataLibrary.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ApplicationNotifications.h"

const platform::ClassInfo& DJTAutoSaveController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTAutoSaveController>("DJTAutoSaveController", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTAutoSaveController);

namespace {

constexpr std::size_t kWatchedDecks = 2;
const platform::KeyPath kLoadingSuccessPath{"song.loadingSuccess"};
const platform::KeyPath kAboutToLoadNewSongPath{"aboutToLoadNewSong"};

}  // namespace

namespace {

std::vector<platform::Ref<Turntable>> decksOf(const DJModel& model)
{
    std::vector<platform::Ref<Turntable>> decks;
    // Entries that are not a Turntable are left out, so a deck's index in the result can differ
    // from its index in the model.
    for (const platform::Value& entry : model.turntables())
        if (auto* deck = entry.as<Turntable>())
            decks.emplace_back(deck);
    return decks;
}

}  // namespace

DJTAutoSaveController::DJTAutoSaveController()
    : DJTAutoSaveController(decksOf(DJModel::sharedDJModel()), DJUserDataLibrary::sharedUserDataLibrary())
{
}

DJTAutoSaveController::DJTAutoSaveController(const std::vector<platform::Ref<Turntable>>& decks, DJUserDataLibrary& library)
    : m_library(library)
{
    QB_ASSERT_MAIN_THREAD();
    for (std::size_t index = 0; index < decks.size() && index < kWatchedDecks; ++index)
        m_decks.push_back(DeckWatch{decks[index], nullptr, {}});
    // Watching starts only once the vector is complete: the callbacks hold references to its
    // elements, and a later push_back could reallocate and leave them dangling. For the same
    // reason m_decks must not grow or shrink afterwards.
    for (DeckWatch& deck : m_decks)
        watch(deck);
    platform::NotificationCenter::defaultCenter().addObserver(
        *this, [this](const platform::Notification&) { handleSaveStateAndSynchronize(); },
        platform::kApplicationWillDeactivateNotification);
}

DJTAutoSaveController::~DJTAutoSaveController()
{
    // The notification handler captures the bare this pointer, so it has to be unregistered before
    // the object goes.
    platform::NotificationCenter::defaultCenter().removeObserver(*this);
}

void DJTAutoSaveController::watch(DeckWatch& watch)
{
    Turntable& deck = *watch.deck;
    watch.observations.push_back(deck.observe(kLoadingSuccessPath, platform::Observe::newValue,
                                              [this, &watch](const platform::Change& change) {
                                                  songLoadingChanged(watch, change.newValue.toBool());
                                              }));
    watch.observations.push_back(deck.observe(kAboutToLoadNewSongPath, platform::Observe::newValue,
                                              [this, &watch](const platform::Change&) {
                                                  if (watch.deck->song()->loadingSuccess())
                                                      saveStateForTurntable(*watch.deck);
                                              }));
    // The path is captured by value because each callback outlives the loop variable it came from.
    for (const std::string& keyPath : DJUserDataLibrary::appliedKeyPaths())
        watch.observations.push_back(deck.observe(platform::KeyPath(keyPath), platform::Observe::newValue,
                                                  [this, &watch, keyPath](const platform::Change&) {
                                                      keyPathChanged(watch, keyPath);
                                                  }));
}

void DJTAutoSaveController::songLoadingChanged(DeckWatch& watch, bool loaded)
{
    // Cleared before the settings go on: applying them changes watched key paths, and
    // keyPathChanged then finds that the deck's song is not the applied one and returns, so the
    // values are not written straight back.
    watch.appliedSong = nullptr;
    if (!loaded)
        return;
    m_library.applyAllSavedKeypathsToTurntable(*watch.deck);
    // Only from here on do the deck's values stand for this song's settings.
    watch.appliedSong = watch.deck->song().get();
}

void DJTAutoSaveController::keyPathChanged(DeckWatch& watch, const std::string& keyPath)
{
    // A song that is loading, or whose settings are not on the deck yet, shows defaults that
    // must not replace what is stored for it.
    const platform::Ref<Song> song = watch.deck->song();
    if (song.get() != watch.appliedSong || !song->loadingSuccess())
        return;
    m_library.saveKeyPathsOfTurntable({keyPath}, *watch.deck);
}

void DJTAutoSaveController::saveStateForTurntable(Turntable& deck)
{
    // Seven fixed paths go in one call whether they changed or not, unlike keyPathChanged, which
    // passes only the one that changed.
    m_library.saveKeyPathsOfTurntable({"song.cuePoints", "song.songStart", "song.songEnd", "song.outPoints", "song.manualBpm",
                                       "song.manualFirstDownBeatIndex", "song.manualGridStartPoint"},
                                      deck);
}

void DJTAutoSaveController::handleSaveStateAndSynchronize()
{
    for (DeckWatch& watch : m_decks)
        if (watch.deck->song().get() == watch.appliedSong && watch.deck->song()->loadingSuccess())
            saveStateForTurntable(*watch.deck);
    // Both stores are synchronized after the loop, so that what was just saved is part of the
    // write.
    m_library.synchronize();
    DJCachedDataLibrary::sharedCachedDataLibrary().synchronize();
}
