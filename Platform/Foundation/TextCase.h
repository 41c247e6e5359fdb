#pragma once
#include "Platform/Foundation/Export.h"

#include <string>
#include <string_view>

namespace platform {

/// `text` (UTF-8) in capitals by the Unicode case rules, for any script ("é" gives "É",
/// "ß" gives "SS"). Bytes that are not valid UTF-8 come back as replacement
/// characters. Any thread but the render thread.
PLATFORM_API std::string uppercaseString(std::string_view text);

}  // namespace platform
