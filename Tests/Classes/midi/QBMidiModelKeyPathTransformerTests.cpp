/*
 * Checks the titles that key paths get for display, with the deck added in brackets on request.
 * The table calls the transformer directly with its extra arguments, and the last test reaches it
 * through the registry by name, where only the plain transformation is available. A path without a
 * title comes back unchanged.
 */
#include "Classes/midi/QBMidiModelKeyPathTransformer.h"

#include "Platform/Foundation/ValueTransformerRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TitleCase {
    const char* keyPath;
    // When false, the deck is left out of the title even if a prefix is given.
    bool addingTurntableNumber;
    const char* prefix;
    const char* title;
};

class QBMidiModelKeyPathTransformerTest : public ::testing::TestWithParam<TitleCase> {};

// Titles from the bundled "MidiModelKeyPath" table.
TEST_P(QBMidiModelKeyPathTransformerTest, TitlesAKeyPath)
{
    const TitleCase& c = GetParam();
    const platform::Value title = QBMidiModelKeyPathTransformer::valueTransformer().transformedValueAddingTurntableNumberWithPrefix(
        platform::Value(std::string(c.keyPath)), c.addingTurntableNumber, c.prefix);
    EXPECT_EQ(title.toString(), c.title);
}

// The prefix stands before the deck number inside the brackets: "Deck" gives "(Deck 2)", an empty
// one "(1)". A path that is only a deck is titled by itself, and application paths have no number
// to add.
INSTANTIATE_TEST_SUITE_P(
    Cases, QBMidiModelKeyPathTransformerTest,
    ::testing::Values(TitleCase{"turntable1", true, "", "Deck 1"}, TitleCase{"turntableSelected", true, "", "Selected Deck"},
                      TitleCase{"turntable1.playPause", true, "", "Play/Pause (1)"},
                      TitleCase{"turntable2.playPause", true, "Deck", "Play/Pause (Deck 2)"},
                      TitleCase{"turntable1.playPause", false, "Deck", "Play/Pause"},
                      TitleCase{"turntableSelected.playPause", true, "", "Play/Pause (Selected)"},
                      TitleCase{"application.playPause", true, "Deck", "Play/Pause Active Deck"},
                      TitleCase{"turntable1.noSuchAction", true, "", "turntable1.noSuchAction"},
                      TitleCase{"mixer.noSuchKey", true, "", "mixer.noSuchKey"}));

TEST(QBMidiModelKeyPathTransformerRegistryTest, IsRegisteredUnderItsNameAndTitlesOnlyStrings)
{
    const auto registered = platform::ValueTransformerRegistry::shared().lookup("QBMidiModelKeyPathTransformer");
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->transformedValue(platform::Value(std::string("turntable2.gotoZero"))).toString(), "Go to Start (2)");
    // A value that is not a string gives none instead of a converted text.
    EXPECT_TRUE(registered->transformedValue(platform::Value(3.0)).isNone());
    EXPECT_FALSE(registered->allowsReverseTransformation());
}

}  // namespace
