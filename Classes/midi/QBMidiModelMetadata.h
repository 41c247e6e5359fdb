#pragma once
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

/// What the program knows of a control-model key path beyond its node: the kind of control
/// that suits it ("type"), the shared model's key path of its on/off state ("modelState") and
/// of the value it moves ("modelValue"), and whether either runs opposite to the control.
/// Entries live in the bundle's "MidiModelMetadata.plist" under the path's anonymous form
/// ("turntable.playPause"); the deck is put back into the key paths an entry gives. The file
/// is read once. Main thread.
class QBMidiModelMetadata {
public:
    /// The metadata of `keyPath`, or none when the file has no entry for it (a missing file
    /// logs "Warning: MidiModelMetadata.plist missing" on each call).
    static std::optional<QBMidiModelMetadata> metadataForMidiModelKeyPath(const std::string& keyPath);
    /// Every entry by anonymous key path, as read from the file.
    static const platform::ValueDictionary& allMetadata();

    QBMidiModelMetadata(platform::ValueDictionary metadata, std::optional<std::string> keyPathIdentifier)
        : m_metadata(std::move(metadata)), m_keyPathIdentifier(std::move(keyPathIdentifier)) {}

    const platform::ValueDictionary& metadata() const noexcept { return m_metadata; }
    const std::optional<std::string>& keyPathIdentifier() const noexcept { return m_keyPathIdentifier; }
    /// The control type the key expects ("button-toggle", "button-hold", "control", …).
    std::string controlType() const;
    /// The shared model's key paths for this key's deck; empty when the entry has none.
    std::string modelStateKeyPath() const;
    std::string modelValueKeyPath() const;
    std::string modelEnabledKeyPath() const;
    bool modelStateIsFlipped() const;
    bool modelValueIsFlipped() const;

private:
    std::string keyPathForEntry(std::string_view key) const;

    platform::ValueDictionary m_metadata;
    std::optional<std::string> m_keyPathIdentifier;
};
