#pragma once
// Inside the platform layer only.
#include "Platform/UI/AttributedString.h"

#include <string_view>
#include <vector>

namespace platform::detail {

/// The runs of `html` as Qt's rich-text reader sees them, with every outside resource
/// refused. Main thread (the reader asks the font system).
std::vector<AttributedString::Run> readHTMLRuns(std::string_view html);

}  // namespace platform::detail
