/*
 * Keeps a view's style name and, while there is one, a theme-change observer registered under the
 * view itself. The name decides whether the observer exists; the observer calls back into the
 * view, which reads its set afresh from the theme current at that moment.
 */
#include "Pellucor/look/VQMediaThemeStyling.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <cstdlib>

VQMediaThemeStyling::VQMediaThemeStyling(platform::Object& owner, std::function<void()> onThemeChange)
    : _owner(owner), _onThemeChange(std::move(onThemeChange))
{
}

VQMediaThemeStyling::~VQMediaThemeStyling()
{
    // The observer's closure holds this object's address, so it has to go before the object does.
    if (isStyled()) platform::NotificationCenter::defaultCenter().removeObserver(_owner, VQPellucorThemeDidChangeNotification);
}

bool VQMediaThemeStyling::setName(const platform::Value& name)
{
    const bool same = (name.isNoneOrNull() && _name.isNoneOrNull()) ||
                      (name.isString() && _name.isString() && &name.asString() == &_name.asString());
    if (same) return false;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Removed before the new name is looked at, so changing from one name to another leaves one
    // observer and not two.
    center.removeObserver(_owner, VQPellucorThemeDidChangeNotification);
    _name = name.isNoneOrNull() ? platform::Value() : name;
    // Clearing the name also gives false: the view has no set to apply and keeps its present look.
    if (!isStyled()) return false;
    center.addObserver(_owner, [this](const platform::Notification&) { _onThemeChange(); }, VQPellucorThemeDidChangeNotification);
    return true;
}

platform::Value VQMediaThemeStyling::currentSet() const
{
    if (!isStyled()) return {};
    const platform::Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (!theme) return {};
    platform::Value set = theme->styleSetNamed(_name.toString());
    return set.isDictionary() ? set : platform::Value();
}

bool VQMediaThemeStyling::forEachState(const platform::Value& value, const std::function<void(std::uint64_t, const platform::Value&)>& each)
{
    if (!value.isDictionary()) return false;
    // The key "4" gives state 4; a text that does not start with a number gives state 0.
    for (const auto& [state, entry] : value.asDictionary()) each(std::strtoull(state.c_str(), nullptr, 10), entry);
    return true;
}
