/*
 * Checks that an edit to one song's settings survives whatever bytes the store's files hold. Each
 * fuzz body writes its input as the local file or as the mirror's file, then lets one store load,
 * edit and save, and a second store read the edit back. The bodies share the data folder and the
 * cloud folder setting, so each puts both into a known state before it makes a store. A returned
 * text names the fault; an empty one means that the input passed.
 */
#include "Fuzz/Targets/UserStoreTargets.h"

#include "Classes/decks/DJUserDataLibrary.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace qbfuzz {

using platform::PropertyList;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// The seeds use this key too, so mutated files often hold an entry for the very song that is
// edited.
const std::string kSongKey = "fuzzed song\tmutator\t212";
// Differs from the seeds' 128.0, so a stored value that survives in place of the edit is noticed.
const Value kEdit(ValueDictionary{{"song.manualBpm", Value(123.5)}});

std::string dataFolder() { return platform::ApplicationContainer::dataFolder(); }
std::string localPath() { return dataFolder() + "/" + std::string(DJUserDataLibrary::kFileName); }
std::string cloudFolder() { return dataFolder() + "/fuzzed-cloud"; }
std::string cloudPath() { return cloudFolder() + "/" + std::string(DJUserDataLibrary::kCloudFileName); }

// False when the file could not be written; the callers then pass the input, as nothing was
// tested.
bool write(std::span<const std::uint8_t> input, const std::string& path)
{
    (void)platform::FileManager::createFolder(std::filesystem::path(path).parent_path().string());
    return static_cast<bool>(platform::FileManager::writeAtomically(platform::Data(input.data(), input.size()), path));
}

// Whatever the store's file holds, an edit is saved, and a fresh store finds it.
/// Whether the mirror's file dates the fuzzed song later than an edit made now, so that its
/// entry rightly wins over the edit.
bool cloudDatesTheSongLater(std::span<const std::uint8_t> input)
{
    const auto list = PropertyList::read(platform::Data(input.data(), input.size()));
    if (!list || !list->isDictionary())
        return false;
    const auto dates = list->asDictionary().find(std::string(DJUserDataLibrary::kEntryDatesKey));
    if (dates == list->asDictionary().end() || !dates->second.isDictionary())
        return false;
    const Value date = dates->second[kSongKey];
    // The second of slack covers the time since the edit. With an edit at 1000.0, a mirror date of
    // 1000.2 and this check at 1000.5, the date is later than the edit but earlier than now;
    // 1000.2 >= 999.5 still counts it as later. An infinite date does not count.
    return date.isNumber() && std::isfinite(date.toDouble()) &&
           date.toDouble() >= platform::Date::now().timeIntervalSinceReferenceDate() - 1.0;
}

std::string editAndReread()
{
    {
        // The inner scope destroys this store before the next one is made, so the second has to
        // find the edit in what was saved. The two reads before the edit run the lookups over the
        // fuzzed content first.
        DJUserDataLibrary store;
        (void)store.allSongsSettingsDictionary();
        (void)store.objectForSongKey(kSongKey);
        store.setObjectForSongKey(kEdit, kSongKey);
        if (!store.synchronize())
            return "an edit is not saved";
    }
    DJUserDataLibrary reread;
    if (reread.objectForSongKey(kSongKey) != kEdit)
        return "a fresh store does not find the edit";
    return {};
}

std::string readLocalStore(std::span<const std::uint8_t> input)
{
    const platform::LogCapture quiet;
    // Without the mirror's folder set, the input in the local file is the only fuzzed content in
    // play.
    platform::Defaults::standard().removeObjectForKey(DJUserDataLibrary::kCloudFolderSetting);
    (void)platform::FileManager::remove(localPath());
    if (!write(input, localPath()))
        return {};
    return editAndReread();
}

// The mirror's file from another machine: the store loads and saves beside it whatever it
// holds, a newer edit here wins, and the file is either left as it was (unreadable) or holds
// the edit afterwards.
std::string readCloudFile(std::span<const std::uint8_t> input)
{
    // The local file is removed below because an earlier input may have left the edit in it, which
    // would then be found without the mirror playing a part.
    const platform::LogCapture quiet;
    (void)platform::FileManager::remove(localPath());
    (void)platform::FileManager::createFolder(cloudFolder());
    if (!write(input, cloudPath()))
        return {};
    // Set only once the input is in place, so the first store made finds the mirror's file there.
    platform::Defaults::standard().setObjectForKey(Value(cloudFolder()), DJUserDataLibrary::kCloudFolderSetting);
    std::string fault = editAndReread();
    if (cloudDatesTheSongLater(input))
        fault.clear();  // the other machine's later entry wins; loading and saving must only hold
    const auto cloud = PropertyList::readFile(cloudPath());
    // The date is judged from the input and not from the file just read, since saving may have
    // rewritten that file.
    if (fault.empty() && !cloudDatesTheSongLater(input) && cloud && cloud->isDictionary()) {
        // A file without the entries key yields an empty Value, which the dictionary test below
        // lets pass.
        const Value songs = cloud->asDictionary().count(std::string(DJUserDataLibrary::kSongEntriesKey))
                                ? cloud->asDictionary().at(std::string(DJUserDataLibrary::kSongEntriesKey))
                                : Value();
        if (songs.isDictionary() && songs[kSongKey] != kEdit)
            fault = "the cloud file was rewritten without the newer edit";
    }
    // Cleared so that the setting does not carry over to whatever runs next in this process.
    platform::Defaults::standard().removeObjectForKey(DJUserDataLibrary::kCloudFolderSetting);
    return fault;
}

// Each list gives up to two seeds, one binary and one XML; a format that fails to write is left
// out.
std::vector<Bytes> seedsOf(const std::vector<ValueDictionary>& lists)
{
    std::vector<Bytes> seeds;
    for (const ValueDictionary& list : lists)
        for (const auto format : {PropertyList::Format::binary, PropertyList::Format::xml})
            if (const auto data = PropertyList::write(Value(list), format)) seeds.push_back(data->vector());
    return seeds;
}

std::vector<Bytes> storeSeeds()
{
    // Besides two ordinary entries, one is no dictionary at all. The first list below also dates a
    // song that has no entry, and the second has no dates, so loading meets each of these
    // mismatches from the start.
    const ValueDictionary entries{
        {kSongKey, ValueDictionary{{"song.cuePoints", Value(ValueArray{1.5, 0.0, 8.25})}, {"song.manualBpm", 128.0}}},
        {"other\tartist\t90", ValueDictionary{{"song.bpm", 90.0}}},
        {"odd", Value("not a dictionary")},
    };
    return seedsOf({
        {{std::string(DJUserDataLibrary::kSongEntriesKey), entries},
         {std::string(DJUserDataLibrary::kEntryDatesKey), ValueDictionary{{kSongKey, 10.0}, {"gone", 20.0}}}},
        {{std::string(DJUserDataLibrary::kSongEntriesKey), entries}},
    });
}

}  // namespace

std::vector<FuzzTarget> userStoreTargets()
{
    return {
        {"user-store", storeSeeds, readLocalStore},
        {"cloud-preset-library", storeSeeds, readCloudFile},
    };
}

}  // namespace qbfuzz
