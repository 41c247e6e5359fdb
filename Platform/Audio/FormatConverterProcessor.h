#pragma once
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioProcessor.h"

#include <memory>

namespace platform {

class SampleRateConverter;

/// The converter unit: brings what feeds its input element to the format of its output
/// element. The rate is converted when the two rates differ (libsoxr); channels pass one
/// for one, a mono input feeds every output channel, and output channels beyond the input's
/// stay silent. Owned by its graph; formats set on the main thread before initialising,
/// rendered on the audio thread.
class PLATFORM_API FormatConverterProcessor final : public AudioProcessor {
public:
    FormatConverterProcessor();
    ~FormatConverterProcessor() override;

    /// Forgets buffered input and the rate filter's state.
    Status reset() override;

protected:
    Status didInitialize() override;
    void willUninitialize() override;
    QB_REALTIME Status process(std::uint32_t& flags, const RenderTime& time, std::uint32_t bus, std::uint32_t frames,
                               AudioBuffers& io) noexcept override;

private:
    static bool pullForConverter(void* context, AudioBuffers& into, std::uint32_t frames) noexcept;

    std::unique_ptr<SampleRateConverter> _converter;   // only when the rates differ
    AudioBufferStorage _converted;                      // input channels at the output rate
    // What the converter's pulls pass on; render thread, for the length of one process call.
    std::uint32_t* _pullFlags = nullptr;
    const RenderTime* _pullTime = nullptr;
};

}  // namespace platform
