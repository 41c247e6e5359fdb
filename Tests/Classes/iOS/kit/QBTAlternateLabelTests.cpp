/*
 * Checks which of two texts a QBTAlternateLabel shows through text(), and that a QBTUppercaseLabel
 * upper-cases the text it holds when awakeFromNib runs. The alternate label keeps a main and an
 * alternate text side by side; the alternate flag picks the one shown, and either can be replaced
 * while the other is on show.
 */
#include "Classes/iOS/kit/QBTAlternateLabel.h"
#include "Classes/iOS/kit/QBTUppercaseLabel.h"

#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

namespace {

using platform::make;

class QBTAlternateLabelTest : public qbtest::GuiApplicationSuite {};

TEST_F(QBTAlternateLabelTest, ShowsTheAlternateTextWhileAlternateIsSet)
{
    const auto label = make<QBTAlternateLabel>();
    label->setText("Pitch");
    label->setAlternateText("+1.5%");
    EXPECT_EQ(label->text(), "Pitch");

    label->setAlternate(true);
    EXPECT_TRUE(label->alternate());
    EXPECT_EQ(label->text(), "+1.5%");
    label->setText("Tempo");   // kept for later, not shown meanwhile
    EXPECT_EQ(label->text(), "+1.5%");
    label->setAlternateText("+1.6%");
    EXPECT_EQ(label->text(), "+1.6%");

    label->setAlternate(false);
    EXPECT_EQ(label->text(), "Tempo");
    // The mirror of the step above: a new alternate text must not leak into the label while the
    // main text shows.
    label->setAlternateText("+1.7%");
    EXPECT_EQ(label->text(), "Tempo");
}

TEST_F(QBTAlternateLabelTest, AnInterfaceFilesTextBecomesTheMainText)
{
    const auto label = make<QBTAlternateLabel>();
    // The text arrives by key before awakeFromNib, the order in which a label from an interface
    // file gets it.
    label->setValueForKey(platform::Value("Gain"), platform::Label::kText);   // as the file reader sets it
    label->awakeFromNib();
    label->setAlternateText("-3 dB");
    label->setAlternate(true);
    // Going to the alternate and back proves that the text was stored as the main text; a label
    // that had merely displayed it would have lost it by now.
    label->setAlternate(false);
    EXPECT_EQ(label->text(), "Gain");
}

TEST(QBTUppercaseLabelTest, AnInterfaceFilesTextShowsInUpperCase)
{
    const auto label = make<QBTUppercaseLabel>();
    // The ä is there because upper-casing has to reach beyond ASCII.
    label->setText("Sync lock ä");
    label->awakeFromNib();
    EXPECT_EQ(label->text(), "SYNC LOCK Ä");
}

}  // namespace
