/*
 * Puts factory values into the standard settings when the scope opens and removes the keys when it
 * closes. keysOfSettingsPages collects the keys from the settings bundle for tests that want all
 * of them.
 */
#include "Support/FactorySettingsScope.h"

#include "Classes/model/DJTDefaults.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/UI/SettingsReader.h"

namespace qbtest {

FactorySettingsScope::FactorySettingsScope(std::vector<std::string> keys) : _keys(std::move(keys))
{
    const platform::ValueDictionary factory = DJTDefaults::factoryValues(DJTDefaults::builtInSamplerPresetPath());
    // A key without a factory value is left as it stands here, yet the destructor removes it too.
    for (const std::string& key : _keys)
        if (const auto found = factory.find(key); found != factory.end()) platform::Defaults::standard().setObjectForKey(found->second, key);
}

FactorySettingsScope::~FactorySettingsScope()
{
    for (const std::string& key : _keys) platform::Defaults::standard().removeObjectForKey(key);
}

std::vector<std::string> FactorySettingsScope::keysOfSettingsPages()
{
    std::vector<std::string> keys;
    // A page is opened by its bare name: a path ending in Audio.plist is read as Audio.
    for (const std::string& path : platform::Bundle(platform::SettingsReader::defaultBundlePath()).pathsForResources("plist")) {
        const auto page = platform::make<platform::SettingsReader>(
            platform::paths::deletingExtension(platform::paths::lastComponent(path)));
        // Entries that hold no setting are passed over, since they have no value to store.
        for (const auto& entry : page->allSpecifiers())
            if (entry->isSetting()) keys.push_back(entry->key());
    }
    return keys;
}

}  // namespace qbtest
