#pragma once
#include "Platform/Audio/RenderCallback.h"

#include <cstdint>

namespace platform {

/// Identifies a node of an AudioGraph; never reused within one graph.
using AudioNodeId = std::int32_t;

/// One thing that feeds an input element of a graph node: a connection from another node's
/// output element, or a render callback. A plain value.
struct NodeInteraction {
    enum class Kind : std::uint8_t { connection, inputCallback };

    Kind kind = Kind::connection;
    AudioNodeId sourceNode = 0;          // connections only
    std::uint32_t sourceBus = 0;         // connections only
    AudioNodeId destinationNode = 0;
    std::uint32_t destinationBus = 0;
    RenderCallback callback;             // input callbacks only

    friend bool operator==(const NodeInteraction&, const NodeInteraction&) noexcept = default;
};

}  // namespace platform
