#pragma once

#include "Classes/DJAudioUnits/DJRealTimeProcessing.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qbtest {

/// Drives a render-chain stage (an effect wrapper, a filter stage) over stereo test signals
/// as the deck's chain would: processBuffer on a two-buffer list, in blocks. Test thread.
class EffectRenderer {
public:
    explicit EffectRenderer(DJRealTimeProcessing& stage) noexcept : _stage(stage) {}

    /// Processes one block of both channels in place; answers the stage's status. Lets the
    /// signal probes drive the stage like a kit filter.
    std::int32_t process(float* left, float* right, std::uint32_t frames) noexcept;
    /// Processes both signals in place in blocks of `blockFrames`.
    void render(std::vector<float>& left, std::vector<float>& right, std::size_t blockFrames = 512) noexcept;
    /// Processes a signal copied to both channels; answers the left channel.
    std::vector<float> renderMono(std::vector<float> signal, std::size_t blockFrames = 512) noexcept;

private:
    DJRealTimeProcessing& _stage;
};

}  // namespace qbtest
