/*
 * Wraps plain float vectors in the buffer list a render stage takes and feeds them through block
 * by block. The stage writes its result over the input.
 */
#include "Support/EffectRenderer.h"

namespace qbtest {

std::int32_t EffectRenderer::process(float* left, float* right, std::uint32_t frames) noexcept
{
    platform::AudioBuffers buffers;
    buffers.setCount(2);
    // One buffer per channel, with its size in bytes: 512 frames make 2048.
    buffers[0] = {1, frames * static_cast<std::uint32_t>(sizeof(float)), left};
    buffers[1] = {1, frames * static_cast<std::uint32_t>(sizeof(float)), right};
    std::uint32_t actionFlags = 0;
    std::uint32_t renderFlags = 0;
    return _stage.processBuffer(buffers, frames, &actionFlags, platform::RenderTime{}, &renderFlags);
}

void EffectRenderer::render(std::vector<float>& left, std::vector<float>& right, std::size_t blockFrames) noexcept
{
    // The last block is cut to what is left: 1200 frames go as 512, 512 and 176. `right` must be
    // at least as long as `left`, and `blockFrames` above 0, or the loop would not end.
    for (std::size_t done = 0; done < left.size(); done += blockFrames) {
        const std::size_t n = done + blockFrames <= left.size() ? blockFrames : left.size() - done;
        process(left.data() + done, right.data() + done, static_cast<std::uint32_t>(n));
    }
}

std::vector<float> EffectRenderer::renderMono(std::vector<float> signal, std::size_t blockFrames) noexcept
{
    std::vector<float> right = signal;
    render(signal, right, blockFrames);
    return signal;
}

}  // namespace qbtest
