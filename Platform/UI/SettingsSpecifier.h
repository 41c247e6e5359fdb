#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

/// One entry of a settings page: a dictionary of the page's "PreferenceSpecifiers" array,
/// with typed access to the fields the settings screens read. The kinds ("Type"):
/// "PSGroupSpecifier" starts a section (its "Title" and "FooterText"); "PSToggleSwitchSpecifier"
/// a switch, "PSSliderSpecifier" a slider ("MinimumValue", "MaximumValue"),
/// "PSMultiValueSpecifier" a choice among "Values" shown by their "Titles", each a setting
/// under "Key" with its factory value "DefaultValue"; "PSChildPaneSpecifier" opens the page
/// "File" or a screen of the class "ViewControllerClass"; "CustomViewSpecifier" is a row whose
/// cell and action the screen's delegate gives (buttons). Immutable; any thread.
class PLATFORM_API SettingsSpecifier final : public Object {
    QB_OBJECT(SettingsSpecifier)
public:
    enum class Kind { group, toggleSwitch, slider, multiValue, childPane, customView, unknown };

    static constexpr std::string_view kGroupType = "PSGroupSpecifier";
    static constexpr std::string_view kToggleSwitchType = "PSToggleSwitchSpecifier";
    static constexpr std::string_view kSliderType = "PSSliderSpecifier";
    static constexpr std::string_view kMultiValueType = "PSMultiValueSpecifier";
    static constexpr std::string_view kChildPaneType = "PSChildPaneSpecifier";
    static constexpr std::string_view kCustomViewType = "CustomViewSpecifier";

    explicit SettingsSpecifier(ValueDictionary fields);

    const ValueDictionary& fields() const noexcept { return _fields; }
    /// A field's value; none when the entry lacks it.
    Value field(std::string_view name) const;
    /// A field read as a Boolean; a missing field counts as false.
    bool flag(std::string_view name) const { return field(name).toBool(); }

    const std::string& type() const noexcept { return _type; }
    Kind kind() const noexcept { return _kind; }
    /// Whether the entry stands for a stored setting (switch, slider, multi-value).
    bool isSetting() const noexcept;
    const std::string& key() const noexcept { return _key; }
    const std::string& title() const noexcept { return _title; }
    Value defaultValue() const { return field("DefaultValue"); }
    /// The child page's name ("File"), empty when none.
    std::string file() const;
    /// The class a child pane opens ("ViewControllerClass"), empty when none.
    std::string viewControllerClass() const;
    /// The group's "FooterText" (a text, or a string id of the page's strings), if any.
    std::optional<std::string> footerText() const;
    /// The image shown beside the entry ("IconName"), empty when none.
    std::string cellImageName() const;
    float minimumValue() const { return field("MinimumValue").toFloat(); }
    float maximumValue() const { return field("MaximumValue").toFloat(); }
    const ValueArray& values() const noexcept { return _values; }
    const std::vector<std::string>& titles() const noexcept { return _titles; }
    /// The title of `value` among the multi-value's choices; empty when it is none of them.
    std::string titleForValue(const Value& value) const;

private:
    ValueDictionary _fields;
    std::string _type;
    Kind _kind = Kind::unknown;
    std::string _key;
    std::string _title;
    ValueArray _values;
    std::vector<std::string> _titles;
};

/// Whether two setting values are the same: numbers (Booleans included) by value, whatever
/// their width, everything else as values.
PLATFORM_API bool settingValuesEqual(const Value& a, const Value& b);

}  // namespace platform
