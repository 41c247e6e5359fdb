/*
 * Lets a theme give a button separate looks for its active and resting condition, although the
 * button itself knows only the plain states. takeStyleValue stores the values per style key and
 * state; showStateValues then picks the fitting one for each plain state and hands it to the base
 * class. setActive runs the same choice again for the stored keys, so the theme need not be
 * applied anew.
 */
#include "Pellucor/look/VQMediaItemSortButton.h"

#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"

const platform::ClassInfo& VQMediaItemSortButton::staticClassInfo()
{
    using B = VQMediaItemSortButton;
    static const auto info = platform::ClassInfo::describe<B>("VQMediaItemSortButton", VQMediaThemeableButton::staticClassInfo())
                                 .property("active", &B::isActive, &B::setActive)
                                 .property("titleFont", &B::titleFont, &B::setTitleFont);
    return info;
}

QB_REGISTER_CLASS(VQMediaItemSortButton);

void VQMediaItemSortButton::setActive(bool active)
{
    willChangeValueForKey(platform::Key("active"));
    _active = active;
    didChangeValueForKey(platform::Key("active"));
    // Runs after the flag is set, because showStateValues reads it. The names come from the map
    // itself, so the lookup there inserts nothing and this iteration stays valid.
    for (const auto& [name, values] : _stateValues) showStateValues(name);
    setNeedsLayout();
}

void VQMediaItemSortButton::takeStyleValue(const platform::Value& value, const platform::Key& key)
{
    std::map<std::uint64_t, platform::Value>& values = _stateValues[key.name()];
    // A new style value replaces the whole set; states that only the former one named must not
    // linger.
    values.clear();
    VQMediaThemeStyling::forEachState(value, [&values](std::uint64_t state, const platform::Value& entry) { values[state] = entry; });
    showStateValues(key.name());
}

void VQMediaItemSortButton::showStateValues(const std::string& name)
{
    const std::map<std::uint64_t, platform::Value>& values = _stateValues[name];
    for (const auto& [state, entry] : values) {
        // Strips the active bit to find the state to write: 0x10001 and 0x1 both lead to 0x1. If
        // both are present, that state is written twice with the same value.
        const std::uint64_t plain = state & ~kStateActive;
        const auto active = values.find(plain | kStateActive);
        const auto resting = values.find(plain);
        // With A stored for state 0 and B for 0x10000, an active button shows B and a resting one
        // A. Without B it shows A in both cases; without A the resting button gets null.
        const platform::Value& shown = _active && active != values.end() ? active->second
                                       : resting != values.end()           ? resting->second
                                                                           : platform::Value::null();
        setStateValue(name, plain, shown);
    }
}

platform::Ref<platform::Font> VQMediaItemSortButton::titleFont() const
{
    return titleLabel()->font();
}

void VQMediaItemSortButton::setTitleFont(platform::Ref<platform::Font> font)
{
    titleLabel()->setFont(std::move(font));
    setNeedsDisplay();
}

void VQMediaItemSortButton::layoutSubviews()
{
    // The base layout has to come first, since the frames it sets are the ones rearranged below.
    VQMediaThemeableButton::layoutSubviews();
    const platform::Ref<platform::ImageView> image = imageView();
    if (!image || !image->image()) return;
    const platform::Rect picture = image->frame();
    const platform::Rect title = titleLabel()->frame();
    // The title takes the picture's left edge and the picture moves behind it. With the picture at
    // x 10 and a title 40 wide, the title goes to 10 and the picture to 53.
    image->setFrame({picture.x + title.width + 3, picture.y, picture.width, picture.height});
    titleLabel()->setFrame({picture.x, title.y, title.width, title.height});
}
