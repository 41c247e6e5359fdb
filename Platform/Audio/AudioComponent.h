#pragma once
#include "Platform/Audio/AudioProcessor.h"
#include "Platform/Audio/ComponentDescription.h"
#include "Platform/Foundation/Export.h"

#include <memory>

namespace platform {

/// The units the platform layer can make, found by their component description: the device
/// output, the two mixers, the format converter and the reverb effect. Stateless; main thread.
class PLATFORM_API AudioComponent {
public:
    /// A new, uninitialised unit for `description`, or null when no unit answers to it.
    static std::unique_ptr<AudioProcessor> instantiate(const ComponentDescription& description);
};

}  // namespace platform
