/*
 * Checks that the time stretcher refuses unusable settings and keeps events in place when it is
 * run. The alignment test feeds silence for the start pad, then a second of input with one click,
 * retrieving output after each block. Dropping the start delay from the output makes its first
 * frame match the first frame after the pad.
 */
#include "Platform/Audio/TimeStretcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using platform::StretchEngine;
using platform::TimeStretcher;

TEST(TimeStretcherTest, RefusesFormatsItCannotServe)
{
    EXPECT_FALSE(TimeStretcher::make(0.0, 2, StretchEngine::faster, 1024));
    EXPECT_FALSE(TimeStretcher::make(44100.0, 0, StretchEngine::faster, 1024));
    EXPECT_FALSE(TimeStretcher::make(44100.0, 2, StretchEngine::faster, 0));
}

// A click after the start pad comes out after the start delay, at the ratio's place.
TEST(TimeStretcherTest, PaddedRunsAlignOutputWithInput)
{
    for (const double ratio : {1.0, 1.0 / 1.5}) {
        auto made = TimeStretcher::make(44100.0, 1, StretchEngine::faster, 512);
        ASSERT_TRUE(made);
        TimeStretcher& stretcher = **made;
        stretcher.setTimeRatio(ratio);
        std::vector<float> input(stretcher.preferredStartPad() + 44100, 0.0f);
        const std::size_t clickAt = 8820;
        input[stretcher.preferredStartPad() + clickAt] = 1.0f;
        std::vector<float> output;
        std::vector<float> block(4096);
        for (std::size_t done = 0; done < input.size(); done += 512) {
            const float* in[1] = {input.data() + done};
            stretcher.process(in, std::uint32_t(std::min<std::size_t>(512, input.size() - done)));
            // One block of input may yield several blocks of output or none, so retrieval repeats
            // until it returns 0.
            float* out[1] = {block.data()};
            while (const std::uint32_t got = stretcher.retrieve(out, 4096)) output.insert(output.end(), block.begin(), block.begin() + got);
        }
        output.erase(output.begin(), output.begin() + stretcher.startDelay());
        std::size_t loudest = 0;
        for (std::size_t i = 0; i < output.size(); ++i)
            if (std::fabs(output[i]) > std::fabs(output[loudest])) loudest = i;
        // The ratio is output time over input time: at 1/1.5 the click moves from frame 8820 to
        // 5880, with 220.5 frames of leeway either way.
        EXPECT_NEAR(double(loudest), clickAt * ratio, 0.005 * 44100) << ratio;   // within 5 ms
    }
}

}  // namespace
