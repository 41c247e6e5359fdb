#pragma once
#include "Classes/QBFilePlayer/DJSourceAudioObserver.h"
#include "Platform/Audio/AudioBuffers.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// A run's blocks at the file's own rate: while the run's thread reads a block of the
/// analysis stream, the frames its reader decodes before converting them to the analysis rate
/// are gathered for that block's slot, interleaved (as a loudness meter takes them), and the
/// processors that measure at the file's rate take them with the block. Slots are filled by
/// the run's thread only while no processor holds them (the block ring's order), and read
/// between the block's publication and its release. A mono file's one channel goes to every
/// channel, as the analysis stream spreads it.
class QBSourceAudioBlocks final : public DJSourceAudioObserver {
public:
    /// `slotCount` slots of `channelCount` interleaved channels at `sampleRate`, each room for
    /// `framesPerSlot` frames before it grows.
    QBSourceAudioBlocks(double sampleRate, std::uint32_t channelCount, std::size_t slotCount,
                        std::uint32_t framesPerSlot);

    double sampleRate() const noexcept { return m_sampleRate; }
    std::uint32_t channelCount() const noexcept { return m_channelCount; }
    /// Run's thread: the frames decoded from now on belong to `slot`, which starts empty.
    void beginSlot(std::size_t slot);
    /// The frames gathered for `slot`.
    std::uint32_t frames(std::size_t slot) const noexcept { return m_slots[slot].frames; }
    /// One interleaved buffer of `channelCount()` channels.
    platform::AudioBuffers buffers(std::size_t slot) const;
    /// Frames that came at another rate than the blocks' (a stream that changes its rate) and
    /// were left out.
    std::uint64_t droppedFrames() const noexcept { return m_droppedFrames; }

    void readerDecodedSourceFrames(const float* const* channels, std::uint32_t channelCount, std::uint32_t frames,
                                   double sampleRate) override;

private:
    struct Slot {
        std::vector<float> samples;  // interleaved; only its first `frames` frames count
        std::uint32_t frames = 0;
    };

    double m_sampleRate;
    std::uint32_t m_channelCount;
    std::uint32_t m_slackFrames;
    std::vector<Slot> m_slots;
    std::size_t m_current = 0;
    std::uint64_t m_droppedFrames = 0;
};
