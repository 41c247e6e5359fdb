#pragma once
#include "Classes/libraries/QBSamplerPreset.h"

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>
#include <vector>

class Sampler;

/// The presets of one folder: the bundle's built-in ones (read-only) or the user's. The list
/// is read from the folder once (made, with its parents, when missing) and then changes only
/// by saving and deleting. A file is a preset when its extension is exactly "plist"; the list
/// is in the file browser's order of names. Owned by the preset library; main thread.
class QBSamplerPresetCollection final : public platform::Object {
    QB_OBJECT(QBSamplerPresetCollection)
public:
    static inline const platform::Key kPresets{"presets"};
    static inline const platform::Key kEnabledPresets{"enabledPresets"};

    QBSamplerPresetCollection(const std::string& path = {}, bool isBuiltIn = false);

    /// The folder, its links resolved.
    const std::string& path() const noexcept { return m_path; }
    bool isBuiltIn() const noexcept { return m_isBuiltIn; }
    /// The presets, read on first request. Observable.
    const std::vector<platform::Ref<QBSamplerPreset>>& presets();
    /// The presets offered to the user: all of them, in order.
    const std::vector<platform::Ref<QBSamplerPreset>>& enabledPresets() { return presets(); }
    /// Saves the current pads as a new user preset "Preset N.plist" (N from 1, the first
    /// number free); none for the built-in collection or when the file cannot be written.
    platform::Ref<QBSamplerPreset> addPresetWithCurrentConfiguration(const Sampler& sampler);
    /// Removes a listed user preset and its file; false for a built-in one, one not listed
    /// or a file that cannot be removed.
    bool deletePreset(const QBSamplerPreset& preset);

private:
    std::string m_path;
    bool m_isBuiltIn;
    std::optional<std::vector<platform::Ref<QBSamplerPreset>>> m_presets;
};
