#pragma once
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/SettingsSpecifier.h"

#include <string>
#include <string_view>

namespace platform {

/// What the settings screens write through: the settings store, with every write checked
/// against the setting's registered factory value. A key with no value at all is no setting
/// and is refused; a value of another kind than the factory value (a text for a switch, a
/// Boolean for a number) is refused; a number is stored in the factory value's kind (a whole
/// number stays whole); a slider's value is clamped into its range; a multi-value setting
/// takes only one of its choices. Each refusal logs one "Warning: " line. After a stored
/// change it posts `kSettingChangedNotification` with the store as sender and the key under
/// "key". Main thread.
class PLATFORM_API SettingsStore final : public Object {
    QB_OBJECT(SettingsStore)
public:
    static constexpr std::string_view kSettingChangedNotification = "SettingsStoreSettingChanged";
    static constexpr std::string_view kKeyInfo = "key";

    /// The store over the process's settings.
    static SettingsStore& standard();
    explicit SettingsStore(Defaults& defaults) : _defaults(&defaults) {}

    Defaults& defaults() const noexcept { return *_defaults; }
    Value objectForKey(std::string_view key) const { return _defaults->objectForKey(key); }
    /// Checks `value` against the factory value of `key` and stores it; false when refused.
    bool setObjectForKey(const Value& value, std::string_view key);
    /// The same with the entry's own rules (slider range, multi-value choices) first.
    bool setValueForSpecifier(const Value& value, const SettingsSpecifier& entry);

private:
    Defaults* _defaults;
};

}  // namespace platform
