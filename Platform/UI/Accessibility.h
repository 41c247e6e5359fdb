#pragma once
#include "Platform/Foundation/Export.h"

#include <string>

namespace platform {

class View;

/// What assistive technology reads out for `view` ("Left turntable power"): the view's
/// "accessibilityLabel" property, which interface files set like any other. Empty for a view
/// it passes over. The window's host offers the labelled views, not hidden, to the desktop's
/// accessibility. Main thread.
PLATFORM_API std::string accessibilityLabel(const View& view);
PLATFORM_API void setAccessibilityLabel(View& view, const std::string& label);

}  // namespace platform
