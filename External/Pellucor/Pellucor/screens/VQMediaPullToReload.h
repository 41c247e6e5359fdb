#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/UI/RefreshControl.h"

/// Pull to reload for a list of the library's screens (`Base` a themeable table or grid): the
/// refresh control is made on first use and shows only while pulling is allowed; the screen
/// adds its own action to it. A theme's style set reaches the control under "refreshControl"
/// (its "refreshControl.tintColor"). Main thread.
template <class Base>
class VQMediaPullToReload : public Base {
public:
    /// The key of the control in the class descriptions.
    static const platform::Key& refreshControlKey()
    {
        static const platform::Key key{"refreshControl"};
        return key;
    }
    /// The control of `list` (one of these) for the class descriptions' getter.
    static platform::Value refreshControlOf(platform::Object& list)
    {
        return platform::Value(static_cast<VQMediaPullToReload&>(list).refreshControl());
    }

    using Base::Base;

    const platform::Ref<platform::RefreshControl>& refreshControl()
    {
        if (!_refreshControl) _refreshControl = platform::make<platform::RefreshControl>();
        return _refreshControl;
    }
    bool allowsPullToReload() const noexcept { return _allowsPullToReload; }
    /// Puts the refresh control on the list (true) or takes it off (false); the same value
    /// again changes nothing.
    void setAllowsPullToReload(bool allows)
    {
        if (allows == _allowsPullToReload) return;
        _allowsPullToReload = allows;
        if (allows) {
            this->addSubview(refreshControl());
            this->setNeedsLayout();
        } else {
            refreshControl()->removeFromSuperview();
        }
    }

private:
    platform::Ref<platform::RefreshControl> _refreshControl;
    bool _allowsPullToReload = false;
};
