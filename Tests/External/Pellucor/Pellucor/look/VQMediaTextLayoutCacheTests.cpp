/*
 * Checks that the text layout cache reuses a layout for an equal request and drops the least
 * recently used one when full. Two signs tell a hit from a miss: the address of the layout
 * returned and the running count of layouts made. The tests therefore depend on the order of their
 * calls, since every lookup may add a layout or change which one goes next.
 */
#include "Pellucor/look/VQMediaTextLayoutCache.h"

#include "Platform/UI/AttributedString.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// Builds a new dictionary on every call, so two calls with the same size and colour give
// attributes that are equal but not the same object.
ValueDictionary attributesOf(double size, const Ref<Color>& color)
{
    return {{AttributedString::kFontAttribute, Value(Font::systemFont(size))},
            {AttributedString::kForegroundColorAttribute, Value(color)}};
}

class VQMediaTextLayoutCacheTest : public qbtest::GuiApplicationSuite {};

TEST_F(VQMediaTextLayoutCacheTest, KeepsALayoutUntilItsTextAttributesOrWidthChange)
{
    const ValueDictionary plain = attributesOf(14, Color::blackColor());
    const std::string title = "Track 1 (Extended Club Mix)";
    VQMediaTextLayoutCache cache;
    const TextLayout* first = &cache.layout(title, plain, 300);
    // The width is copied out now as a number, to be compared later without relying on this layout
    // still being held.
    const double fullWidth = first->size().width;
    // Equal values, new objects: the same layout.
    EXPECT_EQ(&cache.layout(std::string(title), attributesOf(14, Color::rgb(0, 0, 0)), 300), first);
    EXPECT_EQ(cache.layoutsMade(), 1u);

    struct Case {
        const char* change;
        std::string text;
        ValueDictionary attributes;
        double width;
    };
    // Each case differs from the first request in one part only, so a part left out of the
    // comparison would show up as a hit on the first layout.
    const Case cases[] = {
        {"text", "Track 2 (Extended Club Mix)", plain, 300},
        {"width", title, plain, 60},
        {"font", title, attributesOf(18, Color::blackColor()), 300},
        {"colour", title, attributesOf(14, Color::whiteColor()), 300},
    };
    std::uint64_t made = cache.layoutsMade();
    for (const Case& c : cases) {
        const TextLayout& layout = cache.layout(c.text, c.attributes, c.width);
        // The expected count moves up by one for the first request of a case; the repeat below
        // must leave it there. Starting from 1, the four cases bring it to 5.
        EXPECT_EQ(cache.layoutsMade(), ++made) << c.change;
        EXPECT_EQ(&cache.layout(c.text, c.attributes, c.width), &layout) << c.change;
        EXPECT_EQ(cache.layoutsMade(), made) << c.change;
    }
    // What each layout holds is its own request's: the cut one is narrower, the larger font wider.
    EXPECT_LE(cache.layout(title, plain, 60).size().width, 60);
    EXPECT_GT(cache.layout(title, attributesOf(18, Color::blackColor()), 300).size().width, fullWidth);
    EXPECT_DOUBLE_EQ(cache.layout(title, plain, 300).size().width, fullWidth);
    // Still 5: the three lookups above were all hits, so the first layout outlived the four made
    // after it.
    EXPECT_EQ(cache.layoutsMade(), made);
}

TEST_F(VQMediaTextLayoutCacheTest, DropsTheLayoutUsedLongestAgoWhenFull)
{
    const ValueDictionary plain = attributesOf(14, Color::blackColor());
    VQMediaTextLayoutCache cache;
    const auto text = [](std::size_t index) { return "Row " + std::to_string(index); };
    for (std::size_t index = 0; index < VQMediaTextLayoutCache::kCapacity; ++index) cache.layout(text(index), plain, 200);
    cache.layout(text(0), plain, 200);                                      // the first, used again
    cache.layout(text(VQMediaTextLayoutCache::kCapacity), plain, 200);      // takes the place of the second
    const std::uint64_t made = cache.layoutsMade();
    // With room for 4, say, rows 0 to 3 make four layouts, row 0 again makes none, and row 4 makes
    // the fifth in place of row 1.
    EXPECT_EQ(made, VQMediaTextLayoutCache::kCapacity + 1);
    cache.layout(text(0), plain, 200);
    cache.layout(text(VQMediaTextLayoutCache::kCapacity - 1), plain, 200);
    EXPECT_EQ(cache.layoutsMade(), made);
    // Asked for last on purpose: making row 1 anew pushes out another row, which would upset the
    // two hits checked before it.
    cache.layout(text(1), plain, 200);
    EXPECT_EQ(cache.layoutsMade(), made + 1);
}

}  // namespace
