/*
 * Keeps one table of built effects and matches it with the preset classes by FX index. One query
 * walks the preset classes and looks each up in the table; the other walks the table and looks for
 * effects without a class.
 */
#include "Support/BuiltEngineEffects.h"

#include "Classes/effects/SBPresetFX.h"

#include <algorithm>

namespace qbtest {

namespace {

// These rows give no third value, so `rendersClean` takes its default of true. A false there drops
// the effect from both rendered lists, while isBuiltFXIndex still accepts it.
constexpr BuiltEngineEffect kBuilt[] = {
    {0, "Filter"},
    {1, "Filter Pattern"},
    {2, "Flanger"},
    {3, "FreezeVerb"},
    {4, "Granulizer"},
    {5, "Guitar Amp"},
    {6, "Levelizer"},
    {7, "Looper"},
    {8, "Pan Looper"},
    {9, "Pattern Delay"},
    {10, "Phaser"},
    {11, "Pitch Delay"},
    {12, "Pitch Looper"},
    {13, "Reactor"},
    {14, "Reverb"},
    {15, "Reverse Delay"},
    {16, "Ringmodulator"},
    {17, "Slicearranger"},
    {18, "Spectralizer"},
    {19, "Stutter"},
    {20, "Tonalizer"},
    {21, "Vinylizer"},
    {22, "Vocodizer"},
    {23, "Vowel Filter"},
};

// Returns a pointer into the static table, which stays valid for the whole run, or null for an
// index not listed.
const BuiltEngineEffect* find(std::int32_t fxIndex) noexcept
{
    for (const BuiltEngineEffect& e : kBuilt)
        if (e.fxIndex == fxIndex) return &e;
    return nullptr;
}

}  // namespace

std::span<const BuiltEngineEffect> builtEngineEffects() noexcept { return kBuilt; }

bool isBuiltFXIndex(std::int32_t fxIndex) noexcept { return find(fxIndex) != nullptr; }

std::vector<const SBPresetClass*> renderedPresetClasses()
{
    std::vector<const SBPresetClass*> classes;
    // The result points at the preset table's own entries, not at copies, so it must not outlive
    // that table.
    for (const SBPresetClass& c : SBPresetFX::presetClasses())
        if (const BuiltEngineEffect* e = find(c.fxIndex); e && e->rendersClean) classes.push_back(&c);
    return classes;
}

std::vector<std::int32_t> renderedIndexesWithoutPresetClass()
{
    const auto classes = SBPresetFX::presetClasses();
    std::vector<std::int32_t> indexes;
    for (const BuiltEngineEffect& e : kBuilt)
        if (e.rendersClean && std::none_of(classes.begin(), classes.end(),
                                           [&](const SBPresetClass& c) { return c.fxIndex == e.fxIndex; }))
            indexes.push_back(e.fxIndex);
    return indexes;
}

}  // namespace qbtest
