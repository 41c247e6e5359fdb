#include "Pellucor/look/VQMediaSectionHeader.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTMediaGroupTableHeaderView.h"

#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/PixelProbe.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class VQMediaHeadersTest : public qbtest::GuiApplicationSuite {
protected:
    void SetUp() override { VQPellucorThemeManager::sharedManager().setTheme(nullptr); }
    void TearDown() override { VQPellucorThemeManager::sharedManager().setTheme(nullptr); }
};

TEST_F(VQMediaHeadersTest, TheGroupHeaderEndsItsChainAtMoreWithoutSorting)
{
    auto window = make<Window>(Rect{0, 0, 1200, 480});
    auto header = make<VQTMediaGroupTableHeaderView>(Rect{0, 0, 400, 58});
    header->itemCountLabel()->setText("12 Albums");
    window->addSubview(header);
    EXPECT_TRUE(header->sortEnabled());
    for (const bool sort : {true, false, true}) {
        header->setSortEnabled(sort);
        window->drawFrame();
        EXPECT_EQ(header->sortButton()->isHidden(), !sort);
        const Ref<View> last = sort ? Ref<View>(header->sortButton()) : Ref<View>(header->moreButton());
        EXPECT_DOUBLE_EQ(last->frame().maxX(), 400 - 35) << sort;
        if (sort) {
            EXPECT_DOUBLE_EQ(header->moreButton()->frame().maxX() + 20, header->sortButton()->frame().x);
        }
        EXPECT_DOUBLE_EQ(header->itemCountLabel()->frame().x, 8);
        EXPECT_DOUBLE_EQ(header->moreButton()->frame().midY(), 29);
        EXPECT_DOUBLE_EQ(header->sortButton()->frame().midY(), 29) << "centred even while hidden";
    }
}

TEST_F(VQMediaHeadersTest, TheSectionHeaderDrawsItsLinesAndPlacesItsTitle)
{
    const std::uint32_t ground = 0xFFFFFFFFu, border = 0xFFFF0000u, inset = 0xFF0000FFu;
    struct Case {
        bool top;
        bool withInset;
        std::uint32_t row0, row1, row2, bottom;
    };
    const Case cases[] = {
        {false, false, border, ground, ground, border},   // one line at the top, one at the bottom
        {true, false, border, border, ground, border},    // two at the top
        {false, true, inset, ground, ground, border},
        {true, true, border, inset, ground, border},
    };
    for (const Case& c : cases) {
        auto window = make<Window>(Rect{0, 0, 200, 22});
        auto header = make<VQMediaSectionHeader>(Rect{0, 0, 200, 22});
        header->setBackgroundColor(Color::whiteColor());
        header->setBorderColor(Color::rgb(1, 0, 0));
        if (c.withInset) header->setInsetColor(Color::rgb(0, 0, 1));
        header->setDrawTopBorder(c.top);
        window->addSubview(header);
        window->drawFrame();
        const auto picture = window->snapshot();
        const auto note = std::string(c.top ? "top" : "no top") + (c.withInset ? ", inset" : "");
        EXPECT_TRUE(qbtest::pixelNear(*picture, 100, 0, c.row0)) << note;
        EXPECT_TRUE(qbtest::pixelNear(*picture, 100, 1, c.row1)) << note;
        EXPECT_TRUE(qbtest::pixelNear(*picture, 100, 2, c.row2)) << note;
        EXPECT_TRUE(qbtest::pixelNear(*picture, 0, 21, c.bottom)) << note;
        EXPECT_TRUE(qbtest::pixelNear(*picture, 199, 21, c.bottom)) << note;
    }

    auto header = make<VQMediaSectionHeader>(Rect{0, 0, 300, 30});
    header->label()->setText("A");
    header->setNeedsLayout();
    header->layoutIfNeeded();
    const Rect label = header->label()->frame();
    EXPECT_DOUBLE_EQ(label.x, 8);
    EXPECT_DOUBLE_EQ(label.maxX(), 295);
    EXPECT_DOUBLE_EQ(label.midY(), 15);
    EXPECT_GT(label.height, 0);
    // The header's set names its label's too.
    header->setThemeStyleName(Value(std::string("itunesSectionHeaderStyles")));
    EXPECT_EQ(header->label()->themeStyleName(), Value(std::string("itunesSectionHeaderStyles")));
}

}  // namespace
