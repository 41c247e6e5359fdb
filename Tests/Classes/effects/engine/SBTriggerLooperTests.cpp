/*
 * Checks a looper that captures a stretch of input and repeats it: loop sizes, swing, trigger
 * handling, playback direction and buffer capacity. Most tests set parameters, call start() and
 * push a mono signal through play(), then compare the output or the looper's state with frame
 * counts worked out from a beat of 22050 frames. The looper keeps its position from one play() to
 * the next, so the lengths of successive calls add up and decide which pass of the loop a check
 * falls in.
 */
#include "Classes/effects/engine/SBTriggerLooper.h"

#include "Classes/effects/engine/SBTempoSizing.h"
#include "EngineTiming.h"
#include "Support/ClickTrack.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

constexpr std::size_t kBeat = 22050;  // at 120 BPM

class SBTriggerLooperTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    std::unique_ptr<SBTriggerLooper> looper = std::make_unique<SBTriggerLooper>(engine.info);

    // Feeds the same signal to both sides in blocks of up to 64 frames, with a tick before every
    // third block, and returns the left side. The tick count starts afresh with each call, so each
    // non-empty call begins with a tick.
    std::vector<float> play(const std::vector<float>& input) {
        std::vector<float> left = input, right = input;
        for (std::size_t done = 0; done < left.size(); done += 64) {
            if (done % 192 == 0) looper->controlTick();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(64, left.size() - done));
            looper->process(left.data() + done, right.data() + done, n);
        }
        return left;
    }
    std::string text(std::uint32_t index, float value) const {
        char buffer[32] = "";
        looper->parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
    // Frames at which `signal` holds a click peak (above half scale), one per click.
    static std::vector<std::size_t> clicksIn(const std::vector<float>& signal) {
        // A click may cross half scale several times; crossings within 200 frames of the last
        // recorded one count as the same click. Clicks 50 ms apart are 2205 frames apart, well
        // clear of that.
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < signal.size(); ++i)
            if (std::fabs(signal[i]) > 0.5f && (at.empty() || i - at.back() > 200)) at.push_back(i);
        return at;
    }
};

}  // namespace

TEST_F(SBTriggerLooperTest, SizesAndTexts) {
    EXPECT_STREQ(looper->displayName(), "TriggerLooper");
    struct Case {
        std::int32_t mode;
        float size;
        double frames;
        const char* shown;
    };
    for (const Case c : {Case{0, 0.0f, 2.0 * kBeat, "1\\2"}, Case{0, 0.5f, kBeat / 4.0, "1\\16"}, Case{0, 1.0f, kBeat / 32.0, "1\\128"},
                         Case{2, 0.0f, 88.0, " 1 ms"}, Case{2, 1.0f, kBeat, "500 ms"}}) {
        // The mode goes first because it decides what a size means: size 1.0 is 689.0625 frames in
        // mode 0 but 22050 in mode 2.
        looper->setOption(0, c.mode);
        EXPECT_DOUBLE_EQ(looper->targetLengthFor(c.size), c.frames) << c.mode << " " << c.size;
        EXPECT_EQ(text(0, c.size), c.shown) << c.mode << " " << c.size;
    }
    EXPECT_EQ(text(2, 0.5f), "On");
    EXPECT_EQ(text(2, 0.49f), "Off");
    // Options out of range are clamped to the nearest end: 9 becomes 3 here, and -4 becomes 0
    // below.
    looper->setOption(0, 9);
    EXPECT_EQ(looper->getOption(0), 3);
    looper->setOption(3, -4);
    EXPECT_EQ(looper->getOption(3), 0);
}

TEST_F(SBTriggerLooperTest, RepeatsSixteenthLoopsOfAClickTrack) {
    // Clicks every 50 ms; a loop of a quarter beat (a sixteenth note, 125 ms) captured at the
    // first click repeats the first three clicks, and the later ones are no longer heard.
    std::vector<double> clicks;
    for (int i = 0; i < 20; ++i) clicks.push_back(0.05 * i);
    const std::vector<float> input = qbtest::ClickTrack::render(clicks, 2 * kBeat, 0.9f);
    looper->setParameter(0, 0.5f);
    looper->setParameter(1, 0.0f);  // no swing
    looper->start();
    const std::vector<float> out = play(input);
    const std::vector<std::size_t> heard = clicksIn(out), played = clicksIn(input);
    // The expected list below indexes the first three clicks, so the test has to stop here if
    // there are fewer.
    ASSERT_GE(played.size(), 3u);
    const double loop = kBeat / 4.0;
    std::vector<double> expected;
    // Passes m = 0 to 7 start inside the 44100 frames, since 8 * 5512.5 is exactly the length. The
    // clicks near 0, 2205 and 4410 fall in the captured loop; the one near 6615 is already past
    // it.
    for (int m = 0; static_cast<double>(m) * loop < static_cast<double>(out.size()); ++m)
        for (std::size_t k = 0; k < 3; ++k)
            if (const double at = static_cast<double>(played[k]) + m * loop; at < static_cast<double>(out.size()) - 100.0)
                expected.push_back(at);
    // Equal counts also show that the later input clicks are gone, as each of them would add an
    // entry.
    ASSERT_EQ(heard.size(), expected.size());
    // (A click on a loop's first frame is heard once the 44-frame fade-in has let it through.)
    for (std::size_t k = 0; k < heard.size(); ++k) EXPECT_NEAR(static_cast<double>(heard[k]), expected[k], 45.0) << k;
}

TEST_F(SBTriggerLooperTest, RightAfterStartTheOutputIsTheInputInEveryDirection) {
    for (const std::int32_t direction : {0, 1, 2}) {
        looper->setOption(3, direction);
        looper->setParameter(3, 0.5f);  // Amp
        // The three rounds share one looper, so each needs its own start() to begin again from a
        // first pass.
        looper->start();
        const std::vector<float> input = SignalProbe::noise(1000, 5, 0.5f);
        const std::vector<float> out = play(input);
        // Comparing from frame 0 also requires the first pass to begin without a fade-in.
        for (std::size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], 0.5f * input[i]) << direction << " at " << i;
    }
}

TEST_F(SBTriggerLooperTest, SwingAlternatesLongAndShortLoops) {
    looper->setParameter(0, 1.0f / 6.0f);  // one beat
    looper->setParameter(1, 1.0f);
    looper->start();
    EXPECT_DOUBLE_EQ(looper->loopLength(), static_cast<double>(kBeat));
    // Full swing moves half a beat from one pass to the next: the long pass lasts 33075 frames and
    // the short one 11025, together two beats. The fade starts 44 frames before the end of the
    // pass, here at 33031.
    EXPECT_DOUBLE_EQ(looper->fadeStart(), kBeat - 44.0 + kBeat / 2.0);
    // 33085 frames end 10 frames into the short pass; the 11025 of the next call end 10 frames
    // into the following long one.
    play(std::vector<float>(kBeat * 3 / 2 + 10, 0.1f));
    EXPECT_DOUBLE_EQ(looper->fadeStart(), kBeat / 2.0 - 44.0);  // the short one
    play(std::vector<float>(kBeat / 2, 0.1f));
    EXPECT_DOUBLE_EQ(looper->fadeStart(), kBeat - 44.0 + kBeat / 2.0);
}

TEST_F(SBTriggerLooperTest, ATriggerRiseCapturesAtTheNextLoopEndAndOnlyAfterTheFirstLoop) {
    looper->setParameter(0, 0.5f);  // a quarter beat: 5512.5 frames
    looper->setOption(3, 1);        // backward, but a capture plays forwards
    looper->start();
    play(std::vector<float>(1000, 0.2f));
    looper->setParameter(2, 1.0f);  // during the first loop length: ignored
    play(std::vector<float>(64, 0.2f));
    EXPECT_FALSE(looper->capturePending());
    // The trigger has to fall before it can rise again.
    looper->setParameter(2, 0.0f);
    // Brings the total to 9064 frames, past the first loop length and inside the second pass,
    // where a rise is accepted.
    play(std::vector<float>(8000, 0.2f));
    looper->setParameter(2, 1.0f);
    EXPECT_TRUE(looper->capturePending());
    looper->setParameter(2, 1.0f);  // held: no second capture
    // The second pass ends at frame 11025, 1961 frames into this call. The remaining 4039 are
    // fewer than a loop, so the last output frame still belongs to the first pass of the new take.
    const std::vector<float> out = play(std::vector<float>(6000, 0.4f));
    EXPECT_FALSE(looper->capturePending());
    EXPECT_EQ(looper->direction(), 1);
    EXPECT_NEAR(out.back(), 0.4f, 1e-6f);  // the fresh take, one frame behind
}

TEST_F(SBTriggerLooperTest, TheBuffersHoldFourBeatsAtTheSlowestTempo) {
    EXPECT_EQ(looper->bufferCapacity(), sbFramesAtSlowestTempo(44100.0f, 4.0));
    // From 120 BPM the capacity in use grows to 235200 frames at 45, shrinks to 52920 at 200 and
    // returns to 88200.
    for (const double bpm : {45.0, 200.0, 120.0}) {
        engine.info.setTempo(bpm);
        looper->bpmChanged(bpm);
        EXPECT_EQ(looper->capacity(), static_cast<std::uint32_t>(engine.info.framesPerBeat() * 4.0f)) << bpm;
    }
}
