/*
 * Opens an audio file and hands it to readAll for the samples, and finds the peak in a decoded
 * channel.
 */
#include "Support/DecodedAudio.h"

#include "Platform/Audio/AudioFileDecoder.h"

#include <algorithm>
#include <cmath>

namespace qbtest {

std::vector<std::vector<float>> DecodedAudio::readFile(const std::string& path)
{
    auto opened = platform::AudioFileDecoder::open(path);
    EXPECT_TRUE(opened) << path << ": " << (opened ? std::string() : opened.error().description());
    // EXPECT_TRUE records the failure but carries on, so this return keeps value() from being used
    // on a failed open.
    if (!opened) return {};
    return readAll(*opened.value(), opened.value()->fileFormat().channelCount);
}

std::size_t DecodedAudio::loudest(const std::vector<float>& samples)
{
    // The first of equal peaks wins: {0.2, -0.9, 0.9} gives 1. An empty vector gives 0, which is
    // then no valid index.
    return std::size_t(std::max_element(samples.begin(), samples.end(),
                                        [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                       samples.begin());
}

}  // namespace qbtest
