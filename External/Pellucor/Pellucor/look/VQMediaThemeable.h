#pragma once
#include "Pellucor/look/VQMediaThemeStyling.h"
#include "Platform/Foundation/Key.h"
#include "Platform/Foundation/KeyPath.h"

#include <exception>

/// How a themeable view puts one entry of its style set on itself.
enum class VQMediaThemeNullRule {
    /// A null goes to the view itself under the whole key, so a dotted key path with null
    /// reaches the view's undefined-key handler and is ignored.
    wholeKey,
    /// A null becomes nil at the key path.
    nilAtPath,
    /// Values go on as they are.
    unchanged,
};

/// A platform view class that the library's current theme styles by name: once given a style
/// name, it applies that set of the current theme and again after every theme change; with no
/// name it follows no change, and what was applied stays. Keys that the view has no property
/// for are ignored silently. Main thread.
template <class Base, VQMediaThemeNullRule NullRule = VQMediaThemeNullRule::unchanged>
class VQMediaThemeable : public Base {
public:
    /// The name's key for class descriptions (made on first use: descriptions may be made
    /// while static objects are still being made).
    static const platform::Key& themeStyleNameKey()
    {
        static const platform::Key key{"themeStyleName"};
        return key;
    }

    using Base::Base;

    /// The style-set name, or none.
    platform::Value themeStyleName() const { return _styling.name(); }
    /// Takes `name` (nothing happens for the very text object held already); a name makes the
    /// view follow theme changes and apply its set at once, none stops that.
    void setThemeStyleName(const platform::Value& name)
    {
        if (_styling.setName(name)) applyThemeStyle();
    }
    /// Applies the current theme's set of the name now; nothing without a name or a set.
    virtual void applyThemeStyle()
    {
        const platform::Value set = currentStyleSet();
        if (set.isDictionary()) applyStyleSet(set.asDictionary());
    }

    void setValueForUndefinedKey(const platform::Value& value, const platform::Key& key) override
    {
        takeStyleValue(value, key);
    }

protected:
    /// The current theme's set of the view's name, or none.
    platform::Value currentStyleSet() const { return _styling.currentSet(); }
    /// Puts each entry on the view by key path, by the class's rule for nulls.
    virtual void applyStyleSet(const platform::ValueDictionary& set)
    {
        for (const auto& [path, value] : set) applyStyleEntry(path, value);
    }
    /// Puts each entry on as `applyStyleSet` does; one that cannot be set leaves the others.
    void applyStyleSetSkippingFailures(const platform::ValueDictionary& set)
    {
        for (const auto& [path, value] : set) {
            try {
                applyStyleEntry(path, value);
            } catch (const std::exception&) {
                // The next entry still applies.
            }
        }
    }
    void applyStyleEntry(const std::string& path, const platform::Value& value)
    {
        if (value.isNull() && NullRule == VQMediaThemeNullRule::wholeKey) {
            this->setValueForKey(platform::Value(), platform::Key(path));
        } else if (value.isNull() && NullRule == VQMediaThemeNullRule::nilAtPath) {
            this->setValueForKeyPath(platform::Value(), platform::KeyPath(path));
        } else {
            this->setValueForKeyPath(value, platform::KeyPath(path));
        }
    }
    /// A key that names no property of the view; ignored unless a subclass takes it.
    virtual void takeStyleValue(const platform::Value& value, const platform::Key& key) {}

private:
    VQMediaThemeStyling _styling{*this, [this] { applyThemeStyle(); }};
};
