/*
 * Keeps the in-memory list of a folder's preset files in step with the folder itself. The list
 * starts unset, and the first call to `presets` creates the folder, reads and sorts it, and fills
 * the list. Saving and deleting then touch the disk first and the list second, so a failed file
 * operation leaves the list as it was. Both changes are announced under `kPresets`, on which
 * `kEnabledPresets` is declared to depend.
 */
#include "Classes/libraries/QBSamplerPresetCollection.h"

#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBFinderLikeSorting.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"

#include <algorithm>

namespace {

// Falls back to the path as given when it cannot be resolved, so the result is usable either way.
std::string resolved(const std::string& path)
{
    const auto real = platform::FileManager::resolvingSymbolicLinks(path);
    return real ? *real : path;
}

platform::Value presetArrayValue(const std::vector<platform::Ref<QBSamplerPreset>>& presets)
{
    platform::ValueArray items;
    for (const auto& preset : presets) items.emplace_back(platform::Ref<platform::Object>(preset.get()));
    return platform::Value(std::move(items));
}

}  // namespace

const platform::ClassInfo& QBSamplerPresetCollection::staticClassInfo()
{
    using T = QBSamplerPresetCollection;
    static const auto info =
        platform::ClassInfo::describe<T>("QBSamplerPresetCollection", platform::Object::staticClassInfo())
            .property(kPresets, platform::ValueKind::array,
                      [](platform::Object& o) { return presetArrayValue(static_cast<T&>(o).presets()); })
            .property(kEnabledPresets, platform::ValueKind::array,
                      [](platform::Object& o) { return presetArrayValue(static_cast<T&>(o).enabledPresets()); })
            .dependsOn(kEnabledPresets, {"presets"});
    return info;
}

QBSamplerPresetCollection::QBSamplerPresetCollection(const std::string& path, bool isBuiltIn)
    : m_path(path.empty() ? path : resolved(path)), m_isBuiltIn(isBuiltIn)
{
}

const std::vector<platform::Ref<QBSamplerPreset>>& QBSamplerPresetCollection::presets()
{
    if (m_presets) return *m_presets;
    // The list is set before anything can fail, so after an error it stays empty and later calls
    // return it without trying the folder again.
    m_presets.emplace();
    if (const auto made = platform::FileManager::createFolder(m_path); !made) {
        platform::log("Error: %@", made.error().description());
        return *m_presets;
    }
    // Resolved again because the folder may not have existed when the constructor tried.
    m_path = resolved(m_path);
    auto names = platform::FileManager::contentsOfFolder(m_path);
    if (!names) {
        platform::log("Error: %@", names.error().description());
        return *m_presets;
    }
    std::sort(names->begin(), names->end(),
              [](const std::string& a, const std::string& b) { return QBFinderLikeSorting::finderLikeCompare(a, b) < 0; });
    for (const std::string& name : *names)
        if (platform::paths::extension(name) == "plist" && !platform::FileManager::isFolder(platform::paths::join(m_path, name)))
            m_presets->push_back(platform::make<QBSamplerPreset>(name, *this));
    return *m_presets;
}

platform::Ref<QBSamplerPreset> QBSamplerPresetCollection::addPresetWithCurrentConfiguration(const Sampler& sampler)
{
    if (m_isBuiltIn) return nullptr;
    // Reads the folder before the new file is written. This makes `m_presets` safe to dereference
    // below, and it keeps the new file from being listed twice, once by the read and once by the
    // `push_back`.
    presets();
    const std::string base =
        platform::paths::join(m_path, QBAppUtilities::fileNameFromString(QBAppUtilities::localizedStringForKey("Preset")) + ".plist");
    const auto free = QBAppUtilities::fileNameWithAppenededSuffixIfItAlreadyExistsAlwaysAdd(base, true);
    if (!free) {
        platform::log("Error: %@", free.error().description());
        return nullptr;
    }
    auto preset = platform::make<QBSamplerPreset>(platform::paths::lastComponent(*free), *this);
    if (!preset->takeCurrentConfiguration(sampler)) return nullptr;
    // The index is the size before the insertion: with three presets listed, the new one is
    // announced at 3.
    const platform::ChangeNotice notice(*this, kPresets, platform::ChangeKind::insertion, {m_presets->size()});
    m_presets->push_back(preset);
    return preset;
}

bool QBSamplerPresetCollection::deletePreset(const QBSamplerPreset& preset)
{
    if (m_isBuiltIn || !m_presets) return false;
    // Matches by address, so a different object for the same file does not count as listed.
    const auto found =
        std::find_if(m_presets->begin(), m_presets->end(), [&](const auto& listed) { return listed.get() == &preset; });
    if (found == m_presets->end()) return false;
    if (!QBAppUtilities::moveFileToTrash(preset.path())) return false;
    // The index must be taken before `erase`, which invalidates `found`.
    const platform::ChangeNotice notice(*this, kPresets, platform::ChangeKind::removal,
                                        {std::size_t(found - m_presets->begin())});
    // Drops the list's reference, so `preset` may be gone afterwards unless the caller holds one
    // too.
    m_presets->erase(found);
    return true;
}
