/*
 * Tests a comb effect tuned to musical notes, from the parameter that picks a note down to the
 * sound that rings. The table-driven cases follow one value through note number, name and comb
 * period in frames. The audio tests set parameters, call start() where the comb must begin at its
 * note, and then use run(), which alternates control ticks with blocks of up to 200 frames.
 * Further tests cover the root note, hold and sweep roles of parameter 3, and a tempo change that
 * must not allocate.
 */
#include "Classes/effects/engine/SBTonalizer.h"

#include "EngineTiming.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Support/AllocationCounter.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBTonalizerTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    SBTonalizer tonalizer{engine.info};

    std::string text(std::uint32_t index, float value) {
        char buffer[32] = "";
        tonalizer.parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
    // Both sides must have the same length, as only the left one's size is read. A last block may
    // be short: 44100 frames make 220 full blocks and one of 100.
    void run(std::vector<float>& left, std::vector<float>& right) {
        for (std::size_t done = 0; done < left.size(); done += 200) {
            tonalizer.controlTick();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(200, left.size() - done));
            tonalizer.process(left.data() + done, right.data() + done, n);
        }
    }
};

struct NoteCase {
    std::int32_t noteMode;
    float x;
    float note;
    const char* name;
    double period;  // 0: not checked
};

class SBTonalizerNoteTest : public SBTonalizerTest, public ::testing::WithParamInterface<NoteCase> {};

}  // namespace

// In mode 0 the parameter spans notes 24 to 84, so 0.5 gives 24 + 30 = 54, named F#2. At about 185
// Hz that is a period of 44100 / 185, or 238.38 frames. Mode 30 lies past the 24 named modes and
// gives note 0.
TEST_P(SBTonalizerNoteTest, NoteModesGiveTheirNotesNamesAndPeriods) {
    const NoteCase c = GetParam();
    tonalizer.setOption(0, c.noteMode);
    EXPECT_EQ(tonalizer.displayNote(c.noteMode, c.x), c.note);
    EXPECT_EQ(text(0, c.x), c.name);
    if (c.period != 0.0) { EXPECT_NEAR(tonalizer.combPeriod(c.noteMode, c.x), c.period, 0.01); }
}

INSTANTIATE_TEST_SUITE_P(Modes, SBTonalizerNoteTest,
                         ::testing::Values(NoteCase{0, 0.0f, 24.0f, "C0", 1348.49}, NoteCase{0, 0.5f, 54.0f, "F#2", 238.38},
                                           NoteCase{0, 1.0f, 84.0f, "C5", 0.0}, NoteCase{7, 0.5f, 53.0f, "F2", 252.56},
                                           NoteCase{6, 1.0f, 96.0f, "C6", 0.0}, NoteCase{3, 1.0f, 120.0f, "C8", 0.0},
                                           NoteCase{30, 0.5f, 0.0f, "C-2", 0.0}));

TEST_F(SBTonalizerTest, NoteNamesTruncateTheNote) {
    char buffer[16];
    // The octave is the whole note divided by 12, less 2: 60.9 is cut to 60, and 60 / 12 - 2 = 3.
    // A negative note has no name.
    for (const auto& [note, name] : {std::pair{60.9f, "C3"}, {71.0f, "B3"}, {108.0f, "C7"}, {69.0f, "A3"}, {-5.0f, "Err"}}) {
        SBTonalizer::noteNameText(buffer, sizeof buffer, note);
        EXPECT_STREQ(buffer, name) << note;
    }
}

TEST_F(SBTonalizerTest, TheRootnoteModeTransposesAndRenamesItsParameter) {
    tonalizer.setOption(0, 7);  // "Major"
    tonalizer.setOption(3, 2);
    char name[32];
    tonalizer.parameterName(3, name, sizeof name);
    EXPECT_STREQ(name, "Rootnote");
    EXPECT_EQ(text(3, 0.25f), "D");
    // Without a root this position gives note 53, F2; the root D lifts it by two semitones to 55,
    // G2.
    EXPECT_EQ(tonalizer.displayNote(7, 0.5f), 55.0f);
    EXPECT_EQ(text(0, 0.5f), "G2");
    // A high root keeps the top notes within the note table.
    tonalizer.setParameter(3, 1.0f);
    // Mode 3 already reaches 120 with no root added, so the highest root meets the limit of 128.
    EXPECT_EQ(tonalizer.displayNote(3, 1.0f), 128.0f);
    EXPECT_TRUE(std::isfinite(tonalizer.combPeriod(3, 1.0f)));
    tonalizer.setOption(3, 0);
    tonalizer.parameterName(3, name, sizeof name);
    EXPECT_STREQ(name, "Hold");
    // The switch turns on above the middle, so exactly 0.5 still reads as off.
    EXPECT_EQ(text(3, 0.6f), "Hold");
    EXPECT_EQ(text(3, 0.5f), "Off");
}

TEST_F(SBTonalizerTest, NamesOptionsAndTheFeedbacksGain) {
    EXPECT_STREQ(tonalizer.displayName(), "Tonalizer");
    EXPECT_EQ(tonalizer.typeId(), 7);
    EXPECT_EQ(tonalizer.effectFlag(), 0);
    EXPECT_EQ(tonalizer.ringLength(), 88200u);
    std::vector<std::string> modes, polarity, mode;
    tonalizer.optionText(1, modes);
    tonalizer.optionText(2, polarity);
    tonalizer.optionText(3, mode);
    ASSERT_EQ(modes.size(), 24u);
    EXPECT_EQ(modes[0], "Chromatic");
    EXPECT_EQ(modes[7], "Major");
    EXPECT_EQ(modes[23], "Jewish");
    EXPECT_EQ(polarity, (std::vector<std::string>{"Normal", "Inverse"}));
    EXPECT_EQ(mode, (std::vector<std::string>{"Flat", "Sweep", "Rootnote"}));
    EXPECT_NEAR(tonalizer.feedback().target, 0.925, 1e-6);
    EXPECT_EQ(text(2, 0.85f), "85.00");
}

TEST_F(SBTonalizerTest, TheCombRingsAtItsNote) {
    tonalizer.setParameter(0, 0.5f);  // F#2, 238.38 frames
    tonalizer.setParameter(1, 0.5f);
    tonalizer.start();
    // After start() the period is already at its note, without a glide from an earlier value.
    EXPECT_NEAR(tonalizer.leftPeriod().current, 238.38, 0.01);
    std::vector<float> left = SignalProbe::noise(44100, 71, 0.5f), right = left;
    run(left, right);
    const double onNote = SignalProbe::toneAmplitude(left, 44100.0 / 238.38, 22050, 22050);
    // One and a half times the note falls midway between the comb's first and second harmonics,
    // where it resonates least. Both tones are measured over the second half, once the ringing has
    // built up.
    const double offNote = SignalProbe::toneAmplitude(left, 44100.0 / 238.38 * 1.5, 22050, 22050);
    EXPECT_GT(onNote, 4.0 * offNote);
    EXPECT_LE(SignalProbe::peak(left), 1.5);
}

TEST_F(SBTonalizerTest, HoldFreezesTheCombAndSweepPulsesIt) {
    tonalizer.start();
    std::vector<float> left = SignalProbe::noise(4000, 72, 0.5f), right = left;
    run(left, right);
    EXPECT_EQ(tonalizer.holdGain(), 0.0f);
    tonalizer.setParameter(3, 0.6f);
    std::vector<float> moreL = SignalProbe::noise(200, 73, 0.5f), moreR = moreL;
    run(moreL, moreR);
    // The gain fades to 1 rather than switching, so a block must be run before it is read.
    EXPECT_EQ(tonalizer.holdGain(), 1.0f);  // within 64 frames
    std::vector<float> silenceL(22050, 0.0f), silenceR = silenceL;
    run(silenceL, silenceR);
    // With silent input for half a second, sound in the last 2000 frames can only come from what
    // the comb holds.
    EXPECT_GT(SignalProbe::peak(std::vector<float>(silenceL.end() - 2000, silenceL.end())), 0.01);

    tonalizer.setOption(3, 1);
    tonalizer.setParameter(3, 1.0f);
    EXPECT_EQ(tonalizer.sweepPeriod(), 689u);  // 22050 >> 5
}

TEST_F(SBTonalizerTest, ASlowTempoNeedsNoNewMemory) {
    engine.info.setTempo(45.0);
    const platform::rt::AudioThreadScope audioThread;
    const qbtest::AllocationCounter allocations;
    tonalizer.bpmChanged(45.0);
    EXPECT_EQ(allocations.count(), 0u);
    // Four beats at 45 BPM, 4 * 58800 frames, against 88200 at 120 BPM; the longer ring must fit
    // in memory the effect already owns.
    EXPECT_EQ(tonalizer.ringLength(), 235200u);
}
