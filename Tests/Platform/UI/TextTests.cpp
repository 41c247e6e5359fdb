/*
 * Checks text from three sides: where single lines and wrapped layouts place their ink, how HTML
 * turns into attributed runs, and when neighbouring runs merge. Attributed strings are built by a
 * helper or parsed from HTML, then measured, drawn into small bitmaps or walked run by run.
 * Drawing tests compare the measured bounds with the pixels found, which means converting between
 * upward drawing coordinates and downward image rows.
 */
#include "Platform/UI/AttributedString.h"
#include "Platform/UI/TextLayout.h"
#include "Platform/UI/TextLine.h"

#include "Support/GuiApplicationSuite.h"
#include "Support/PixelProbe.h"
#include "Support/TemporaryFolder.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::AttributedString;
using platform::Color;
using platform::Font;
using platform::Rect;

class TextTest : public qbtest::GuiApplicationSuite {};

// Gives the whole string a single run with a font and a colour, so layouts depend on nothing but
// the text and size passed in.
platform::Ref<AttributedString> text(const std::string& string, double size, const platform::Ref<Color>& color = Color::blackColor())
{
    return platform::make<AttributedString>(
        string, platform::ValueDictionary{{AttributedString::kFontAttribute, platform::Value(Font::systemFont(size))},
                                          {AttributedString::kForegroundColorAttribute, platform::Value(color)}});
}

// The bounding box of the pixels with any coverage, in pixel coordinates (top-left origin).
Rect inkOf(const platform::Image& image)
{
    return qbtest::inkBounds(image);
}

TEST_F(TextTest, ALineKnowsWhereItsInkFallsAndDrawsItThere)
{
    const platform::TextLine line(*text("Hg", 20));
    ASSERT_FALSE(line.isEmpty());
    const Rect bounds = line.imageBounds();
    // Bounds are relative to the baseline with y upwards, so a descender gives a negative lower
    // edge.
    EXPECT_LT(bounds.y, -2.0);           // the g reaches below the baseline
    EXPECT_GT(bounds.maxY(), 12.0);      // the H stands about three quarters of the size high
    EXPECT_LT(bounds.maxY(), 17.0);
    EXPECT_GT(bounds.width, 20.0);
    // The line's width is its advance, which can fall slightly short of the ink where a glyph
    // reaches past its own cell, hence the slack of 2.
    EXPECT_GT(line.width(), bounds.width - 2.0);

    auto context = platform::GraphicsContext::makeBitmap(64, 40);   // y upwards
    // The point is the start of the baseline, not a corner of the text: 10 leaves room below it
    // for the g.
    line.draw(*context, {4, 10});
    const Rect ink = inkOf(*context->makeImage());
    // In memory rows run downwards: the ink's top row is 40 − (10 + its top).
    EXPECT_NEAR(ink.x, 4 + bounds.x, 1.0);
    EXPECT_NEAR(ink.y, 40 - (10 + bounds.maxY()), 1.0);
    // Partly covered edge pixels count as ink and widen the box to whole pixels, so sizes can
    // differ by a little more than one.
    EXPECT_NEAR(ink.height, bounds.height, 1.5);
    EXPECT_NEAR(ink.width, bounds.width, 1.5);
}

TEST_F(TextTest, TextComesInItsColourAndWrapsWithinAWidth)
{
    auto context = platform::GraphicsContext::makeBitmap(40, 20);
    platform::TextLine(*text("M", 18, Color::rgb(1, 0, 0))).draw(*context, {2, 4});
    const auto image = context->makeImage();
    bool sawRed = false;
    // Edge pixels are blended and differ from pure red. One fully covered pixel in opaque red
    // (alpha first, 0xFFFF0000) is enough to prove the colour.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            if (image->pixelAt(x, y) == 0xFFFF0000u) sawRed = true;
    EXPECT_TRUE(sawRed);

    // The two numbers are the width and the greatest number of lines, and 0 lifts either limit:
    // the first layout never wraps, the second wraps freely, the third stops after two lines.
    const platform::TextLayout oneLine(*text("one two three four", 12), 0, 0, platform::TextAlignment::left);
    const platform::TextLayout wrapped(*text("one two three four", 12), 40, 0, platform::TextAlignment::left);
    const platform::TextLayout cut(*text("one two three four", 12), 40, 2, platform::TextAlignment::left);
    EXPECT_EQ(oneLine.lineCount(), 1);
    EXPECT_GT(wrapped.lineCount(), 2);
    EXPECT_EQ(cut.lineCount(), 2);
    EXPECT_LE(cut.size().width, 40.5);
    EXPECT_NEAR(cut.size().height, 2 * Font::systemFont(12)->lineHeight(), 1.0);
}

TEST_F(TextTest, HTMLBecomesRunsWithFontsAndColours)
{
    const auto html = AttributedString::fromHTML(
        "<p style=\"font-family:'DejaVu Sans'; font-size:14px\">Deck <b>Red</b> "
        "<span style=\"color:#ff0000; font-size:20px\">x</span></p><p>two</p>");
    // The break between paragraphs becomes one line feed, and none follows the last paragraph.
    EXPECT_EQ(html->string(), "Deck Red x\ntwo");
    // Set only when the expected run turns up. Checking them after the loop makes the test fail if
    // the run is missing, which the checks inside would not notice.
    bool bold = false, red = false;
    for (const auto& run : html->runs()) {
        const Font* font = run.attributes.at(AttributedString::kFontAttribute).as<Font>();
        ASSERT_NE(font, nullptr);
        if (run.text == "Red") {
            bold = font->isBold();
            // Bold changes the weight alone; the size still comes from the enclosing paragraph.
            EXPECT_EQ(font->pointSize(), 14.0);
        }
        if (run.text.starts_with("x")) {   // the line break joins the run before it
            const auto found = run.attributes.find(AttributedString::kForegroundColorAttribute);
            red = found != run.attributes.end() && found->second.as<Color>()->argb() == 0xFFFF0000u;
            EXPECT_EQ(font->pointSize(), 20.0);
        }
    }
    EXPECT_TRUE(bold);
    EXPECT_TRUE(red);
}

TEST_F(TextTest, HTMLLoadsNothingItNames)
{
    const qbtest::TemporaryFolder folder;
    // Both files really exist under the paths used, so a missing effect cannot be put down to a
    // broken reference.
    const std::string sheet = folder.writeFile("green.css", "p { color: #00ff00; }");
    folder.writeFile("picture.png", "not really a picture");
    const auto html = AttributedString::fromHTML("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"file://" + sheet +
                                                 "\"></head><body><p>plain<img src=\"file://" + folder.pathOf("picture.png") +
                                                 "\"></p></body></html>");
    // The image leaves no placeholder character in the string either.
    EXPECT_EQ(html->string(), "plain");
    for (const auto& run : html->runs()) {
        const auto found = run.attributes.find(AttributedString::kForegroundColorAttribute);
        // A run may have no colour or some other one; only the sheet's green would show that it
        // was read.
        if (found != run.attributes.end()) {
            EXPECT_NE(found->second.as<Color>()->argb(), 0xFF00FF00u);
        }
    }
}

TEST_F(TextTest, AttributedTextJoinsRunsOfLikeAttributes)
{
    const auto first = text("ab", 12);
    const auto joined = first->appending(*text("cd", 12));
    // The two pieces got their attributes from separate calls, so runs merge by equal values. A
    // font of 13 instead of 12 is enough to keep them apart.
    EXPECT_EQ(joined->runs().size(), 1u);
    EXPECT_EQ(joined->string(), "abcd");
    EXPECT_TRUE(joined->isEqual(*text("abcd", 12)));
    EXPECT_EQ(first->appending(*text("cd", 13))->runs().size(), 2u);
}

}  // namespace
