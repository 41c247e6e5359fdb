#pragma once
#include <cstdint>

namespace platform {

/// What kind of unit a graph node holds.
enum class ComponentType : std::uint8_t { output, mixer, formatConverter, effect };
/// Which unit of its kind.
enum class ComponentSubType : std::uint8_t { deviceOutput, multichannelMixer, matrixMixer, converter, reverb };
/// Who provides the unit; the platform layer is the only provider.
enum class ComponentMaker : std::uint8_t { builtIn };

/// The triple that names a unit a graph can make. A plain value.
struct ComponentDescription {
    ComponentType type = ComponentType::output;
    ComponentSubType subType = ComponentSubType::deviceOutput;
    ComponentMaker maker = ComponentMaker::builtIn;

    friend constexpr bool operator==(const ComponentDescription&, const ComponentDescription&) noexcept = default;
};

}  // namespace platform
