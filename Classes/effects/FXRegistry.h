#pragma once
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The effect packs a type can belong to; the pack manager makes one pack of each but `none`.
enum class FXPackID : std::uint8_t { none, essentials };

/// What kind of class an effect type names.
enum class FXFamily : std::uint8_t {
    wrapper,       ///< a QBAbstractFX subclass of its own (BCDelay, SVTempoGate, …)
    enginePreset,  ///< a preset class of the one-knob engine, made by SBPresetFX
    engine,        ///< SBAbstractFX itself: the engine with the host's own settings
    nameOnly,      ///< a type stored settings may name whose wrapper is not built yet: shown, never made
};

/// How an effect is listed: its shown name and its place in a pack. Written where the effect
/// registers, with designated initialisers.
struct FXListing {
    std::string_view shownName;        ///< the English name the interface translates; empty: "Unknown"
    FXPackID pack = FXPackID::none;
    std::int32_t positionInPack = 0;   ///< the pack lists its types by this number, lowest first
};

/// One effect type a slot can hold, described once, where the effect is defined: the type's
/// name as settings store it, what kind of class it names, its listing and the knob and
/// wet/dry values a slot starts from. The lists that name effects (the class allow-list, the
/// slot defaults, the shown names, the packs) are all read from these.
struct FXDescriptor {
    std::string_view type;
    FXFamily family = FXFamily::wrapper;
    FXListing listing;
    float parameterDefault = 0.5f;
    float wetDryDefault = 1.0f;

    /// Whether a class of this name is registered and may be made from settings.
    bool isBuildable() const noexcept { return family != FXFamily::nameOnly; }
};

/// Every effect type of the program, registered while the program's library loads (each
/// effect's source registers its own type with `QB_REGISTER_FX`) and read-only afterwards:
/// any thread may read it once `main` runs.
class FXRegistry {
public:
    /// The one registry of the process.
    static FXRegistry& shared();

    /// Registers `descriptor`; a second registration of one type is a programming error and is
    /// ignored. Answers true, so that it can initialise a static.
    bool add(const FXDescriptor& descriptor);

    /// Every registered type, in registration order.
    std::span<const FXDescriptor> descriptors() const noexcept { return m_descriptors; }
    /// The descriptor of `type`, or null.
    const FXDescriptor* descriptorFor(std::string_view type) const noexcept;
    /// The classes settings may name: every buildable type.
    const std::vector<std::string>& classAllowList() const;
    /// The types of `pack`, in the order of their positions.
    std::vector<std::string> typesInPack(FXPackID pack) const;

private:
    FXRegistry() = default;

    std::vector<FXDescriptor> m_descriptors;
};

/// Registers the effect wrapper `ClassName` with the class registry and its descriptor with
/// the effect registry, its defaults taken from the class: put it in the wrapper's .cpp, the
/// listing's fields after the class name, e.g.
/// `QB_REGISTER_FX(SVTempoGate, .shownName = "Gate", .pack = FXPackID::essentials, .positionInPack = 4);`
#define QB_REGISTER_FX(ClassName, ...)                                                                       \
    QB_REGISTER_CLASS(ClassName);                                                                            \
    [[maybe_unused]] static const bool qbRegisteredFX##ClassName = ::FXRegistry::shared().add(               \
        {#ClassName, ::FXFamily::wrapper, ::FXListing{__VA_ARGS__}, ClassName::defaultParameterValue(), \
         ClassName::defaultWetDryValue()})
