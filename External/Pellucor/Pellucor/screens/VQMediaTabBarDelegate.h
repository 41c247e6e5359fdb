#pragma once
#include "Platform/UI/TabBarItem.h"

class VQMediaTabBar;

/// Told when the user touched an item's button; the bar has made it its selected item already.
class VQMediaTabBarDelegate {
public:
    virtual ~VQMediaTabBarDelegate() = default;
    virtual void tabBarDidSelectItem(VQMediaTabBar& tabBar, const platform::Ref<platform::TabBarItem>& item) = 0;
};
