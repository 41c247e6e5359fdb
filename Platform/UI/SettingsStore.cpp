/*
 * Guards writes to the defaults: a value gets through only if it is of the same broad kind as the
 * one its key already holds. setValueForSpecifier applies the entry's own limits first, then hands
 * on to setObjectForKey, which checks the kind, converts numbers, stores and posts the
 * notification. The value held under the key decides what is accepted, so factory values must be
 * in place before the first write.
 */
#include "Platform/UI/SettingsStore.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

enum class SettingKind { boolean, number, text, other };

SettingKind settingKindOf(const Value& value)
{
    // Booleans are tested before numbers, so a switch value never lands in the number kind even if
    // isNumber() holds for it.
    if (value.kind() == ValueKind::boolean) return SettingKind::boolean;
    if (value.isNumber()) return SettingKind::number;
    if (value.isString()) return SettingKind::text;
    return SettingKind::other;
}

}  // namespace

const ClassInfo& SettingsStore::staticClassInfo()
{
    static const auto info = ClassInfo::describe<SettingsStore>("SettingsStore", Object::staticClassInfo());
    return info;
}

SettingsStore& SettingsStore::standard()
{
    static const Ref<SettingsStore> store = make<SettingsStore>(Defaults::standard());
    return *store;
}

bool SettingsStore::setObjectForKey(const Value& value, std::string_view key)
{
    const Value current = _defaults->objectForKey(key);
    if (current.isNoneOrNull()) {
        log("Warning: \"%@\" is no registered setting; the value is not stored", std::string(key));
        return false;
    }
    const SettingKind kind = settingKindOf(current);
    if (kind == SettingKind::other || settingKindOf(value) != kind) {
        log("Warning: the setting \"%@\" takes a %@, not a %@; the value is not stored", std::string(key),
            std::string(valueKindName(current.kind())), std::string(valueKindName(value.kind())));
        return false;
    }
    Value stored = value;
    if (kind == SettingKind::number) {
        if (!std::isfinite(value.toDouble())) {
            log("Warning: the setting \"%@\" takes a finite number; the value is not stored", std::string(key));
            return false;
        }
        // The number takes the form of the current value: 2.6 stays fractional for a
        // floating-point setting but becomes 3 for a whole one.
        if (current.isFloatingPoint()) stored = current.kind() == ValueKind::float32 ? Value(value.toFloat()) : Value(value.toDouble());
        else stored = Value(static_cast<std::int64_t>(std::llround(value.toDouble())));
    }
    _defaults->setObjectForKey(stored, key);
    // Posted after the write, so an observer that reads the key back gets the new value; storing
    // an equal value is announced too.
    NotificationCenter::defaultCenter().post(kSettingChangedNotification, this, {{std::string(kKeyInfo), Value(std::string(key))}});
    return true;
}

bool SettingsStore::setValueForSpecifier(const Value& value, const SettingsSpecifier& entry)
{
    if (!entry.isSetting() || entry.key().empty()) {
        log("Warning: the settings entry \"%@\" stands for no setting", entry.title());
        return false;
    }
    if (entry.kind() == SettingsSpecifier::Kind::slider && value.isNumber() && value.kind() != ValueKind::boolean) {
        // std::clamp needs low <= high, so bounds given in reverse are put in order here.
        const double low = std::min(entry.minimumValue(), entry.maximumValue());
        const double high = std::max(entry.minimumValue(), entry.maximumValue());
        const double number = value.toDouble();
        // Clamping would turn infinity into a bound and store it; passed on unclamped, it is
        // refused by setObjectForKey.
        if (!std::isfinite(number)) return setObjectForKey(value, entry.key());
        return setObjectForKey(Value(std::clamp(number, low, high)), entry.key());
    }
    if (entry.kind() == SettingsSpecifier::Kind::multiValue) {
        const auto& choices = entry.values();
        const bool known = std::any_of(choices.begin(), choices.end(), [&](const Value& choice) {
            // settingValuesEqual takes Booleans as numbers; the kind test keeps true from matching
            // a choice of 1.
            return settingKindOf(choice) == settingKindOf(value) && settingValuesEqual(choice, value);
        });
        if (!known) {
            log("Warning: \"%@\" is none of the choices of the setting \"%@\"; the value is not stored", value.toString(),
                entry.key());
            return false;
        }
    }
    return setObjectForKey(value, entry.key());
}

}  // namespace platform
