/*
 * Wraps one entry of a settings page. The constructor takes out the type, key, title and value
 * lists, while the other fields are looked up in the kept dictionary at each call. Text that is
 * missing or of another type reads as empty instead of failing.
 */
#include "Platform/UI/SettingsSpecifier.h"

#include <cmath>

namespace platform {

namespace {

SettingsSpecifier::Kind kindOf(std::string_view type)
{
    using Kind = SettingsSpecifier::Kind;
    if (type == SettingsSpecifier::kGroupType) return Kind::group;
    if (type == SettingsSpecifier::kToggleSwitchType) return Kind::toggleSwitch;
    if (type == SettingsSpecifier::kSliderType) return Kind::slider;
    if (type == SettingsSpecifier::kMultiValueType) return Kind::multiValue;
    if (type == SettingsSpecifier::kChildPaneType) return Kind::childPane;
    if (type == SettingsSpecifier::kCustomViewType) return Kind::customView;
    // A type that matches none of the names, such as a missing one, does not reject the entry; it
    // is kept as unknown.
    return Kind::unknown;
}

std::string textField(const ValueDictionary& fields, std::string_view name)
{
    const auto found = fields.find(std::string(name));
    // No conversion is made: a number stored under this name reads as empty, not as its digits.
    return found != fields.end() && found->second.isString() ? found->second.asString() : std::string();
}

}  // namespace

const ClassInfo& SettingsSpecifier::staticClassInfo()
{
    static const auto info = ClassInfo::describe<SettingsSpecifier>("SettingsSpecifier", Object::staticClassInfo());
    return info;
}

SettingsSpecifier::SettingsSpecifier(ValueDictionary fields) : _fields(std::move(fields))
{
    _type = textField(_fields, "Type");
    _kind = kindOf(_type);
    _key = textField(_fields, "Key");
    _title = textField(_fields, "Title");
    _values = field("Values").asArray();
    for (const Value& title : field("Titles").asArray()) _titles.push_back(title.toString());
}

Value SettingsSpecifier::field(std::string_view name) const
{
    const auto found = _fields.find(std::string(name));
    // A missing field gives a default Value, so callers test the type of the result and not
    // whether the field exists.
    return found == _fields.end() ? Value() : found->second;
}

bool SettingsSpecifier::isSetting() const noexcept
{
    return _kind == Kind::toggleSwitch || _kind == Kind::slider || _kind == Kind::multiValue;
}

std::string SettingsSpecifier::file() const
{
    return textField(_fields, "File");
}

std::string SettingsSpecifier::viewControllerClass() const
{
    return textField(_fields, "ViewControllerClass");
}

std::optional<std::string> SettingsSpecifier::footerText() const
{
    const Value text = field("FooterText");
    // Returning no value keeps a missing footer apart from an empty one, which textField() would
    // merge.
    if (!text.isString()) return std::nullopt;
    return text.asString();
}

std::string SettingsSpecifier::cellImageName() const
{
    return textField(_fields, "IconName");
}

std::string SettingsSpecifier::titleForValue(const Value& value) const
{
    // Values and titles pair up by position, and the first match wins. With three values and two
    // titles the third value has no title and yields an empty text.
    for (std::size_t i = 0; i < _values.size() && i < _titles.size(); ++i)
        if (settingValuesEqual(_values[i], value)) return _titles[i];
    return {};
}

bool settingValuesEqual(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber()) {
        // The tolerance is relative to the larger number: 0.1 held as a float is off by about
        // 1.5e-9, well within 1e-7, while 0.1 and 0.1001 differ. The plain x == y is needed for
        // equal infinities, whose difference is NaN.
        const double x = a.toDouble();
        const double y = b.toDouble();
        // A float of the factory table and the same number written out as a real.
        return x == y || std::abs(x - y) <= 1e-6 * std::max(std::abs(x), std::abs(y));
    }
    return a == b;
}

}  // namespace platform
