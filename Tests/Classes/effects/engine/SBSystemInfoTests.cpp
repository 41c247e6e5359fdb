/*
 * Pins the timing values and lookup tables that the effects read from the shared SBSystemInfo. The
 * first tests take the starting values, then change the rate or the tempo alone and check which
 * derived fields follow. The last two rebuild or sample the note and semitone tables, whose
 * entries pair a value with a slope for linear interpolation. Most comparisons are exact, so a
 * change in float rounding fails them too.
 */
#include "Classes/effects/engine/SBSystemInfo.h"

#include "EngineTiming.h"

#include <gtest/gtest.h>

TEST(SBSystemInfoTest, StartsAt120BpmAnd44100Hz) {
    const qbtest::EngineTiming t;
    const SBSystemInfo& s = t.info;
    EXPECT_EQ(s.tempo(), 120.0);
    EXPECT_EQ(s.framesPerBeat(), 22050.0f);
    EXPECT_EQ(s.controlPeriodFloat(), 200.0f);
    EXPECT_EQ(s.controlPeriod(), 200);
    EXPECT_EQ(s.controlPeriodReciprocal(), 0.005f);
    EXPECT_EQ(s.sampleRate(), 44100.0f);
    EXPECT_EQ(s.beatPosition(), 0.0f);
    // One beat of 22050 frames holds 110.25 periods of 200 frames, so the count keeps its
    // fraction.
    EXPECT_EQ(s.controlPeriodsPerBeat(), 110.25f);
    EXPECT_EQ(s.positionFlag(), 0.0f);
    EXPECT_EQ(s.sampleRateFactor(), 1.0f);
    EXPECT_EQ(s.inverseSampleRate(), 1.0f / 44100.0f);
    EXPECT_EQ(s.twoOverSampleRate(), 2.0f / 44100.0f);
    EXPECT_EQ(s.radiansPerHertz(), 6.2831855f / 44100.0f);
    EXPECT_EQ(s.halfRadiansPerHertz(), 3.1415927f / 44100.0f);
    // Written as reciprocal times period because the comparison is exact, and 200.0f / 44100.0f
    // could round differently.
    EXPECT_EQ(s.secondsPerControlPeriod(), (1.0f / 44100.0f) * 200.0f);
    EXPECT_EQ(s.controlPeriodsPerMillisecond(), 0.2205f);
    EXPECT_EQ(s.framesPerMillisecond(), 44100.0f * 0.001f);  // 44.1000023
    EXPECT_EQ(s.hertzPerRadian(), 7018.733f);
    EXPECT_EQ(s.tableStep(), 1024.0f / 44100.0f);
    EXPECT_TRUE(t.info.initialisableObjects().empty());
}

TEST(SBSystemInfoTest, ANewRateRecomputesTheRateFields) {
    qbtest::EngineTiming t;
    t.info.setSampleRate(48000.0f);
    EXPECT_EQ(t.info.framesPerBeat(), 24000.0f);
    EXPECT_EQ(t.info.controlPeriodsPerBeat(), 120.0f);
    EXPECT_EQ(t.info.sampleRateFactor(), 48000.0f * 2.2675737e-5f);
    EXPECT_EQ(t.info.framesPerMillisecond(), 48000.0f * 0.001f);
    EXPECT_EQ(t.info.controlPeriod(), 200);  // never recomputed
}

TEST(SBSystemInfoTest, ANewTempoRecomputesTheBeatFields) {
    qbtest::EngineTiming t;
    t.info.setTempo(90.0);
    // 44100 * 60 / 90 = 29400 frames a beat, and 29400 / 200 = 147 control periods.
    EXPECT_EQ(t.info.framesPerBeat(), 29400.0f);
    EXPECT_EQ(t.info.controlPeriodsPerBeat(), 147.0f);
    EXPECT_EQ(t.info.sampleRate(), 44100.0f);
    EXPECT_EQ(t.info.positionFlag(), 0.0f);
}

TEST(SBSystemInfoTest, NoteFrequenciesClimbByAFloatSemitone) {
    const qbtest::EngineTiming t;
    const auto& notes = t.info.noteFrequencies();
    // The expected value is built by repeated float multiplication, as the rounding error of each
    // step carries into the next entry; computing each note directly would not match bit for bit.
    float frequency = 1.021975f;
    for (int k = 0; k < SBSystemInfo::kNoteCount; ++k) {
        ASSERT_EQ(notes[k].value, frequency) << "entry " << k;
        if (k + 1 < SBSystemInfo::kNoteCount) {
            ASSERT_EQ(notes[k].slope, frequency * 1.0594631f - frequency);
        }
        frequency *= 1.0594631f;
    }
    EXPECT_NEAR(notes[105].value, 440.0022, 5e-5);  // A4, a hair sharp from the float steps
    EXPECT_NEAR(notes[36].value, 8.1758, 5e-5);     // MIDI note 0
    // The last entry has no successor to subtract, so its slope comes from the semitone factor
    // less one.
    EXPECT_EQ(notes[164].slope, notes[164].value * 0.05946314f);
    EXPECT_EQ(t.info.noteFrequencyAt(105.5f), notes[105].value + 0.5f * notes[105].slope);
    EXPECT_EQ(t.info.noteFrequencyAt(400.0f), notes[164].value);
}

TEST(SBSystemInfoTest, SemitoneRatiosAreExactAtTheOctaves) {
    const qbtest::EngineTiming t;
    EXPECT_EQ(t.info.semitoneRatio(0.0f), 1.0f);
    EXPECT_EQ(t.info.semitoneRatio(12.0f), 2.0f);
    EXPECT_EQ(t.info.semitoneRatio(-12.0f), 0.5f);
    struct Case {
        float semitones;
        float ratio;  // 2^(s/12) in double, stored as float
    };
    for (const Case c : {Case{7.0f, 1.4983071f}, Case{-7.0f, 0.66741991f}, Case{24.0f, 4.0f},
                         Case{128.0f, 1625.4987f}, Case{-128.0f, 6.1519584e-4f}})
        EXPECT_EQ(t.info.semitoneRatio(c.semitones), c.ratio) << c.semitones;
    const auto& ratios = t.info.semitoneRatios();
    EXPECT_EQ(ratios[256].slope, 0.0f);
    EXPECT_EQ(ratios[140].slope, ratios[141].value - ratios[140].value);
    // Entry 128 is 0 semitones, so s semitones start at entry 128 + s: 12 reads entry 140, and
    // 0.25 lies a quarter of the way from entry 128 to 129.
    EXPECT_EQ(t.info.semitoneRatio(0.25f), ratios[128].value + 0.25f * ratios[128].slope);
    EXPECT_EQ(t.info.semitoneRatio(500.0f), ratios[256].value);  // clamped to the table
}
