#include "Classes/effects/engine/SBScale.h"

#include <array>

namespace {

struct Scale {
    const char* name;
    std::array<std::uint8_t, 13> offsets;
};

constexpr std::array<Scale, kScaleCount> kScales{{
    {"Chromatic", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    {"Major", {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21}},
    {"Dorian", {0, 2, 3, 5, 7, 9, 10, 12, 14, 15, 17, 19, 21}},
    {"Phrygian", {0, 1, 3, 5, 7, 8, 10, 12, 13, 15, 17, 19, 21}},
    {"Lydian", {0, 2, 4, 6, 7, 9, 11, 12, 14, 16, 18, 19, 21}},
    {"Mixolydian", {0, 2, 4, 5, 7, 9, 10, 12, 14, 16, 17, 19, 21}},
    {"Aeolian", {0, 2, 3, 5, 7, 8, 10, 12, 14, 15, 17, 19, 20}},
    {"Locrian", {0, 1, 3, 5, 6, 8, 10, 12, 13, 15, 17, 18, 20}},
    {"General Bebop", {0, 2, 4, 5, 7, 8, 9, 11, 12, 14, 16, 17, 19}},
    {"Harmonic Minor", {0, 2, 3, 5, 7, 8, 11, 12, 14, 15, 17, 19, 20}},
    {"Melodic Minor", {0, 2, 3, 5, 7, 9, 11, 12, 14, 15, 17, 19, 21}},
    {"Major Pentatonic", {0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24, 26, 28}},
    {"Minor Pentatonic", {0, 3, 5, 7, 10, 12, 15, 17, 19, 22, 24, 27, 29}},
    {"Augmented", {0, 3, 4, 7, 8, 11, 12, 15, 16, 19, 20, 23, 24}},
    {"Blues", {0, 3, 5, 6, 7, 10, 12, 15, 17, 18, 19, 22, 24}},
    {"Diminished", {0, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}},
    {"JazzMinor", {0, 2, 3, 5, 7, 9, 11, 12, 14, 15, 17, 19, 21}},
    {"Whole Tone", {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}},
    {"Bebop", {0, 1, 3, 5, 6, 7, 8, 10, 12, 13, 15, 17, 18}},
    {"Minor Bebop", {0, 2, 3, 4, 5, 7, 9, 10, 12, 14, 15, 16, 17}},
    {"Arabian", {0, 2, 4, 5, 6, 8, 10, 12, 14, 16, 17, 18, 20}},
    {"Balinese", {0, 1, 3, 7, 8, 12, 13, 15, 19, 20, 24, 25, 27}},
    {"Enigmatic", {0, 1, 4, 6, 8, 10, 11, 12, 13, 16, 18, 20, 22}},
    {"Gypsy", {0, 1, 4, 5, 7, 9, 10, 12, 13, 16, 17, 19, 21}},
    {"Hindu", {0, 2, 4, 5, 7, 8, 10, 12, 14, 16, 17, 19, 20}},
    {"Hngarian Minor", {0, 2, 3, 6, 7, 8, 11, 12, 14, 15, 18, 19, 20}},
    {"Hungarian Major", {0, 3, 4, 6, 7, 9, 10, 12, 15, 16, 18, 19, 21}},
    {"Japanese", {0, 1, 5, 7, 8, 12, 13, 17, 19, 20, 24, 25, 28}},
    {"Jewish", {0, 1, 4, 5, 7, 8, 10, 12, 13, 16, 17, 19, 20}},
    {"Neapolitan Major", {0, 1, 3, 5, 7, 9, 11, 12, 13, 15, 17, 19, 21}},
    {"Neapolitan Minor", {0, 1, 3, 5, 7, 8, 11, 12, 13, 15, 17, 19, 20}},
    {"Oriental", {0, 1, 3, 5, 6, 9, 10, 12, 13, 15, 17, 18, 21}},
    {"Persian", {0, 1, 4, 5, 6, 8, 11, 12, 13, 16, 17, 18, 20}},
    {"Spanish 8 tone", {0, 1, 3, 4, 5, 6, 8, 10, 12, 13, 15, 16, 17}},
}};

bool isScale(std::int32_t scale) noexcept
{
    return scale >= 0 && scale < kScaleCount;
}

}  // namespace

QB_REALTIME std::uint32_t scaleNote(std::uint32_t note, std::int32_t scale) noexcept
{
    if (!isScale(scale)) return note;
    const std::uint32_t degree = note % 12;
    std::uint32_t below = 0;
    for (const std::uint8_t offset : kScales[static_cast<std::size_t>(scale)].offsets) {
        if (offset > degree) break;
        below = offset;
    }
    return note - degree + below;
}

const char* scaleName(std::int32_t scale) noexcept
{
    return isScale(scale) ? kScales[static_cast<std::size_t>(scale)].name : "undefined";
}
