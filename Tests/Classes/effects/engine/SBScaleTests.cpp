/*
 * Checks the mapping of notes onto numbered scales, first with chosen cases and then over the
 * whole note range, and the lookup of scale names.
 */
#include "Classes/effects/engine/SBScale.h"

#include <gtest/gtest.h>

#include <string>

TEST(SBScaleTest, ScaleNoteKeepsTheScalesNotesAndDropsOthersToTheNextBelow) {
    struct Case {
        std::uint32_t note;
        std::int32_t scale;
        std::uint32_t expected;
    };
    // A drop can exceed one semitone, as 18 to 15 in scale 21 shows. An unknown scale such as 99
    // returns the note unchanged.
    for (const Case c : {Case{61, 1, 60}, Case{66, 1, 65}, Case{64, 1, 64}, Case{71, 1, 71}, Case{60, 1, 60},
                         Case{63, 12, 63}, Case{61, 12, 60}, Case{62, 12, 60},  // below the second degree: the root
                         Case{70, 0, 70}, Case{13, 21, 13}, Case{18, 21, 15}, Case{5, 99, 5}})
        EXPECT_EQ(scaleNote(c.note, c.scale), c.expected) << c.note << " in " << c.scale;
}

TEST(SBScaleTest, EveryScaleKeepsItsOwnNotes) {
    // Chromatic notes mapped onto a scale land on notes the scale keeps as they are.
    for (std::int32_t scale = 0; scale < kScaleCount; ++scale)
        for (std::uint32_t note = 0; note < 128; ++note) {
            const std::uint32_t mapped = scaleNote(note, scale);
            ASSERT_LE(mapped, note);
            // Mapping twice must equal mapping once. A result that moved again would not be a note
            // of its scale.
            ASSERT_EQ(scaleNote(mapped, scale), mapped) << scaleName(scale) << " " << note;
        }
}

TEST(SBScaleTest, Names) {
    EXPECT_STREQ(scaleName(0), "Chromatic");
    EXPECT_STREQ(scaleName(25), "Hngarian Minor");
    EXPECT_STREQ(scaleName(33), "Spanish 8 tone");
    EXPECT_STREQ(scaleName(34), "undefined");
}
