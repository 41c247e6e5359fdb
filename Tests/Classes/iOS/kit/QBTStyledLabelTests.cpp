/*
 * Checks a label that draws plain or attributed text, by looking at the pixels of a small window
 * as well as at the label's own answers. The fixture puts one label over the whole window, and its
 * helpers draw a frame and then count redraws, measure the ink or search for a colour. The tests
 * cover placement by content mode, when default attributes are applied, switching to the alternate
 * text, skipped redraws, values that are no text, and the accessibility value.
 */
#include "Classes/iOS/kit/QBTStyledLabel.h"

#include "Support/GuiApplicationSuite.h"
#include "Support/PixelProbe.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/TextLine.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

namespace {

using platform::AttributedString;
using platform::Color;
using platform::ContentMode;
using platform::make;
using platform::Rect;
using platform::Value;
using platform::ValueDictionary;

constexpr double kWidth = 80.0, kHeight = 40.0;
// Opaque black with alpha in the top byte, then red, green and blue; the colours searched for
// below are written the same way.
constexpr std::uint32_t kBlack = 0xFF000000u;

ValueDictionary attributes(const platform::Ref<Color>& color)
{
    return {{AttributedString::kFontAttribute, Value(platform::Font::systemFont(20.0))},
            {AttributedString::kForegroundColorAttribute, Value(color)}};
}

// The window and the label are member initialisers, so both exist by the time the constructor's
// body joins them.
class QBTStyledLabelTest : public qbtest::GuiApplicationSuite {
protected:
    QBTStyledLabelTest()
    {
        // One pixel per point, so ink measured in pixels can be compared with bounds in points.
        window->setScale(1.0);
        window->addSubview(label);
        // This first frame uses up the initial drawing, so that redraws() later counts what a test
        // itself has changed.
        window->drawFrame();
    }
    /// Draws what changed and tells how many contents were drawn anew.
    std::uint64_t redraws()
    {
        // The statistic keeps running over the window's life, hence the difference of two
        // readings.
        const std::uint64_t before = window->statistics().contentDraws;
        window->drawFrame();
        return window->statistics().contentDraws - before;
    }
    /// The ink of the last frame, black being the empty window.
    Rect ink()
    {
        window->drawFrame();
        return qbtest::inkBounds(*window->snapshot(), kBlack);
    }
    bool shows(std::uint32_t colour)
    {
        // Draws first, so a change made just before the call is already in the snapshot.
        window->drawFrame();
        const auto shot = window->snapshot();
        for (int y = 0; y < shot->pixelHeight(); ++y)
            for (int x = 0; x < shot->pixelWidth(); ++x)
                if (qbtest::colorsNear(shot->pixelAt(x, y), colour, 8)) return true;
        return false;
    }

    platform::Ref<platform::Window> window = make<platform::Window>(Rect{0, 0, kWidth, kHeight});
    platform::Ref<QBTStyledLabel> label = make<QBTStyledLabel>(Rect{0, 0, kWidth, kHeight});
};

enum class Across { left, middle, right };
enum class Up { bottom, middle, top };

// One content mode with the edge or middle it should bring the ink to, across and up.
struct PlacementCase {
    ContentMode mode;
    Across across;
    Up up;
};

class QBTStyledLabelPlacementTest : public QBTStyledLabelTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(QBTStyledLabelPlacementTest, PlacesTheTextsInkByItsContentMode)
{
    const auto text = make<AttributedString>("H", attributes(Color::whiteColor()));
    // The image bounds need not start at the text position, so the formulas below place c's edges
    // and middles and not the position itself. With c.x 2 and c.width 14, c.midX() is 9 and
    // centring in 80 gives x = 40 - 9 = 31.
    const Rect c = platform::TextLine(*text).imageBounds();   // y upwards from the text position
    label->setTextContentMode(GetParam().mode);
    label->setText(Value(text));
    const Rect drawn = ink();

    // The text position, y upwards from the bottom edge.
    const double x = GetParam().across == Across::left     ? 0.0
                     : GetParam().across == Across::middle ? kWidth / 2.0 - c.midX()
                                                           : kWidth - c.maxX();
    // The same reckoning upwards: with c.y 0 and c.height 14, the middle gives y = 20 - 7 = 13 and
    // the top gives y = 40 - 14 = 26.
    const double y = GetParam().up == Up::bottom ? 0.0 : GetParam().up == Up::middle ? kHeight / 2.0 - c.midY() : kHeight - c.maxY();
    EXPECT_DOUBLE_EQ(label->textBounds().x, x);
    EXPECT_DOUBLE_EQ(label->textBounds().y, y);
    EXPECT_DOUBLE_EQ(label->textBounds().width, c.width);
    EXPECT_DOUBLE_EQ(label->textBounds().height, c.height);
    // In the picture rows run downwards.
    EXPECT_NEAR(drawn.x, x + c.x, 1.0);
    // Turns the upward measure into a row. With y 13 and c.maxY() 14 the ink's top lies 27 above
    // the bottom edge, which is row 40 - 27 = 13. A pixel of slack allows for edges that fall
    // between pixels.
    EXPECT_NEAR(drawn.y, kHeight - (y + c.maxY()), 1.0);
    EXPECT_LE(drawn.width, c.width + 1.0);   // the ink stays inside the line's image bounds
}

INSTANTIATE_TEST_SUITE_P(Modes, QBTStyledLabelPlacementTest,
                         ::testing::Values(PlacementCase{ContentMode::scaleToFill, Across::left, Up::bottom},
                                           PlacementCase{ContentMode::center, Across::middle, Up::middle},
                                           PlacementCase{ContentMode::top, Across::middle, Up::top},
                                           PlacementCase{ContentMode::bottom, Across::middle, Up::bottom},
                                           PlacementCase{ContentMode::left, Across::left, Up::middle},
                                           PlacementCase{ContentMode::right, Across::right, Up::middle},
                                           PlacementCase{ContentMode::topLeft, Across::left, Up::top},
                                           PlacementCase{ContentMode::topRight, Across::right, Up::top},
                                           PlacementCase{ContentMode::bottomLeft, Across::left, Up::bottom},
                                           PlacementCase{ContentMode::bottomRight, Across::right, Up::bottom}));

TEST_F(QBTStyledLabelTest, PlainTextsTakeTheDefaultAttributesOfTheMomentTheyAreSet)
{
    label->setTextContentMode(ContentMode::center);
    label->setDefaultAttributes(attributes(Color::rgb(1, 0, 0)));
    label->setText(Value("H"));
    // Replacing the defaults leaves the text already set alone, so the red one must still show in
    // the next frame.
    label->setDefaultAttributes(attributes(Color::rgb(0, 1, 0)));
    EXPECT_TRUE(shows(0xFFFF0000u));
    EXPECT_FALSE(shows(0xFF00FF00u));

    label->setText(Value("HH"));
    EXPECT_TRUE(shows(0xFF00FF00u));
    EXPECT_FALSE(shows(0xFFFF0000u));
}

TEST_F(QBTStyledLabelTest, TheAlternateTextShowsWhileAlternateIsSet)
{
    label->setTextContentMode(ContentMode::center);
    label->setDefaultAttributes(attributes(Color::rgb(1, 0, 0)));
    // The alternate text has defaults of its own; the different colours tell the pixel search
    // which text was drawn.
    label->setAlternateDefaultAttributes(attributes(Color::rgb(0, 0, 1)));
    label->setText(Value("128.0"));
    label->setAlternateText(Value("+2.5%"));
    EXPECT_TRUE(shows(0xFFFF0000u));

    label->setAlternate(true);
    EXPECT_TRUE(shows(0xFF0000FFu));
    EXPECT_FALSE(shows(0xFFFF0000u));
    label->setAlternate(false);
    EXPECT_TRUE(shows(0xFFFF0000u));
}

TEST_F(QBTStyledLabelTest, TheVeryTextTwiceRedrawsOnce)
{
    const auto text = make<AttributedString>("H", attributes(Color::whiteColor()));
    label->setText(Value(text));
    EXPECT_EQ(redraws(), 1u);
    // The same object in a new Value counts as no change, so nothing is drawn.
    label->setText(Value(text));
    EXPECT_EQ(redraws(), 0u);
    label->setText(Value(make<AttributedString>("H", attributes(Color::whiteColor()))));   // equal, but a new text
    EXPECT_EQ(redraws(), 1u);

    label->setText(Value("plain"));
    EXPECT_EQ(redraws(), 1u);
    // Plain strings are compared by content, unlike the attributed texts above, where a new object
    // with equal content does redraw.
    label->setText(Value(std::string("plain")));
    EXPECT_EQ(redraws(), 0u);
    // The flag is already false, so setting it again must not mark the label for drawing.
    label->setAlternate(false);
    EXPECT_EQ(redraws(), 0u);
}

TEST_F(QBTStyledLabelTest, TextsOfOtherKindsDrawNothing)
{
    label->setDefaultAttributes(attributes(Color::whiteColor()));
    label->setText(Value(128));
    // A number is kept as the label's text but yields no attributed string, which leaves the
    // window without ink.
    EXPECT_EQ(label->formatTextIsAlternate(label->text(), false), nullptr);
    EXPECT_EQ(ink().width, 0.0);
}

TEST_F(QBTStyledLabelTest, TheAccessibilityValueIsThePlainText)
{
    EXPECT_TRUE(label->accessibilityValue().isNone());
    label->setText(Value("120"));
    EXPECT_EQ(label->accessibilityValue().toString(), "120");
    label->setText(Value(make<AttributedString>("121", attributes(Color::whiteColor()))));
    EXPECT_EQ(label->accessibilityValue().toString(), "121");
    // Replacing a text with a number must also clear the accessibility value; "121" may not
    // linger.
    label->setText(Value(122));
    EXPECT_TRUE(label->accessibilityValue().isNone());
}

}  // namespace
