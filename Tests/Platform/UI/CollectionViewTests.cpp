// The collection view and its flow layout: where the layout puts items, lines, insets and
// section headers (a table of grids); only the items on screen exist and cells come back by
// identifier; batch updates keep the cells of the items that stay; a tap selects; a refresh
// control stands above the items and a pull beyond their top starts it.
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/RefreshControl.h"

#include "Support/GuiApplicationSuite.h"

#include "Platform/UI/Label.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::CollectionView;
using platform::CollectionViewCell;
using platform::EdgeInsets;
using platform::IndexPath;
using platform::make;
using platform::Rect;
using platform::Ref;
using platform::Size;

/// Sections of counted items, each item an optional size of its own.
class Counts final : public platform::CollectionViewFlowLayoutSource {
public:
    std::vector<std::int64_t> items;
    std::map<IndexPath, Size> sizes;
    std::int64_t numberOfSections() const override { return static_cast<std::int64_t>(items.size()); }
    std::int64_t numberOfItemsInSection(std::int64_t section) const override { return items[static_cast<std::size_t>(section)]; }
    std::optional<Size> sizeForItemAtIndexPath(const IndexPath& indexPath) const override
    {
        const auto found = sizes.find(indexPath);
        return found == sizes.end() ? std::nullopt : std::optional<Size>(found->second);
    }
};

struct LayoutCase {
    const char* what;
    double width;
    Size item;
    EdgeInsets inset;
    double spacing;        // between lines and between items
    double header;         // header height of every section
    std::vector<std::int64_t> items;
    IndexPath probe;
    Rect expected;
};

class FlowLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FlowLayoutCases, PlacesTheItem)
{
    const LayoutCase& c = GetParam();
    platform::CollectionViewFlowLayout layout;
    layout.setItemSize(c.item);
    layout.setSectionInset(c.inset);
    layout.setMinimumLineSpacing(c.spacing);
    layout.setMinimumInteritemSpacing(c.spacing);
    layout.setHeaderReferenceSize({0, c.header});
    Counts counts;
    counts.items = c.items;
    layout.prepare(counts, c.width);
    const Rect frame = layout.frameForItem(c.probe);
    EXPECT_NEAR(frame.x, c.expected.x, 1e-9) << c.what;
    EXPECT_NEAR(frame.y, c.expected.y, 1e-9) << c.what;
    EXPECT_NEAR(frame.width, c.expected.width, 1e-9) << c.what;
    EXPECT_NEAR(frame.height, c.expected.height, 1e-9) << c.what;
}

// A 768-point grid with insets of 23: 722 points of room take four 150-point tiles, and the
// 92 left over widen the three gaps to 10 + 30 2/3.
constexpr double kGap768 = 10.0 + 92.0 / 3.0;

INSTANTIATE_TEST_SUITE_P(
    Grids, FlowLayoutCases,
    ::testing::Values(
        LayoutCase{"first tile within the insets", 768, {150, 207}, {23, 23, 23, 23}, 10, 0, {20}, {0, 0}, {23, 23, 150, 207}},
        LayoutCase{"fourth tile ends at the right inset", 768, {150, 207}, {23, 23, 23, 23}, 10, 0, {20}, {0, 3},
                   {23 + 3 * (150 + kGap768), 23, 150, 207}},
        LayoutCase{"fifth tile wraps to the second line", 768, {150, 207}, {23, 23, 23, 23}, 10, 0, {20}, {0, 4},
                   {23, 23 + 207 + 10, 150, 207}},
        LayoutCase{"a short last line keeps the columns", 768, {150, 207}, {23, 23, 23, 23}, 10, 0, {6}, {0, 5},
                   {23 + 150 + kGap768, 240, 150, 207}},
        LayoutCase{"a single short line keeps the least gap", 768, {150, 207}, {23, 23, 23, 23}, 10, 0, {2}, {0, 1},
                   {183, 23, 150, 207}},
        LayoutCase{"320 points take two 145-point tiles", 320, {145, 202}, {10, 10, 10, 10}, 10, 0, {4}, {0, 1},
                   {165, 10, 145, 202}},
        LayoutCase{"319 points take one a line", 319, {145, 202}, {10, 10, 10, 10}, 10, 0, {4}, {0, 1}, {10, 222, 145, 202}},
        LayoutCase{"a header pushes the items down", 320, {100, 100}, {5, 0, 5, 0}, 10, 58, {3}, {0, 0}, {0, 63, 100, 100}},
        LayoutCase{"the second section starts under the first and its own header", 320, {100, 100}, {5, 0, 5, 0}, 10, 58,
                   {4, 1}, {1, 0}, {0, 58 + 5 + 100 + 10 + 100 + 5 + 58 + 5, 100, 100}},
        LayoutCase{"a tile wider than the room is narrowed to it", 200, {300, 50}, {0, 20, 0, 20}, 10, 0, {2}, {0, 1},
                   {20, 60, 160, 50}},
        LayoutCase{"no item past the end", 320, {100, 100}, {}, 10, 0, {3}, {0, 3}, {}}));

TEST(CollectionViewFlowLayoutTest, ItemsOfOneLineStandCentredOnItsHeightAndTheRectFindsOnlyItsLines)
{
    platform::CollectionViewFlowLayout layout;
    layout.setItemSize({100, 100});
    Counts counts;
    counts.items = {30};
    counts.sizes[{0, 1}] = {100, 160};   // the second item makes its line 160 high
    layout.prepare(counts, 320);          // three a line
    EXPECT_EQ(layout.frameForItem({0, 0}), (Rect{0, 30, 100, 100}));
    EXPECT_EQ(layout.frameForItem({0, 1}), (Rect{110, 0, 100, 160}));
    EXPECT_EQ(layout.frameForItem({0, 3}).y, 170.0);
    // A band through the top of the first line's tall item only.
    EXPECT_EQ(layout.indexPathsForItemsInRect({0, 0, 320, 20}), (std::vector<IndexPath>{{0, 1}}));
    // The band of the third and fourth lines.
    EXPECT_EQ(layout.indexPathsForItemsInRect({0, 300, 320, 100}).size(), 6u);
    EXPECT_EQ(layout.indexPathForItemAtPoint({115, 5}), (IndexPath{0, 1}));
    EXPECT_FALSE(layout.indexPathForItemAtPoint({105, 50}));   // the gap between items
    EXPECT_DOUBLE_EQ(layout.contentHeight(), 160 + 9 * (10 + 100.0));
}

/// A cell that counts how often it was made.
class Tile final : public CollectionViewCell {
public:
    static inline int made = 0;
    Tile() { ++made; }
    Ref<platform::Label> label = [this] {
        auto label = make<platform::Label>(Rect{0, 0, 100, 20});
        contentView()->addSubview(label);
        return label;
    }();
};

/// A grid of numbered tiles in sections, with a header over each section.
class Grid final : public platform::CollectionViewDataSource, public platform::CollectionViewDelegate {
public:
    std::vector<std::vector<std::string>> sections{{}};
    std::vector<IndexPath> chosen;
    int headersAsked = 0;

    std::int64_t numberOfSectionsInCollectionView(CollectionView&) override { return static_cast<std::int64_t>(sections.size()); }
    std::int64_t numberOfItemsInSection(CollectionView&, std::int64_t section) override
    {
        return static_cast<std::int64_t>(sections[static_cast<std::size_t>(section)].size());
    }
    Ref<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) override
    {
        auto cell = platform::dynamicRefCast<Tile>(view.dequeueReusableCell("Tile", indexPath));
        cell->label->setText(sections[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)]);
        return cell;
    }
    Ref<platform::CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& view, const std::string& kind,
                                                                            const IndexPath& indexPath) override
    {
        ++headersAsked;
        return view.dequeueReusableSupplementaryView(kind, "Header", indexPath);
    }
    std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, std::int64_t) override { return Size{0, 30}; }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& indexPath) override { chosen.push_back(indexPath); }
};

std::vector<std::string> numbered(int count, const std::string& prefix = "")
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) items.push_back(prefix + std::to_string(i));
    return items;
}

class CollectionViewTest : public qbtest::GuiApplicationSuite {
protected:
    CollectionViewTest()
    {
        Tile::made = 0;
        view->collectionViewLayout().setItemSize({100, 100});
        view->collectionViewLayout().setSectionInset({0, 5, 0, 5});
        view->collectionViewLayout().setMinimumInteritemSpacing(5);   // three tiles fill 320 points
        view->registerCellClass<Tile>("Tile");
        view->registerSupplementaryViewClass<platform::CollectionReusableView>(CollectionView::kElementKindSectionHeader, "Header");
        window->addSubview(view);
    }
    void show(std::vector<std::vector<std::string>> sections)
    {
        grid.sections = std::move(sections);
        view->setDelegate(&grid);
        view->setDataSource(&grid);
        window->drawFrame();
    }
    std::string textOf(const IndexPath& indexPath) const
    {
        const auto tile = platform::dynamicRefCast<Tile>(view->cellForItemAtIndexPath(indexPath));
        return tile ? tile->label->text() : "(none)";
    }

    platform::Ref<platform::Window> window = make<platform::Window>(Rect{0, 0, 320, 400});
    Ref<CollectionView> view = make<CollectionView>(Rect{0, 0, 320, 400});
    Grid grid;
};

TEST_F(CollectionViewTest, OnlyTheItemsOnScreenExistAndCellsComeBackWhenScrolled)
{
    show({numbered(100000)});
    // Three tiles a line, lines 110 apart under a 30-point header: four lines meet 400 points.
    EXPECT_EQ(view->indexPathsForVisibleItems().size(), 12u);
    EXPECT_EQ(view->cellRequestCount(), 12);
    EXPECT_EQ(textOf({0, 11}), "11");
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 12}), nullptr);
    ASSERT_TRUE(view->supplementaryViewForElementKind(CollectionView::kElementKindSectionHeader, {0, 0}));

    const int madeOnScreen = Tile::made;
    for (int notch = 0; notch < 200; ++notch) {
        view->scrollWheel({100, 100}, -1.0);
        window->drawFrame();
    }
    EXPECT_DOUBLE_EQ(view->contentOffset(), 200 * CollectionView::kWheelStep);
    EXPECT_LE(view->indexPathsForVisibleItems().size(), 15u);
    // The tiles that scrolled away came back for the new items; at most one more line was made.
    EXPECT_LE(Tile::made, madeOnScreen + 3);
    const IndexPath first = view->indexPathsForVisibleItems().front();
    EXPECT_EQ(textOf(first), std::to_string(first.row));
    // The header scrolled away went back for reuse and is not asked for again on screen.
    EXPECT_FALSE(view->supplementaryViewForElementKind(CollectionView::kElementKindSectionHeader, {0, 0}));
    view->setContentOffset(1e12);
    EXPECT_DOUBLE_EQ(view->contentOffset(), view->contentHeight() - 400);
}

TEST_F(CollectionViewTest, EachSectionOnScreenGetsItsHeaderAboveItsItems)
{
    show({numbered(2, "a"), numbered(1, "b"), numbered(40, "c")});
    const auto header = [&](std::int64_t section) {
        return view->supplementaryViewForElementKind(CollectionView::kElementKindSectionHeader, {section, 0});
    };
    ASSERT_TRUE(header(0) && header(1) && header(2));
    EXPECT_EQ(header(0)->frame(), (Rect{0, 0, 320, 30}));
    EXPECT_EQ(header(1)->frame(), (Rect{0, 130, 320, 30}));
    EXPECT_EQ(view->cellForItemAtIndexPath({1, 0})->frame(), (Rect{5, 160, 100, 100}));
    EXPECT_EQ(header(2)->frame().y, 260.0);
    EXPECT_EQ(grid.headersAsked, 3);
}

TEST_F(CollectionViewTest, BatchUpdatesKeepTheCellsOfTheItemsThatStay)
{
    view->setFrame({0, 0, 320, 900});   // every item stays on screen
    show({numbered(9), numbered(3, "s")});
    const Ref<CollectionViewCell> two = view->cellForItemAtIndexPath({0, 2});
    const Ref<CollectionViewCell> five = view->cellForItemAtIndexPath({0, 5});
    view->selectItemAtIndexPath({0, 5});
    const std::int64_t asked = view->cellRequestCount();

    bool taken = false;
    view->performBatchUpdates(
        [&] {
            auto& items = grid.sections[0];
            items.erase(items.begin() + 3);            // delete old 3
            items[1] = "one again";                     // reload old 1
            items.insert(items.begin(), "new");         // insert new 0
            view->deleteItemsAtIndexPaths({{0, 3}});
            view->reloadItemsAtIndexPaths({{0, 1}});
            view->insertItemsAtIndexPaths({{0, 0}});
        },
        [&](bool finished) { taken = finished; });
    window->drawFrame();
    EXPECT_TRUE(taken);
    // Old 2 stands at 3, old 5 at 5 (one in, one out before it), with their cells.
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 3}), two);
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 5}), five);
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 5}}));
    EXPECT_EQ(textOf({0, 0}), "new");
    EXPECT_EQ(textOf({0, 2}), "one again");
    // Only the new and the reloaded items were asked for.
    EXPECT_EQ(view->cellRequestCount() - asked, 2);

    // A section in front moves the others down with their cells; a deleted section goes.
    const Ref<CollectionViewCell> s1 = view->cellForItemAtIndexPath({1, 1});
    grid.sections.insert(grid.sections.begin(), numbered(1, "front"));
    view->insertSections({0});
    window->drawFrame();
    EXPECT_EQ(view->cellForItemAtIndexPath({2, 1}), s1);
    EXPECT_EQ(textOf({0, 0}), "front0");
    grid.sections.erase(grid.sections.begin() + 1);
    view->deleteSections({1});
    window->drawFrame();
    EXPECT_EQ(view->numberOfSections(), 2);
    EXPECT_EQ(view->cellForItemAtIndexPath({1, 1}), s1);
    EXPECT_TRUE(view->indexPathsForSelectedItems().empty());   // the selected item went with its section
}

TEST_F(CollectionViewTest, ChangesThatDisagreeWithTheDataReloadEverything)
{
    show({numbered(6)});
    grid.sections[0].push_back("extra");
    grid.sections[0].push_back("another");
    bool taken = true;
    // Two items came, one is told.
    view->performBatchUpdates([&] { view->insertItemsAtIndexPaths({{0, 6}}); }, [&](bool finished) { taken = finished; });
    window->drawFrame();
    EXPECT_FALSE(taken);
    EXPECT_EQ(view->numberOfItemsInSection(0), 8);
    EXPECT_EQ(textOf({0, 7}), "another");
    // A deletion past the end is no change either.
    view->performBatchUpdates([&] { view->deleteItemsAtIndexPaths({{0, 40}}); }, [&](bool finished) { taken = finished; });
    EXPECT_FALSE(taken);
    EXPECT_EQ(view->numberOfItemsInSection(0), 8);
}

TEST_F(CollectionViewTest, ATapSelectsTheItemUnderTheFingerAndADragDoesNot)
{
    show({numbered(30)});
    double time = 10.0;
    const auto tap = [&](platform::Point at) {
        window->injectTouch(0, platform::TouchPhase::began, at, time += 0.05);
        window->injectTouch(0, platform::TouchPhase::ended, at, time += 0.05);
        window->drawFrame();
    };
    tap({160, 30 + 110 + 50});   // the second line's middle tile
    EXPECT_EQ(grid.chosen, (std::vector<IndexPath>{{0, 4}}));
    EXPECT_TRUE(view->cellForItemAtIndexPath({0, 4})->isSelected());
    tap({50, 80});
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 0}}));
    EXPECT_FALSE(view->cellForItemAtIndexPath({0, 4})->isSelected());
    tap({107, 80});   // the gap between two tiles
    EXPECT_EQ(grid.chosen.size(), 2u);

    window->injectTouch(0, platform::TouchPhase::began, {160, 300}, time += 0.05);
    window->injectTouch(0, platform::TouchPhase::moved, {160, 200}, time += 0.05);
    window->injectTouch(0, platform::TouchPhase::ended, {160, 200}, time += 0.05);
    window->drawFrame();
    EXPECT_DOUBLE_EQ(view->contentOffset(), 100.0);
    EXPECT_EQ(grid.chosen.size(), 2u);
    EXPECT_FALSE(view->isDragging());

    // A press that slid sideways chooses nothing, and only a drag down or up scrolls.
    window->injectTouch(0, platform::TouchPhase::began, {60, 200}, time += 0.05);
    window->injectTouch(0, platform::TouchPhase::moved, {100, 201}, time += 0.05);
    EXPECT_FALSE(view->isDragging());
    window->injectTouch(0, platform::TouchPhase::ended, {60, 200}, time += 0.05);
    EXPECT_EQ(grid.chosen.size(), 2u);
    window->injectTouch(0, platform::TouchPhase::began, {60, 200}, time += 0.05);
    window->injectTouch(0, platform::TouchPhase::moved, {60, 180}, time += 0.05);
    EXPECT_TRUE(view->isDragging());
    window->injectTouch(0, platform::TouchPhase::ended, {60, 180}, time += 0.05);
    EXPECT_FALSE(view->isDragging());
}

TEST_F(CollectionViewTest, ARefreshControlStandsAboveTheItemsAndAPullBeyondTheirTopStartsIt)
{
    show({numbered(30)});
    auto refresh = make<platform::RefreshControl>();
    int told = 0;
    refresh->addTarget(*view, [&told](platform::Object&, platform::Control&, platform::Event*) { ++told; },
                       platform::ControlEvent::valueChanged);
    view->addSubview(refresh);
    window->drawFrame();
    EXPECT_EQ(refresh->frame(), (Rect{0, -platform::RefreshControl::kHeight, 320, platform::RefreshControl::kHeight}));
    double time = 20.0;
    const auto drag = [&](double from, double to) {
        window->injectTouch(0, platform::TouchPhase::began, {160, from}, time += 0.05);
        window->injectTouch(0, platform::TouchPhase::moved, {160, (from + to) / 2.0}, time += 0.05);
        window->injectTouch(0, platform::TouchPhase::moved, {160, to}, time += 0.05);
        window->injectTouch(0, platform::TouchPhase::ended, {160, to}, time += 0.05);
        window->drawFrame();
    };

    // Scrolled down 150 points, a drag of 200 pulls 50 beyond the top: too little.
    view->setContentOffset(150);
    drag(100, 300);
    EXPECT_EQ(told, 0);
    EXPECT_DOUBLE_EQ(view->contentOffset(), 0.0);
    // From the top a drag of 80 is enough: the items make room, and no item was chosen.
    drag(100, 180);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(refresh->isRefreshing());
    EXPECT_DOUBLE_EQ(view->contentInset().top, platform::RefreshControl::kHeight);
    EXPECT_DOUBLE_EQ(view->contentOffset(), -platform::RefreshControl::kHeight);
    EXPECT_TRUE(grid.chosen.empty());
    // A second pull while it turns tells nobody; ended, the room goes again.
    drag(100, 300);
    EXPECT_EQ(told, 1);
    refresh->endRefreshing();
    EXPECT_DOUBLE_EQ(view->contentInset().top, 0.0);
    EXPECT_DOUBLE_EQ(view->contentOffset(), 0.0);
    // A drag upwards scrolls the items and tells nobody.
    drag(300, 100);
    EXPECT_EQ(told, 1);
    EXPECT_DOUBLE_EQ(view->contentOffset(), 200.0);
}

}  // namespace
