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
/// Main thread.
class DJUserDataLibrary final : public DJAbstractDataLibrary {
public:
    static constexpr std::string_view kFileName = "Preset Library.plist";
    static constexpr std::string_view kSongEntriesKey = "Song Entries";
    /// Read from older entries and turned into "song.manualBpm".
    static constexpr std::string_view kLegacyBpmKeyPath = "song.bpm";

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

protected:
    std::string libraryLocation() const override;
    std::optional<std::string> topLevelSongsKey() const override { return std::string(kSongEntriesKey); }
};
