/*
 * Checks where the media headers place their labels and buttons and which lines and grounds they
 * paint. Most tests put a header in a window, draw a frame so that layout runs, then read frames
 * or sample pixels from a snapshot. Flags such as sorting are changed between frames, so the tests
 * also cover a header that has to lay itself out again. The last test hosts the grid header in a
 * real collection view, which makes and sizes it through a data source and delegate.
 */
#include "Pellucor/look/VQMediaSectionHeader.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTMediaGroupCollectionViewHeaderView.h"
#include "Pellucor/look/VQTMediaGroupTableHeaderView.h"

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/PixelProbe.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class VQMediaHeadersTest : public qbtest::GuiApplicationSuite {
protected:
    // Cleared before as well as after, so the colours and sizes expected here don't depend on a
    // theme set by an earlier test.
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
    // Goes off and back on with the same header, so both directions of the change must replace the
    // previous layout.
    for (const bool sort : {true, false, true}) {
        header->setSortEnabled(sort);
        window->drawFrame();
        EXPECT_EQ(header->sortButton()->isHidden(), !sort);
        const Ref<View> last = sort ? Ref<View>(header->sortButton()) : Ref<View>(header->moreButton());
        // The last visible button ends 35 points before the right edge, at 365; hiding the sort
        // button moves the more button there.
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
        // Expected colours of pixel rows 0 to 2 at the top, and of the last row.
        std::uint32_t row0, row1, row2, bottom;
    };
    // The inset line, when there is one, comes directly below the top border: it takes row 0
    // without that border and row 1 with it. Without an inset colour the same line is drawn in the
    // border colour, which is why the second case has border in both rows.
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
        // Left unset in the other cases, since having no inset colour is itself the condition
        // under test.
        if (c.withInset) header->setInsetColor(Color::rgb(0, 0, 1));
        header->setDrawTopBorder(c.top);
        window->addSubview(header);
        window->drawFrame();
        const auto picture = window->snapshot();
        const auto note = std::string(c.top ? "top" : "no top") + (c.withInset ? ", inset" : "");
        EXPECT_TRUE(qbtest::pixelNear(*picture, 100, 0, c.row0)) << note;
        EXPECT_TRUE(qbtest::pixelNear(*picture, 100, 1, c.row1)) << note;
        EXPECT_TRUE(qbtest::pixelNear(*picture, 100, 2, c.row2)) << note;
        // Row 21 is the last of 22. Sampling x at 0 and at 199 shows that the bottom line runs the
        // full width.
        EXPECT_TRUE(qbtest::pixelNear(*picture, 0, 21, c.bottom)) << note;
        EXPECT_TRUE(qbtest::pixelNear(*picture, 199, 21, c.bottom)) << note;
    }

    auto header = make<VQMediaSectionHeader>(Rect{0, 0, 300, 30});
    header->label()->setText("A");
    // This header is in no window, so no frame will lay it out; it is marked and laid out by hand.
    header->setNeedsLayout();
    header->layoutIfNeeded();
    const Rect label = header->label()->frame();
    EXPECT_DOUBLE_EQ(label.x, 8);
    // The label runs from 8 to 5 points before the right edge, 300 - 5 = 295, and is centred on
    // half the height, 15.
    EXPECT_DOUBLE_EQ(label.maxX(), 295);
    EXPECT_DOUBLE_EQ(label.midY(), 15);
    EXPECT_GT(label.height, 0);
    // The header's set names its label's too.
    header->setThemeStyleName(Value(std::string("itunesSectionHeaderStyles")));
    EXPECT_EQ(header->label()->themeStyleName(), Value(std::string("itunesSectionHeaderStyles")));
}

TEST_F(VQMediaHeadersTest, ASectionHeaderShownAgainInANewGroundShowsItWholeUnderItsTitle)
{
    auto window = make<Window>(Rect{0, 0, 200, 27});
    auto header = VQMediaSectionHeader::headerWithTitle("A", {});
    header->setFrame({0, 0, 200, 27});
    header->setBackgroundColor(Color::whiteColor());
    window->addSubview(header);
    // The first frame makes the header draw in white, so the second one tests repainting after a
    // change of ground and not a first drawing.
    window->drawFrame();
    EXPECT_TRUE(qbtest::pixelNear(*window->snapshot(), 2, 13, 0xFFFFFFFFu));
    // A new look's ground, as a theme change sets it: the edges, around the title and under it.
    header->setBackgroundColor(Color::rgb(0.043, 0.047, 0.051));
    window->drawFrame();
    const auto picture = window->snapshot();
    // Two opposite corners, a point left of the title, one above it and one to the right of its
    // single letter; a label that kept the old white behind its text would show up here.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{2, 13}, std::pair{199, 26}, std::pair{100, 2}, std::pair{150, 13}})
        EXPECT_TRUE(qbtest::pixelNear(*picture, x, y, Color::rgb(0.043, 0.047, 0.051)->argb())) << x << ", " << y;
}

TEST_F(VQMediaHeadersTest, TheGridHeaderPlacesItsControlsInItsTopBandAndTheStripUnderThem)
{
    struct Case {
        double width;
        bool sort;
        bool strip;
        // The gap expected between the more and sort buttons.
        double spacing;
    };
    // In this wide window the gap turns on the header's width: 320 still gives 20, while 319 gives
    // 10.
    const Case cases[] = {{320, true, false, 20}, {319, true, false, 10}, {400, false, true, 20}, {400, true, true, 20}};
    for (const Case& c : cases) {
        const std::string note = std::to_string(c.width) + (c.sort ? " sort" : "") + (c.strip ? " strip" : "");
        auto window = make<Window>(Rect{0, 0, 1200, 480});
        // 116 is two bands of 58: the controls in the upper one, the section strip in the lower
        // one.
        auto header = make<VQTMediaGroupCollectionViewHeaderView>(Rect{0, 0, c.width, 116});
        header->itemCountLabel()->setText("12 Albums");
        header->sectionHeaderView()->label()->setText("A");
        window->addSubview(header);
        EXPECT_TRUE(header->sortEnabled());
        EXPECT_FALSE(header->showSectionHeaderView());
        // Drawn once before the flags change, so the empty constraints below come from the setters
        // and not from a header that was never laid out.
        window->drawFrame();
        header->setSortEnabled(c.sort);
        header->setShowSectionHeaderView(c.strip);
        // The first two cases pass the values the header already has, so the setters must drop the
        // constraints even when nothing changes.
        EXPECT_TRUE(header->layoutConstraints().empty()) << note << ": a flag drops the constraints";
        window->drawFrame();
        EXPECT_DOUBLE_EQ(header->spacing(), c.spacing) << note;
        // The band keeps its height of 58 with or without the strip, so the controls stay centred
        // at 29 in a header 116 high.
        EXPECT_EQ(header->controlsSpacerView()->frame(), (Rect{0, 0, c.width, 58})) << note;
        const Ref<View> last = c.sort ? Ref<View>(header->sortButton()) : Ref<View>(header->moreButton());
        EXPECT_DOUBLE_EQ(last->frame().maxX(), c.width - 35) << note;
        if (c.sort) { EXPECT_DOUBLE_EQ(header->moreButton()->frame().maxX() + c.spacing, header->sortButton()->frame().x) << note; }
        EXPECT_EQ(header->sortButton()->isHidden(), !c.sort) << note;
        EXPECT_DOUBLE_EQ(header->itemCountLabel()->frame().x, 8) << note;
        EXPECT_DOUBLE_EQ(header->moreButton()->frame().midY(), 29) << note << ": centred on the band, not the header";
        EXPECT_EQ(header->sectionHeaderView()->isHidden(), !c.strip) << note;
        if (c.strip) {
            EXPECT_EQ(header->sectionHeaderView()->frame(), (Rect{0, 58, c.width, 58})) << note;
            EXPECT_DOUBLE_EQ(header->sectionHeaderView()->label()->frame().x, 8) << note;
        }
    }
    // In a window of the compact size class the gap is 10 whatever the width.
    auto narrow = make<Window>(Rect{0, 0, 500, 480});
    auto header = make<VQTMediaGroupCollectionViewHeaderView>(Rect{0, 0, 480, 58});
    narrow->addSubview(header);
    narrow->drawFrame();
    EXPECT_FALSE(header->isFullScreen());
    // A header 480 wide would get 20 in the window of 1200 above; here the window, 500 wide,
    // decides.
    EXPECT_DOUBLE_EQ(header->spacing(), 10);
}

TEST_F(VQMediaHeadersTest, TheGridHeaderDrawsItsGroundAndBorderOnlyWithAGround)
{
    // The ground governs the border too: without one, the border colour is set but the window's
    // green shows at every sampled point.
    for (const bool ground : {false, true}) {
        auto window = make<Window>(Rect{0, 0, 200, 58});
        window->setBackgroundColor(Color::rgb(0, 1, 0));
        auto header = make<VQTCollectionViewHeaderView>(Rect{0, 0, 200, 58});
        header->setBackgroundColor(ground ? Color::whiteColor() : nullptr);
        header->setBorderColor(Color::rgb(1, 0, 0));
        window->addSubview(header);
        window->drawFrame();
        const auto picture = window->snapshot();
        const std::uint32_t green = 0xFF00FF00u, white = 0xFFFFFFFFu, red = 0xFFFF0000u;
        EXPECT_TRUE(qbtest::pixelNear(*picture, 100, 20, ground ? white : green)) << ground;
        // Row 57 is the last of 58. The line starts at x = 6 and runs to the right edge, so x = 3
        // shows the ground and 6 and 199 show the line.
        EXPECT_TRUE(qbtest::pixelNear(*picture, 3, 57, ground ? white : green)) << ground << ": the line leaves 6 points free";
        EXPECT_TRUE(qbtest::pixelNear(*picture, 6, 57, ground ? red : green)) << ground;
        EXPECT_TRUE(qbtest::pixelNear(*picture, 199, 57, ground ? red : green)) << ground;
    }
}

/// A grid of one section under the group's header, as a group screen puts it.
class HeadedGrid final : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    std::int64_t numberOfItemsInSection(CollectionView&, std::int64_t) override { return 4; }
    Ref<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) override
    {
        return view.dequeueReusableCell("Tile", indexPath);
    }
    Ref<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& view, const std::string& kind, const IndexPath& indexPath) override
    {
        // Depends on the group header class being registered under "Header", as the test below
        // does before it sets the data source.
        auto header = dynamicRefCast<VQTMediaGroupCollectionViewHeaderView>(view.dequeueReusableSupplementaryView(kind, "Header", indexPath));
        header->itemCountLabel()->setText("4 Albums");
        // With sorting off the more button ends the chain, which is why the test expects its right
        // edge at 768 - 35 = 733.
        header->setSortEnabled(false);
        return header;
    }
    // Only the height counts: the width of 0 is ignored and the header still spans the grid's 768
    // points.
    std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, std::int64_t) override { return Size{0, 58}; }
};

TEST_F(VQMediaHeadersTest, TheGridHeaderStandsAboveItsSectionInACollectionView)
{
    auto window = make<Window>(Rect{0, 0, 768, 600});
    auto grid = make<CollectionView>(Rect{0, 0, 768, 600});
    // Both classes are registered before the data source is set, because the source's methods
    // dequeue by these identifiers.
    grid->registerCellClass<CollectionViewCell>("Tile");
    grid->registerSupplementaryViewClass<VQTMediaGroupCollectionViewHeaderView>(CollectionView::kElementKindSectionHeader, "Header");
    HeadedGrid source;
    window->addSubview(grid);
    grid->setDelegate(&source);
    grid->setDataSource(&source);
    // The grid creates its header and cells during layout, so they can be looked up only after
    // this frame.
    window->drawFrame();
    const auto header = dynamicRefCast<VQTMediaGroupCollectionViewHeaderView>(
        grid->supplementaryViewForElementKind(CollectionView::kElementKindSectionHeader, {0, 0}));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame(), (Rect{0, 0, 768, 58}));
    EXPECT_DOUBLE_EQ(header->moreButton()->frame().maxX(), 768 - 35);
    // The first row of tiles starts where the header ends, so the header's 58 points are reserved
    // and not overlaid.
    EXPECT_DOUBLE_EQ(grid->cellForItemAtIndexPath({0, 0})->frame().y, 58);
}

}  // namespace
