#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"

#include <vector>

namespace platform {

/// A view that shows a row of titled items, as a tab bar shows its tabs (`TabBarItem`) and a
/// toolbar its buttons (`BarButtonItem`): what is needed to put the items' titles into another
/// language after loading. Main thread.
class PLATFORM_API ItemBar {
public:
    /// The items, in the bar's order: tab bar items or bar button items.
    virtual std::vector<Ref<Object>> barItems() const = 0;
    /// The items' titles changed: the bar shows them anew.
    virtual void barItemsDidChange() = 0;

protected:
    ~ItemBar() = default;
};

}  // namespace platform
