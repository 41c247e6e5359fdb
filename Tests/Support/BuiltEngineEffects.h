#pragma once
#include <cstdint>
#include <span>
#include <vector>

struct SBPresetClass;

namespace qbtest {

/// One engine effect that is built, by its FX index.
struct BuiltEngineEffect {
    std::int32_t fxIndex;
    const char* name;
    /// False keeps the effect's presets out of the render tests (the table says why).
    bool rendersClean = true;
};

/// The engine effects that are built: the one list the effect tests read. A new effect is one
/// line in it.
std::span<const BuiltEngineEffect> builtEngineEffects() noexcept;
bool isBuiltFXIndex(std::int32_t fxIndex) noexcept;
/// The preset classes whose effect is built and renders clean, in the preset table's order.
std::vector<const SBPresetClass*> renderedPresetClasses();
/// The built effects that render clean and that no preset class plays.
std::vector<std::int32_t> renderedIndexesWithoutPresetClass();

}  // namespace qbtest
