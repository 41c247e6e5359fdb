/*
 * Reads a sampler preset from a property list and copies its pad entries into a settings
 * dictionary under numbered keys. The display name comes from the file name alone, so it can be
 * stored even when the file cannot be read.
 */
#include "Classes/audio/QBSamplerPreset.h"

#include "Classes/audio/Sampler.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"

#include <algorithm>
#include <cstddef>

namespace {
constexpr std::size_t kPads = static_cast<std::size_t>(Sampler::kPlayerCount);

bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

template <class Predicate>
std::string trimmed(std::string text, Predicate shouldTrim)
{
    // `last` stays at or above `first`, so text that is trimmed away entirely gives an empty
    // string and `last - 1` cannot wrap below zero.
    std::size_t first = 0, last = text.size();
    while (first < last && shouldTrim(text[first])) ++first;
    while (last > first && shouldTrim(text[last - 1])) --last;
    return text.substr(first, last - first);
}
}  // namespace

const platform::ClassInfo& QBSamplerPreset::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBSamplerPreset>("QBSamplerPreset", platform::Object::staticClassInfo())
            .readOnly("name", &QBSamplerPreset::name);
    return info;
}

QB_REGISTER_CLASS(QBSamplerPreset);

QBSamplerPreset::QBSamplerPreset(std::string path) : _path(std::move(path)) {}

std::string QBSamplerPreset::name() const
{
    const std::string base = platform::paths::deletingExtension(platform::paths::lastComponent(_path));
    // Digits go first: "1 Essentials" becomes " Essentials", and only then is the blank at an end
    // where it can be trimmed.
    return trimmed(trimmed(base, isDigit), isBlank);
}

void QBSamplerPreset::applyToUserDefaults(platform::ValueDictionary& defaults) const
{
    const auto contents = platform::PropertyList::readFile(_path);
    if (!contents) {
        platform::log("Error: %@", contents.error().description());
    } else {
        // The file may list more entries than the sampler has pads; the rest name no pad.
        const platform::ValueArray& paths = (*contents)["paths"].asArray();
        // Keys count from 1, so paths[0] fills "DJSampleNameForPlayer1". A list shorter than the
        // pads leaves the remaining keys as they were in `defaults`.
        for (std::size_t i = 0; i < std::min(paths.size(), kPads); ++i)
            defaults[platform::format("DJSampleNameForPlayer%lu", i + 1)] = paths[i];
        const platform::ValueArray& colors = (*contents)["colors"].asArray();
        for (std::size_t i = 0; i < std::min(colors.size(), kPads); ++i)
            defaults[platform::format("DJSampleColorForPlayer%lu", i + 1)] = colors[i];
    }
    // A name that trims to nothing leaves any earlier "DJSamplePresetName" in place.
    if (const std::string presetName = name(); !presetName.empty()) defaults["DJSamplePresetName"] = presetName;
}
