/*
 * Builds the key from the prefix; the unsigned char parameter matters because tolower is undefined
 * for negative values.
 */
#include "Pellucor/screens/VQMediaContentLayout.h"

#include <algorithm>
#include <cctype>

std::string VQMediaContentLayout::defaultsKey(std::string_view themePrefix)
{
    std::string key(themePrefix);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key + std::string(kKeySuffix);
}
