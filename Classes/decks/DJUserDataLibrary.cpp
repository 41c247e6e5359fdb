/*
 * Keeps the cue points, start and end, manual grid values and equaliser settings of a song and
 * puts them back on a deck playing it. Saving reads the deck by key path, drops values that equal
 * the default and hands the changed entry to the base store; applying reads the entry back and
 * sets only key paths listed in one table, with a value of the listed kind. Changing a song key
 * stamps it with the current time through didChangeSongKey. Those stamps drive the merge with the
 * mirror file: didLoadLibrary takes newer entries from it, and willSynchronize takes first and
 * writes second.
 */
#include "Classes/decks/DJUserDataLibrary.h"

#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"

#include <algorithm>
#include <cmath>

namespace {

// The shapes that hasKind can check: an array of finite numbers, one finite number, or a finite
// number without a fraction.
enum class SavedKind : std::uint8_t { times, number, integer };

struct SavedKeyPath {
    const char* keyPath;
    SavedKind kind;
};

// Every key path the store keeps, with the kind of value a deck takes there.
constexpr SavedKeyPath kSavedKeyPaths[] = {
    {"song.cuePoints", SavedKind::times},
    {"song.outPoints", SavedKind::times},
    {"song.songStart", SavedKind::number},
    {"song.songEnd", SavedKind::number},
    {"song.manualBpm", SavedKind::number},
    {"song.manualFirstDownBeatIndex", SavedKind::integer},
    {"song.manualGridStartPoint", SavedKind::number},
    {"effects.lowEQ.currentValue", SavedKind::number},
    {"effects.midEQ.currentValue", SavedKind::number},
    {"effects.highEQ.currentValue", SavedKind::number},
};

// Refuses booleans even where isNumber would accept them, and NaN and infinities, which a damaged
// or foreign file could otherwise pass on to a deck.
bool isFiniteNumber(const platform::Value& value)
{
    return value.isNumber() && value.kind() != platform::ValueKind::boolean && std::isfinite(value.toDouble());
}

// An empty array counts as times, because all_of holds for no elements. For integer the value may
// be stored as a floating number: 4.0 passes, 4.5 does not.
bool hasKind(const platform::Value& value, SavedKind kind)
{
    switch (kind) {
    case SavedKind::times:
        return value.isArray() && std::all_of(value.asArray().begin(), value.asArray().end(), isFiniteNumber);
    case SavedKind::number:
        return isFiniteNumber(value);
    case SavedKind::integer:
        return isFiniteNumber(value) && value.toDouble() == std::floor(value.toDouble());
    }
    // Reached only if kind holds a value outside the enumeration.
    return false;
}

// Gives a pointer into the constant table, valid for the whole run, or null for a key path outside
// it. Callers use null to refuse a key path.
const SavedKeyPath* savedKeyPathNamed(std::string_view keyPath)
{
    for (const SavedKeyPath& saved : kSavedKeyPaths)
        if (keyPath == saved.keyPath)
            return &saved;
    return nullptr;
}

// False for an empty array too, so a song without points and one whose points are all 0 look
// alike.
bool anyAboveZero(const platform::Value& value)
{
    const platform::ValueArray& times = value.asArray();
    return std::any_of(times.begin(), times.end(), [](const platform::Value& time) { return time.toDouble() > 0.0; });
}

// Compares in single precision, so a value that passed through a float still matches its double:
// 0.1 and 0.1f differ as doubles but are equal here. Candidates that are not numbers, such as a
// time the track does not have, are passed over.
bool equalsAny(double value, std::initializer_list<platform::Value> candidates)
{
    return std::any_of(candidates.begin(), candidates.end(), [&](const platform::Value& candidate) {
        return candidate.isNumber() && static_cast<float>(candidate.toDouble()) == static_cast<float>(value);
    });
}

/// An entry's date on one side: its stamp, 0 for an entry stored before entries were dated,
/// none when that side knows nothing of it.
std::optional<double> entryDate(const platform::ValueDictionary& songs, const platform::ValueDictionary& dates,
                                const std::string& songKey)
{
    // A stamp that is not a finite number is ignored, since NaN would make every later comparison
    // of dates false. Such an entry is then treated as undated.
    if (const auto date = dates.find(songKey); date != dates.end() && date->second.isNumber() &&
                                               std::isfinite(date->second.toDouble()))
        return date->second.toDouble();
    // With 0, an undated entry loses to a side dated later than 0 but still beats a side that has
    // no record of the song.
    return songs.count(songKey) ? std::optional<double>(0.0) : std::nullopt;
}

// The result refers into the given dictionary or to a shared empty one, so the dictionary must
// outlive it. A missing key and a value of another type both read as empty, which spares callers a
// check.
const platform::ValueDictionary& dictionaryAt(const platform::ValueDictionary& list, std::string_view key)
{
    static const platform::ValueDictionary empty;
    const auto found = list.find(std::string(key));
    return found != list.end() && found->second.isDictionary() ? found->second.asDictionary() : empty;
}

/// Every song key either side of a merge knows: its entries' and its dates'.
std::vector<std::string> songKeysOf(const platform::ValueDictionary& songs, const platform::ValueDictionary& dates)
{
    // A key with both an entry and a date appears twice. The merges tolerate this, as handling a
    // key a second time gives the same result. Keys with only a date matter because they stand for
    // removed entries.
    std::vector<std::string> keys;
    for (const auto& [key, entry] : songs)
        keys.push_back(key);
    for (const auto& [key, date] : dates)
        keys.push_back(key);
    return keys;
}

}  // namespace

DJUserDataLibrary& DJUserDataLibrary::sharedUserDataLibrary()
{
    // Held by pointer so that no destructor runs at exit, and code that runs during shutdown can
    // still use the store.
    static DJUserDataLibrary* shared = new DJUserDataLibrary();  // never released
    return *shared;
}

std::string DJUserDataLibrary::libraryLocation() const
{
    return platform::ApplicationContainer::dataFolder() + "/" + std::string(kFileName);
}

// A subset of the table: the out points and the manual tempo, downbeat and grid start are not in
// it, so they are stored only when a caller names them to saveKeyPathsOfTurntable.
const std::vector<std::string>& DJUserDataLibrary::allSavedKeyPaths()
{
    static const std::vector<std::string> keyPaths = {"song.cuePoints", "song.songStart", "song.songEnd",
                                                      "effects.lowEQ.currentValue", "effects.midEQ.currentValue",
                                                      "effects.highEQ.currentValue"};
    return keyPaths;
}

const std::vector<std::string>& DJUserDataLibrary::appliedKeyPaths()
{
    // Built from the table once, so a key path added there is applied to decks without a second
    // list to maintain.
    static const std::vector<std::string> keyPaths = [] {
        std::vector<std::string> all;
        for (const SavedKeyPath& saved : kSavedKeyPaths)
            all.emplace_back(saved.keyPath);
        return all;
    }();
    return keyPaths;
}

std::string DJUserDataLibrary::persistentIDOfTurntable(Turntable& deck)
{
    const platform::Ref<QBTrack> track = deck.songTrack();
    if (!track)
        return {};
    // The title ID wins when there is one; changing this order would make songs with both IDs look
    // for their settings under another key.
    if (std::string titleID = track->titleID(); !titleID.empty())
        return titleID;
    const platform::Value persistentID = track->persistentID();
    return persistentID.isNoneOrNull() ? std::string() : persistentID.toString();
}

// The answer decides what saveKeyPathsOfTurntable leaves out and what an absent value means in
// isSavedValueIdenticalToValue, so a changed rule also changes how existing entries are read. For
// cue points, [0, 0] is a default and [0, 12.5] is not.
bool DJUserDataLibrary::isValueDefaultForKeyPathOfTurntable(const platform::Value& value, const std::string& keyPath,
                                                            Turntable& deck)
{
    // The rule is the first of these words the key path holds, in this order.
    const platform::Ref<Song> song = deck.song();
    const platform::Ref<QBTrack> track = deck.songTrack();
    const auto trackTime = [&](const char* key) { return track ? track->objectForKey(key) : platform::Value(); };
    if (keyPath.find("cuePoints") != std::string::npos || keyPath.find("outPoints") != std::string::npos)
        return !anyAboveZero(value);
    if (keyPath.find("EQ") != std::string::npos)
        return value.toDouble() == 0.0;
    // Start and end have three possible defaults: the fixed one, the time the track itself carries
    // and the one found automatically. Matching one of them is enough.
    if (keyPath.find("songStart") != std::string::npos)
        return equalsAny(value.toDouble(), {Song::defaultSongStart(), trackTime("Start Time"), song->songStartAuto()});
    if (keyPath.find("songEnd") != std::string::npos)
        return equalsAny(value.toDouble(), {song->defaultSongEnd(), trackTime("Stop Time"), song->songEndAuto()});
    // Written as a negation so that NaN counts as no manual tempo, along with zero and negative
    // numbers.
    if (keyPath.find("manualBpm") != std::string::npos)
        return !(value.toDouble() > 0.0);
    if (keyPath.find("manualFirstDownBeatIndex") != std::string::npos)
        return value.toInt() == -1;
    // Only negative values mean unset; a grid starting at 0 is a real setting and is stored.
    if (keyPath.find("manualGridStartPoint") != std::string::npos)
        return value.toDouble() < 0.0;
    // A key path without a rule counts as default, so its value is never written to an entry.
    return true;
}

// Works on a copy of the entry and hands it back once, after the loop, and only if something
// differs, because a write also renews the entry's date and would make it win over another
// machine's. Example: with -6 stored for the low EQ and 0 on the deck, the key path is erased;
// with nothing stored and 0 on the deck, nothing happens.
void DJUserDataLibrary::saveKeyPathsOfTurntable(const std::vector<std::string>& keyPaths, Turntable& deck)
{
    const std::string songKey = persistentIDOfTurntable(deck);
    if (songKey.empty())
        return;
    platform::ValueDictionary entry = createdIfNotExistingLibraryEntryForSongWithID(songKey).asDictionary();
    bool changed = false;
    for (const std::string& keyPath : keyPaths) {
        const platform::Value value = deck.valueForKeyPath(platform::KeyPath(keyPath));
        // The deck has no value here, which is not the same as a default: what is stored stays.
        if (value.isNone())
            continue;
        const auto stored = entry.find(keyPath);
        const bool isDefault = isValueDefaultForKeyPathOfTurntable(value, keyPath, deck);
        // Without a stored value the default is what the entry stands for, so a default value is
        // no change.
        const bool unchanged = stored != entry.end() ? stored->second == value : isDefault;
        if (unchanged)
            continue;
        if (isDefault)
            entry.erase(keyPath);
        else
            entry[keyPath] = value;
        changed = true;
    }
    if (changed)
        setObjectForSongKey(entry, songKey);
}

void DJUserDataLibrary::saveAllKeyPathsOfTurntable(Turntable& deck)
{
    saveKeyPathsOfTurntable(allSavedKeyPaths(), deck);
}

platform::Value DJUserDataLibrary::settingsDictionaryForTurntable(Turntable& deck)
{
    const platform::Ref<QBTrack> track = deck.songTrack();
    return track ? objectForTrack(*track) : platform::Value();
}

void DJUserDataLibrary::applyAllSavedKeypathsToTurntable(Turntable& deck)
{
    applySavedKeyPathsToTurntable(appliedKeyPaths(), deck);
}

// Does nothing when the song has no entry, so the deck keeps the values it has.
void DJUserDataLibrary::applySavedKeyPathsToTurntable(const std::vector<std::string>& keyPaths, Turntable& deck)
{
    const platform::Value found = settingsDictionaryForTurntable(deck);
    if (!found.isDictionary())
        return;
    platform::ValueDictionary entry = found.asDictionary();
    if (const auto legacy = entry.find(kLegacyBpmKeyPath); legacy != entry.end()) {
        // try_emplace keeps a manual tempo that is already there: {song.bpm: 128} becomes
        // {song.manualBpm: 128}, but with manualBpm 126 beside it, 126 stays. The old key is
        // erased and the entry stored, so the conversion happens once per entry.
        entry.try_emplace("song.manualBpm", legacy->second);
        entry.erase(legacy);
        setObjectForSongKey(entry, persistentIDOfTurntable(deck));
    }
    for (const std::string& keyPath : keyPaths) {
        const auto value = entry.find(keyPath);
        const SavedKeyPath* saved = savedKeyPathNamed(keyPath);
        // A stored value reaches the deck only at a key path the store keeps, of its kind.
        if (value == entry.end() || !saved || !hasKind(value->second, saved->kind))
            continue;
        deck.setValueForKeyPath(value->second, platform::KeyPath(keyPath));
    }
}

// The same test by which saveKeyPathsOfTurntable decides that a value needs no write.
bool DJUserDataLibrary::isSavedValueIdenticalToValue(const platform::Value& value, const std::string& keyPath,
                                                     const std::string& songKey, Turntable& deck)
{
    const platform::Value entry = objectForSongKey(songKey);
    const platform::Value stored = entry[keyPath];
    return stored.isNone() ? isValueDefaultForKeyPathOfTurntable(value, keyPath, deck) : stored == value;
}

std::string DJUserDataLibrary::cloudFileLocation()
{
    const platform::Defaults& defaults = platform::Defaults::standard();
    const platform::Value folder = defaults.objectForKey(kCloudFolderSetting);
    const platform::Value enabled = defaults.objectForKey(kCloudEnabledSetting);
    // The mirror is on when its switch has never been set; only a stored value that reads as false
    // turns it off. A folder must be named in either case.
    if (!folder.isString() || folder.toString().empty() || (!enabled.isNone() && !enabled.toBool()))
        return {};
    return folder.toString() + "/" + std::string(kCloudFileName);
}

void DJUserDataLibrary::logCloudMirror()
{
    if (const std::string cloud = cloudFileLocation(); !cloud.empty())
        platform::log("The song settings are mirrored in %@", cloud);
    else
        platform::log("The song settings are not mirrored: no folder is set in %@", std::string(kCloudFolderSetting));
}

// Only takes from the mirror. The store's own newer entries wait for willSynchronize.
void DJUserDataLibrary::didLoadLibrary()
{
    if (const std::string cloud = cloudFileLocation(); !cloud.empty())
        takeNewerFromCloud(cloud);
}

// The order matters: taking first brings in changes from elsewhere, and the list it returns is the
// base for writing. An unreadable file gives no list, so it is not overwritten.
void DJUserDataLibrary::willSynchronize()
{
    const std::string cloud = cloudFileLocation();
    if (cloud.empty())
        return;
    if (std::optional<platform::ValueDictionary> list = takeNewerFromCloud(cloud))
        writeNewerToCloud(cloud, std::move(*list));
}

void DJUserDataLibrary::didChangeSongKey(const std::string& songKey)
{
    // Entries copied from the mirror keep the date they had there. Stamping them now would make
    // them look newer than their source, and machines would keep passing the same entry back and
    // forth.
    if (m_takingFromCloud)
        return;
    platform::ValueDictionary stamped = entryDates();
    stamped[songKey] = platform::Date::now().timeIntervalSinceReferenceDate();
    setRootValue(std::string(kEntryDatesKey), stamped);
}

platform::ValueDictionary DJUserDataLibrary::entryDates()
{
    const platform::Value dates = rootValue(std::string(kEntryDatesKey));
    return dates.isDictionary() ? dates.asDictionary() : platform::ValueDictionary();
}

std::optional<platform::ValueDictionary> DJUserDataLibrary::takeNewerFromCloud(const std::string& cloudPath)
{
    // An empty list rather than none, so that willSynchronize goes on and creates the file.
    if (!platform::FileManager::exists(cloudPath))
        return platform::ValueDictionary();  // written for the first time at the next save
    auto read = platform::PropertyList::readFile(cloudPath);
    if (!read || !read->isDictionary()) {
        platform::log("Error parsing the cloud data as a mutable dictionary info:%@",
                      read ? std::string("the cloud file is not a dictionary") : read.error().description());
        return std::nullopt;
    }
    const platform::ValueDictionary& cloud = read->asDictionary();
    const platform::ValueDictionary& cloudSongs = dictionaryAt(cloud, kSongEntriesKey);
    const platform::ValueDictionary& cloudDates = dictionaryAt(cloud, kEntryDatesKey);
    // A copy, because the loop changes the store while it still compares against the state before
    // the merge.
    const platform::ValueDictionary localSongs = allSongsSettingsDictionary();
    platform::ValueDictionary localDates = entryDates();
    bool datesChanged = false;
    // Keeps didChangeSongKey from stamping while entries are set and removed below; it must be
    // cleared again before ordinary edits, or they would go undated.
    m_takingFromCloud = true;
    for (const std::string& key : songKeysOf(cloudSongs, cloudDates)) {
        // Another machine's file is outside input: only entries of the store's own shape count.
        if (const auto entry = cloudSongs.find(key); entry != cloudSongs.end() && !entry->second.isDictionary())
            continue;
        const std::optional<double> cloudDate = entryDate(cloudSongs, cloudDates, key);
        const std::optional<double> localDate = entryDate(localSongs, localDates, key);
        const auto cloudEntry = cloudSongs.find(key);
        const auto localEntry = localSongs.find(key);
        // Also true when neither side has an entry, so a removal known to both causes no further
        // work.
        const bool same = cloudEntry != cloudSongs.end() ? localEntry != localSongs.end() && localEntry->second == cloudEntry->second
                                                         : localEntry == localSongs.end();
        // On a tie the cloud's entry is taken, and the store's is written back on a tie too.
        if (!cloudDate || (localDate && *cloudDate < *localDate) || same)
            continue;
        if (cloudEntry != cloudSongs.end())
            setObjectForSongKey(cloudEntry->second, key);
        else
            removeObjectForSongKey(key);
        localDates[key] = *cloudDate;
        datesChanged = true;
    }
    m_takingFromCloud = false;
    // The dates are put back in one step after the loop, and not at all when nothing was taken.
    if (datesChanged)
        setRootValue(std::string(kEntryDatesKey), localDates);
    return cloud;
}

// Receives the list just read by value and replaces only its two song dictionaries, so other keys
// in the file survive the rewrite.
void DJUserDataLibrary::writeNewerToCloud(const std::string& cloudPath, platform::ValueDictionary cloud)
{
    platform::ValueDictionary cloudSongs = dictionaryAt(cloud, kSongEntriesKey);
    platform::ValueDictionary cloudDates = dictionaryAt(cloud, kEntryDatesKey);
    const platform::ValueDictionary& localSongs = allSongsSettingsDictionary();
    const platform::ValueDictionary localDates = entryDates();
    for (const std::string& key : songKeysOf(localSongs, localDates)) {
        const std::optional<double> localDate = entryDate(localSongs, localDates, key);
        // A cloud entry of another shape was never taken; its date alone decides whether the
        // store's entry replaces it, as for any other.
        const std::optional<double> cloudDate = entryDate(cloudSongs, cloudDates, key);
        if (!localDate || (cloudDate && *localDate < *cloudDate))
            continue;
        if (const auto entry = localSongs.find(key); entry != localSongs.end())
            cloudSongs[key] = entry->second;
        else
            cloudSongs.erase(key);
        cloudDates[key] = *localDate;
    }
    cloud[std::string(kSongEntriesKey)] = std::move(cloudSongs);
    cloud[std::string(kEntryDatesKey)] = std::move(cloudDates);
    auto bytes = platform::PropertyList::write(cloud, platform::PropertyList::Format::binary);
    if (!bytes) {
        platform::log("Error parsing the mutable dictionary as nsdata info:%@", bytes.error().description());
        return;
    }
    // A failure is only logged. The store is not touched here, so the next willSynchronize works
    // out the same merge again.
    if (auto written = platform::FileManager::writeAtomically(*bytes, cloudPath); !written) {
        platform::log("Warning: data was not succesfully written to iCloud");
        platform::log("Error: %@", written.error().description());
    }
}
