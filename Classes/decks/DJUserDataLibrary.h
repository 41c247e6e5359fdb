#pragma once
#include "Classes/tracks/DJAbstractDataLibrary.h"

#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/Value.h"

#include <string>
#include <vector>

class Turntable;

/// The settings a user makes for one song (cue and out points, start and end, manual tempo,
/// downbeat and grid start, the equaliser) in "Preset Library.plist" in the data folder, one
/// entry per song under "Song Entries", put back on any deck that loads the song again. Only
/// the key paths it saves are ever set on a deck, each checked for its type first.
///
/// The store is mirrored, entry by entry, as "Cloud Preset Library.plist" in the folder the
/// setting "DJCloudMirrorFolder" names — a folder another sync client keeps in step between the
/// user's machines (none: no mirror). Each entry's last change is dated under "Song Entry Dates"
/// (a removed entry keeps its date), and the newer side of an entry wins: the cloud file's
/// newer entries are taken when the store loads and before every write, and the store's newer
/// ones are written into it, atomically, before the store's own file. A cloud file that cannot
/// be read is logged and left alone. Main thread.
class DJUserDataLibrary final : public DJAbstractDataLibrary {
public:
    static constexpr std::string_view kFileName = "Preset Library.plist";
    static constexpr std::string_view kSongEntriesKey = "Song Entries";
    /// Read from older entries and turned into "song.manualBpm".
    static constexpr std::string_view kLegacyBpmKeyPath = "song.bpm";
    static constexpr std::string_view kCloudFileName = "Cloud Preset Library.plist";
    static constexpr std::string_view kEntryDatesKey = "Song Entry Dates";
    /// The setting naming the mirror's folder; empty by default (no mirror).
    static constexpr std::string_view kCloudFolderSetting = "DJCloudMirrorFolder";
    /// The setting that turns the mirror off even with a folder.
    static constexpr std::string_view kCloudEnabledSetting = "DJiCloudEnabled";

    /// The one store of the program, made on first use.
    static DJUserDataLibrary& sharedUserDataLibrary();
    /// A store of its own (tests); the file lies in the data folder of the moment.
    DJUserDataLibrary() = default;

    /// The key paths `saveAllKeyPathsOfTurntable` stores.
    static const std::vector<std::string>& allSavedKeyPaths();
    /// Every key path the store keeps, the ones set on a deck when a song loads.
    static const std::vector<std::string>& appliedKeyPaths();

    /// Stores the deck's values at `keyPaths` for its song; a value back at its default
    /// leaves the entry. Nothing for a song without an identity.
    void saveKeyPathsOfTurntable(const std::vector<std::string>& keyPaths, Turntable& deck);
    void saveAllKeyPathsOfTurntable(Turntable& deck);
    /// Puts every saved value of the deck's song back on the deck.
    void applyAllSavedKeypathsToTurntable(Turntable& deck);
    void applySavedKeyPathsToTurntable(const std::vector<std::string>& keyPaths, Turntable& deck);
    /// The entry of the deck's song, or none.
    platform::Value settingsDictionaryForTurntable(Turntable& deck);
    /// The song key saves use: the track's title ID, else its persistent ID; empty for none.
    static std::string persistentIDOfTurntable(Turntable& deck);
    /// Whether `value` at `keyPath` counts as the deck's default (and so is not stored).
    static bool isValueDefaultForKeyPathOfTurntable(const platform::Value& value, const std::string& keyPath, Turntable& deck);
    /// Whether the entry of `songKey` holds `value` at `keyPath`, or holds nothing there and
    /// `value` is the default.
    bool isSavedValueIdenticalToValue(const platform::Value& value, const std::string& keyPath, const std::string& songKey,
                                      Turntable& deck);

    /// The mirror's file, or empty when there is no mirror.
    static std::string cloudFileLocation();
    /// Says in one line where the mirror is, or that it is off (once, at launch).
    static void logCloudMirror();

protected:
    std::string libraryLocation() const override;
    std::optional<std::string> topLevelSongsKey() const override { return std::string(kSongEntriesKey); }
    void didLoadLibrary() override;
    void willSynchronize() override;
    void didChangeSongKey(const std::string& songKey) override;

private:
    /// The date of each entry's last change, by song key.
    platform::ValueDictionary entryDates();
    /// Takes the cloud file's entries that are newer than the store's; the cloud list, or none
    /// without a mirror or a readable cloud file (an unreadable one is logged).
    std::optional<platform::ValueDictionary> takeNewerFromCloud(const std::string& cloudPath);
    void writeNewerToCloud(const std::string& cloudPath, platform::ValueDictionary cloud);

    bool m_takingFromCloud = false;
};
