/*
 * Exercises the details view of a media row in two ways: by reading the text attributes it would
 * draw with, and by drawing it in a window and looking at the pixels. The attribute tests change
 * state step by step on one view, so each expectation depends on the setters called before it. The
 * look tests run once per theme through the shared theme manager, and clear that theme afterwards.
 */
#include "Pellucor/look/VQMediaDetailsView.h"
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"

#include "Platform/UI/AttributedString.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/PixelProbe.h"
#include "Support/ReferenceImage.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

Ref<Color> colorOf(const ValueDictionary& attributes)
{
    return Ref<Color>(attributes.at(AttributedString::kForegroundColorAttribute).as<Color>());
}

class VQMediaDetailsViewTest : public qbtest::GuiApplicationSuite {};

TEST_F(VQMediaDetailsViewTest, TextColoursFollowTheRowsState)
{
    const auto view = make<VQMediaDetailsView>(Rect{0, 0, 200, 44});
    view->setTitleColor(Color::rgb(0, 0, 1));
    view->setDisabledColor(Color::white(0.5));
    // Not enabled until its owner says so.
    EXPECT_EQ(colorOf(view->titleAttributes())->argb(), Color::white(0.5)->argb());
    view->setEnabled(true);
    // Colours compare as alpha, red, green, blue bytes: rgb(0, 0, 1) is opaque blue, 0xFF0000FF.
    EXPECT_EQ(colorOf(view->titleAttributes())->argb(), 0xFF0000FFu);
    view->setHighlighted(true);
    EXPECT_EQ(colorOf(view->titleAttributes())->argb(), 0xFF0000FFu);  // no highlighted colour: its own
    view->setHighlightedColor(Color::whiteColor());
    EXPECT_EQ(colorOf(view->titleAttributes())->argb(), 0xFFFFFFFFu);
    // One highlighted colour serves both lines; the subtitle takes it without having a colour of
    // its own.
    EXPECT_EQ(colorOf(view->subtitleAttributes())->argb(), 0xFFFFFFFFu);
    view->setHighlighted(false);
    EXPECT_EQ(colorOf(view->subtitleAttributes())->argb(), 0xFF000000u);  // none of its own: black
    EXPECT_DOUBLE_EQ(view->subtitleAttributes().at(AttributedString::kFontAttribute).as<Font>()->pointSize(), 14);
}

TEST_F(VQMediaDetailsViewTest, SetsOfRicherViewsChangeNothingElse)
{
    const auto view = make<VQMediaDetailsView>();
    const auto red = Color::rgb(1, 0, 0);
    view->setStyles(Value(ValueDictionary{{"bpmColor", Value(red)}, {"titleColor", Value(red)}, {"subtitleFont", Value::null()}}));
    // Compares addresses, so the view must keep the very colour object from the set, not an equal
    // copy.
    EXPECT_EQ(view->titleColor().get(), red.get());
}

TEST_F(VQMediaDetailsViewTest, ASelectedRowDrawsNoFill)
{
    for (const bool selected : {false, true}) {
        auto window = make<Window>(Rect{0, 0, 64, 32});
        window->setBackgroundColor(Color::rgb(0, 1, 0));
        auto view = make<VQMediaDetailsView>(Rect{0, 0, 64, 32});
        // With the view not opaque, the green window shows wherever the view paints nothing, so
        // green at the centre means no fill and red means the fill was drawn.
        view->setOpaque(false);
        view->setBackgroundFillColor(Color::rgb(1, 0, 0));
        view->setSelected(selected);
        window->addSubview(view);
        window->drawFrame();
        EXPECT_TRUE(qbtest::pixelNear(*window->snapshot(), 32, 16, selected ? 0xFF00FF00u : 0xFFFF0000u)) << selected;
    }
}

class VQMediaDetailsViewLookTest : public qbtest::GuiApplicationSuite, public ::testing::WithParamInterface<bool> {
protected:
    // The manager is shared by the whole process, so a theme left set would reach the tests that
    // run later.
    void TearDown() override { VQPellucorThemeManager::sharedManager().setTheme(nullptr); }
};

TEST_P(VQMediaDetailsViewLookTest, DrawsTitleAndSubtitleAsTheReference)
{
    const bool dark = GetParam();
    // Both branches are converted to the base reference because the conditional operator needs one
    // common type.
    const Ref<VQTTheme> theme = dark ? Ref<VQTTheme>(make<VQPellucorIOS7DarkTheme>()) : Ref<VQTTheme>(make<VQPellucorIOS7LightTheme>());
    VQPellucorThemeManager::sharedManager().setTheme(theme);
    auto window = make<Window>(Rect{0, 0, 128, 48});
    auto view = make<VQMediaDetailsView>(Rect{0, 0, 128, 48});
    view->setThemeStyleName(Value("itunesTableCellDetailsViewStyles"));
    view->setInsetColor(theme->insetColor());
    view->setEnabled(true);
    // Long enough to overrun 128 points, which makes the truncation checked below happen.
    view->setTitle(std::string("Midnight City Extended Mix"));
    view->setSubtitle(std::string("Nightline"));
    window->addSubview(view);
    window->drawFrame();
    const auto image = window->snapshot();
    EXPECT_TRUE(qbtest::matchesReference(*image, std::string("look/details-") + (dark ? "dark" : "light")));
    // The title sits on the middle line, cut before the right edge.
    const Rect ink = qbtest::inkBounds(*image, theme->backgroundColor()->argb());
    // Ink is what differs from the theme's ground; it must stay between 5 and 123, a margin of 5
    // points on either side.
    EXPECT_LE(ink.maxX(), 128 - 5);
    EXPECT_GE(ink.x, 5);
}

// The suffix names each run after its theme, so a failure reads Dark or Light and not an index.
INSTANTIATE_TEST_SUITE_P(LightAndDark, VQMediaDetailsViewLookTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

}  // namespace
