/*
 * Splits the text at its first slash and divides the two halves, or parses it whole without one.
 */
#include "Classes/effects/engine/SBPatternText.h"

#include <cstdlib>
#include <string>

double sbPatternNumber(std::string_view text)
{
    const std::string s(text);
    const std::size_t slash = s.find('/');
    if (slash == std::string::npos) return std::strtod(s.c_str(), nullptr);
    return std::strtod(s.substr(0, slash).c_str(), nullptr) / std::strtod(s.substr(slash + 1).c_str(), nullptr);
}
