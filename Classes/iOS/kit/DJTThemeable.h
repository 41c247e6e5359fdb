#pragma once

#include "Classes/iOS/kit/DJTThemeStyling.h"
#include "Platform/Foundation/Notification.h"

/// A platform view class that the current skin styles by name: `DJTThemeableView`,
/// `DJTThemeableLabel`, `DJTThemeableButton`, `DJTThemeableImageView` and
/// `DJTThemeableSlider` are this over the view, label, button, image view and slider. Once
/// given a style name it applies that style set of the current skin, and again after every
/// skin change. A styled view ignores the keys of a set it has no property for (subclasses
/// take the per-state ones); an unstyled one treats them as any view does. Main thread.
template <class Base>
class DJTThemeable : public Base {
public:
    static inline const platform::Key kThemeStyleName{"themeStyleName"};
    /// The same key for class descriptions: they may be made while static objects are still
    /// being made (a subclass registered from another file), before kThemeStyleName is.
    static const platform::Key& themeStyleNameKey()
    {
        static const platform::Key key{"themeStyleName"};
        return key;
    }

    using Base::Base;

    /// The style-set name, or none.
    platform::Value themeStyleName() const { return _styling.name(); }
    /// Takes `name` (nothing happens when it is the very object held already); a name makes
    /// the view follow skin changes and apply the set at once, none stops that.
    void setThemeStyleName(const platform::Value& name)
    {
        if (_styling.setName(name)) applyThemeStyle();
    }
    void themeDidChange(const platform::Notification&) { applyThemeStyle(); }
    /// Applies the current skin's set of the view's style name.
    virtual void applyThemeStyle() { _styling.applyTo(*this); }

    void setValueForUndefinedKey(const platform::Value& value, const platform::Key& key) override
    {
        if (!_styling.isStyled()) {
            Base::setValueForUndefinedKey(value, key);
            return;
        }
        takeStyleValue(value, key);
    }

protected:
    /// A key of a style set that names no property of the view; ignored unless a subclass
    /// takes it.
    virtual void takeStyleValue(const platform::Value& value, const platform::Key& key) {}
    bool isStyled() const noexcept { return _styling.isStyled(); }

private:
    DJTThemeStyling _styling{*this, [this] { applyThemeStyle(); }};
};
