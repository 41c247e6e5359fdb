#pragma once
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// Audio arithmetic shared by the model and the audio side: the crossfade curves. Stateless;
/// any thread, real-time safe.
class DJAudioUtils {
public:
    /// The gains of the two crossfader sides for fader position `crossfade` (0 = side 1 only,
    /// 1 = side 2 only) with curve `style` (0 linear, 1 full middle, 2 cut, 3 constant power,
    /// 4 inverse constant power, 5–7 constant power ever flatter in the middle; other styles
    /// are linear). Both gains are limited to 0..1. Wait-free.
    QB_REALTIME static void applyCrossfade(float crossfade, std::int32_t style, float& volume1, float& volume2) noexcept;
};
