#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <string>

namespace platform {

/// The desktop's output volume: the playback volume of the simple mixer control "Master" of
/// ALSA's "default" device (which PipeWire and PulseAudio serve where they run). When there is
/// no such control the volume is not available and nothing is changed. Main thread.
class PLATFORM_API SystemVolume final : public Object {
    QB_OBJECT(SystemVolume)
public:
    /// Opens the mixer of `device` (ALSA's name, "default" by default) and finds its control.
    explicit SystemVolume(std::string device = "default", std::string control = "Master");
    ~SystemVolume() override;

    bool isAvailable() const noexcept;
    /// The volume from 0 to 1 (the control's range, over all channels' mean); 0 when not available.
    float volume() const;
    /// Sets every channel's volume, clamped to 0 … 1; false when not available or refused.
    bool setVolume(float volume);

private:
    struct Mixer;
    std::unique_ptr<Mixer> _mixer;
};

}  // namespace platform
