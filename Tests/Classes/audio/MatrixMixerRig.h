#pragma once
#include "Classes/audio/DJTMatrixMixer.h"
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Audio/MatrixMixer.h"

#include <array>
#include <vector>

namespace qbtest {

/// The engine's matrix: five stereo input buses into four output channels, each input
/// channel playing a constant the test chooses, rendered by hand as the render thread would.
class MatrixMixerRig {
public:
    static constexpr std::uint32_t kBuses = 5;

    MatrixMixerRig()
    {
        mixer.setElementCount(platform::AudioScope::input, kBuses);
        for (std::uint32_t bus = 0; bus < kBuses; ++bus)
            mixer.setStreamFormat(platform::AudioScope::input, bus, platform::StreamFormat::render(2));
        mixer.setStreamFormat(platform::AudioScope::output, 0, platform::StreamFormat::render(4));
        mixer.initialize();
        for (std::uint32_t bus = 0; bus < kBuses; ++bus)
            mixer.applyInputSource(bus, platform::InputSource::renderCallback({&playConstant, this}));
        wrapper = platform::make<DJTMatrixMixer>(&mixer);
    }
    /// Bus `bus` plays `left` and `right`; every other bus is silent unless set too.
    void play(std::uint32_t bus, float left, float right) { input[bus] = {left, right}; }
    /// One cycle; the four output channels' value.
    std::array<float, 4> render(std::uint32_t frames = 64)
    {
        const platform::rt::AudioThreadScope audioThread;
        std::uint32_t flags = 0;
        platform::AudioBuffers io = out.sized(frames);
        mixer.render(flags, {}, 0, frames, io);
        return {io.channel(0)[frames - 1], io.channel(1)[frames - 1], io.channel(2)[frames - 1],
                io.channel(3)[frames - 1]};
    }

    platform::MatrixMixer mixer;
    platform::Ref<DJTMatrixMixer> wrapper;
    std::array<std::array<float, 2>, kBuses> input{};

private:
    static platform::Status playConstant(void* context, std::uint32_t&, const platform::RenderTime&,
                                         std::uint32_t bus, std::uint32_t frames, platform::AudioBuffers& io) noexcept
    {
        const auto& levels = static_cast<MatrixMixerRig*>(context)->input[bus];
        for (std::uint32_t c = 0; c < io.count() && c < 2; ++c)
            for (std::uint32_t i = 0; i < frames; ++i) io.channel(c)[i] = levels[c];
        return {};
    }

    platform::AudioBufferStorage out{4, 4096};
};

}  // namespace qbtest
