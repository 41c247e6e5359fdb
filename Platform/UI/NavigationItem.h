#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/View.h"
#include "Platform/UI/BarButtonItem.h"

#include <string>
#include <vector>

namespace platform {


/// What a screen shows in the navigation bar while it is on top: a title or a title view, and
/// the bar buttons at the left and the right. Main thread.
class PLATFORM_API NavigationItem : public Object {
    QB_OBJECT(NavigationItem)
public:
    using Items = std::vector<Ref<BarButtonItem>>;

    const std::string& title() const noexcept { return _title; }
    void setTitle(std::string title) { _title = std::move(title); }
    const Ref<View>& titleView() const noexcept { return _titleView; }
    void setTitleView(Ref<View> view) { _titleView = std::move(view); }
    /// Whether the left items stand beside the back button of a screen deeper than the root
    /// (they replace it otherwise); no at first.
    bool leftItemsSupplementBackButton() const noexcept { return _leftItemsSupplementBackButton; }
    void setLeftItemsSupplementBackButton(bool supplement) { _leftItemsSupplementBackButton = supplement; }
    const Items& leftBarButtonItems() const noexcept { return _left; }
    void setLeftBarButtonItems(Items items) { _left = std::move(items); }
    const Items& rightBarButtonItems() const noexcept { return _right; }
    void setRightBarButtonItems(Items items) { _right = std::move(items); }
    /// The first right item, null without one.
    Ref<BarButtonItem> rightBarButtonItem() const { return _right.empty() ? nullptr : _right.front(); }
    void setRightBarButtonItem(Ref<BarButtonItem> item) { _right = item ? Items{std::move(item)} : Items{}; }
    Ref<BarButtonItem> leftBarButtonItem() const { return _left.empty() ? nullptr : _left.front(); }
    void setLeftBarButtonItem(Ref<BarButtonItem> item) { _left = item ? Items{std::move(item)} : Items{}; }

private:
    std::string _title;
    Ref<View> _titleView;
    Items _left;
    Items _right;
    bool _leftItemsSupplementBackButton = false;
};

}  // namespace platform
