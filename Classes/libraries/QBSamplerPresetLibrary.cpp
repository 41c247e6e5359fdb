/*
 * Hands out one shared library object, which makes its two preset collections when they are first
 * asked for. Making them reads no preset files, since each collection does that on its own first
 * request.
 */
#include "Classes/libraries/QBSamplerPresetLibrary.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PathUtilities.h"

namespace {
constexpr const char* kFolderName = "Sampler Presets";
}  // namespace

const platform::ClassInfo& QBSamplerPresetLibrary::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBSamplerPresetLibrary>("QBSamplerPresetLibrary", platform::Object::staticClassInfo());
    return info;
}

platform::Ref<QBSamplerPresetLibrary> QBSamplerPresetLibrary::sharedLibrary()
{
    static const platform::Ref<QBSamplerPresetLibrary> library = platform::make<QBSamplerPresetLibrary>();
    return library;
}

const std::vector<platform::Ref<QBSamplerPresetCollection>>& QBSamplerPresetLibrary::collections()
{
    // An empty list means not made yet. Both collections are added in the same pass, so callers
    // can rely on the built-in one at index 0 and the user's at index 1.
    if (m_collections.empty()) {
        m_collections.push_back(platform::make<QBSamplerPresetCollection>(
            platform::paths::join(platform::Bundle::main().resourcePath(), kFolderName), true));
        m_collections.push_back(platform::make<QBSamplerPresetCollection>(
            platform::paths::join(platform::ApplicationContainer::dataFolder(), kFolderName), false));
    }
    return m_collections;
}
