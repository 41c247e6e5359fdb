#pragma once

#include "Platform/Audio/AudioBufferStorage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qbtest {

/// Reads a decoder (anything with `Status read(AudioBuffers&, std::uint32_t&)`) from where it
/// stands to its end, and finds features in what it delivered. Test thread.
class DecodedAudio {
public:
    /// Every frame still to come, one vector per channel; a failing read fails the test.
    template <class Decoder>
    static std::vector<std::vector<float>> readAll(Decoder& decoder, std::uint32_t channels = 2,
                                                   std::uint32_t blockFrames = 4096)
    {
        std::vector<std::vector<float>> decoded(channels);
        platform::AudioBufferStorage storage(channels, blockFrames);
        for (;;) {
            platform::AudioBuffers buffers = storage.sized(blockFrames);
            std::uint32_t frames = blockFrames;
            EXPECT_TRUE(decoder.read(buffers, frames).ok());
            if (frames == 0) break;
            for (std::uint32_t c = 0; c < channels; ++c)
                decoded[c].insert(decoded[c].end(), buffers.channel(c), buffers.channel(c) + frames);
        }
        return decoded;
    }

    /// Every frame of the audio file at `path`, one vector per channel; a file that cannot be
    /// opened or read fails the test and gives what was read (nothing when it did not open).
    static std::vector<std::vector<float>> readFile(const std::string& path);

    /// The index of the sample of the largest magnitude.
    static std::size_t loudest(const std::vector<float>& samples);
};

}  // namespace qbtest
