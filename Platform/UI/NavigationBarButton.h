#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"

#include <string>

namespace platform {

/// The button a navigation bar shows for a titled item: the bar's blue title in the system
/// font (bold for the done style), paler while pressed, grey while disabled, when it also
/// ignores touches. A screen that enables and disables one of its bar items gives the item one
/// of these as its custom view. Main thread.
class PLATFORM_API NavigationBarButton final : public Button {
    QB_OBJECT(NavigationBarButton)
public:
    NavigationBarButton(const std::string& title, BarButtonItem::Style style);
};

}  // namespace platform
