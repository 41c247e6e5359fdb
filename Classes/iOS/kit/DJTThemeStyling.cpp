/*
 * Ties one view to the current skin through its style name. setName() keeps a single theme-change
 * registration in step with the name, and its true result tells the caller to apply the style
 * itself, since setName() does not run the callback. Later skin changes arrive through
 * _onThemeChange instead.
 */
#include "Classes/iOS/kit/DJTThemeStyling.h"

#include "Classes/iOS/kit/DJTTheme.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <cstdlib>

DJTThemeStyling::DJTThemeStyling(platform::Object& owner, std::function<void()> onThemeChange)
    : _owner(owner), _onThemeChange(std::move(onThemeChange))
{
}

DJTThemeStyling::~DJTThemeStyling()
{
    // The registered lambda captures this, so it has to be gone before the object is.
    if (isStyled()) platform::NotificationCenter::defaultCenter().removeObserver(_owner, DJTThemeManagerThemeDidChangeNotification);
}

bool DJTThemeStyling::isSameObject(const platform::Value& a, const platform::Value& b)
{
    if (a.isNoneOrNull() || b.isNoneOrNull()) return a.isNoneOrNull() && b.isNoneOrNull();
    if (a.isString() && b.isString()) return &a.asString() == &b.asString();   // shared text: one object
    return a.isObject() && b.isObject() && a.asObject() == b.asObject();
}

bool DJTThemeStyling::setName(const platform::Value& name)
{
    if (isSameObject(name, _name)) return false;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Removed before the new name is stored, so a rename does not leave two registrations and a
    // cleared name leaves none.
    center.removeObserver(_owner, DJTThemeManagerThemeDidChangeNotification);
    _name = name.isNoneOrNull() ? platform::Value() : name;
    if (!isStyled()) return false;
    center.addObserver(
        _owner, [this](const platform::Notification&) { _onThemeChange(); }, DJTThemeManagerThemeDidChangeNotification);
    return true;
}

void DJTThemeStyling::applyTo(platform::Object& view) const
{
    if (!isStyled()) return;
    const platform::Ref<DJTTheme> theme = DJTThemeManager::sharedManager().theme();
    if (!theme) return;
    const platform::Value set = theme->valueForKey(platform::Key(_name.toString()));
    if (!set.isDictionary()) return;
    for (const auto& [path, value] : set.asDictionary()) view.setValueForKeyPath(value, platform::KeyPath(path));
}

bool DJTThemeStyling::forEachState(const platform::Value& value, const std::function<void(std::uint64_t, const platform::Value&)>& each)
{
    if (!value.isDictionary()) return false;
    // Dictionary keys are text, so "5" becomes state 5; text that does not start with a number
    // gives 0, the normal state.
    for (const auto& [state, entry] : value.asDictionary()) each(std::strtoull(state.c_str(), nullptr, 10), entry);
    return true;
}
