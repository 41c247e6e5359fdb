// The songs lists' two layouts in a window: the source's stored layout chooses the grid of
// song tiles in a wide window and rows in a narrow one, a layout button writes the choice and
// every loaded list of the source follows it at once, the tiles stand centred with equal gaps,
// and a clicked tile reaches the host as a row does.
#include "Pellucor/look/VQTMediaGroupCollectionViewHeaderView.h"
#include "Pellucor/look/VQTMediaItemCollectionViewCell.h"
#include "Pellucor/screens/VQMediaSongsViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/IndexedMediaLibrary.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

namespace itemslayouttests {

using namespace platform;

// Stands in for the app around the library screen and records what a selection reports. An object
// that isn't a MediaItem is stored under the title "?", so a wrong object shows up as a failed
// title comparison rather than a crash.
struct Host : VQPellucorViewControllerDelegate {
    struct Choice {
        std::string title;
        std::uint64_t index;
        std::int32_t groupingType;
    };
    std::vector<Choice> choices;
    void libraryViewControllerDidSelectMediaObject(VQPellucorViewController&, const Value& object, std::uint64_t index, const ValueArray&,
                                                   const Value&, std::int32_t groupingType) override
    {
        const auto* item = object.as<MediaItem>();
        choices.push_back({item ? item->title() : "?", index, groupingType});
    }
    void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController&, const ValueArray&) override {}
};

class ItemsLayoutTest : public qbtest::GuiApplicationSuite {
protected:
    // The body runs after the members are made, so the library screen has already registered the
    // grid when forget() clears the stored choices. A test therefore starts from the registered
    // layout, not from one an earlier test wrote.
    ItemsLayoutTest()
    {
        forget();
        libraryScreen->setDelegate(&host);
    }
    // Takes the lists' views out of their windows while both still exist, then clears the defaults
    // again so that nothing stored here reaches the next test.
    ~ItemsLayoutTest() override
    {
        for (const Ref<VQMediaSongsViewController>& songs : shown) songs->view()->removeFromSuperview();
        forget();
    }
    // Defaults::standard() is shared by all tests in the process. The two layout keys decide grid
    // or rows; the two sort keys go as well because the tests expect songs at fixed indexes.
    static void forget()
    {
        for (const char* key : {"itunesMediaContentLayout", "videosMediaContentLayout", "VQMediaItemsSortOption", "VQMediaItemsSortDirection"})
            Defaults::standard().removeObjectForKey(key);
    }
    /// A Songs list filling a window `width` wide, shown and loaded.
    Ref<VQMediaSongsViewController> show(double width)
    {
        // The list gets its library screen, its frame and its window before viewWillAppear, so the
        // width that decides between grid and rows is known by the time it appears.
        auto songs = make<VQMediaSongsViewController>(music.library());
        songs->setLibraryViewController(libraryScreen.get());
        windows.push_back(make<Window>(Rect{0, 0, width, 700}));
        songs->view()->setFrame(windows.back()->bounds());
        windows.back()->addSubview(songs->view());
        songs->viewWillAppear(false);
        // Loading ends on the main loop, hence the wait for state 2. It has to be EXPECT: the
        // fatal ASSERT macros work only in functions returning void, and this one returns the
        // list.
        EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return songs->dataSource()->state() == 2; }));
        windows.back()->drawFrame();
        shown.push_back(songs);
        return songs;
    }
    // The stored value and the view tree must agree: layout 1, the grid inside the list's view,
    // and the table in no view at all. Checking contentLayout() alone would miss a list that
    // changed its value but kept the old view on screen.
    static bool showsGrid(VQMediaSongsViewController& songs)
    {
        return songs.contentLayout() == 1 && songs.collectionView()->superview() == songs.view() && !songs.tableView()->superview();
    }
    // The mirror of showsGrid for layout 0. The two can't both hold, and both fail when a switch
    // is left half done.
    static bool showsRows(VQMediaSongsViewController& songs)
    {
        return songs.contentLayout() == 0 && songs.tableView()->superview() == songs.view() && !songs.collectionView()->superview();
    }
    /// A click in the middle of a tile, through its window.
    void click(VQMediaSongsViewController& songs, const IndexPath& tile)
    {
        // Goes through the window's touch input instead of calling the selection method, so hit
        // testing and the tile's place on screen are tested too. The frame drawn first brings the
        // layout up to date before the tile's frame is read.
        Window& window = *songs.view()->window();
        window.drawFrame();
        const CollectionView& grid = *songs.collectionView();
        const Rect rect = grid.convertRectToView(grid.frameForItemAtIndexPath(tile), &window);
        // The item's frame lies in the grid's scrolled content, so the scroll offset comes off the
        // vertical middle to give the point on screen. In an unscrolled grid that takes off 0.
        const Point at{rect.midX(), rect.midY() - grid.contentOffset()};
        window.injectTouch(0, TouchPhase::began, at, time += 0.05);
        window.injectTouch(0, TouchPhase::ended, at, time += 0.05);
    }

    // File names, titles and track numbers all rise together, so the expected indexes can be read
    // straight off this table: "Birch" is at 3, "Bloom" at 4 and "Cedar", the last, at 5.
    qbtest::IndexedMediaLibrary music{{{"Music/1.mp3", {"Alder", "Ana", "Trees", "House", "", 2020, 1}},
                                       {"Music/2.mp3", {"Amber", "Ana", "Trees", "House", "", 2020, 2}},
                                       {"Music/3.mp3", {"Aspen", "Bea", "Trees", "House", "", 2020, 3}},
                                       {"Music/4.mp3", {"Birch", "Bea", "Trees", "House", "", 2020, 4}},
                                       {"Music/5.mp3", {"Bloom", "Cy", "Trees", "House", "", 2020, 5}},
                                       {"Music/6.mp3", {"Cedar", "Cy", "Trees", "House", "", 2020, 6}}}};
    // Declared before libraryScreen, which holds its address as delegate. Members are destroyed in
    // reverse order, so the host outlives the screen that may call it.
    Host host;
    // Made first: the library registers the grid as every source's layout.
    Ref<VQPellucorViewController> libraryScreen = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    // Keeps each window alive until the test ends; a list whose window went away could no longer
    // be clicked or laid out.
    std::vector<Ref<Window>> windows;
    std::vector<Ref<VQMediaSongsViewController>> shown;
    // The clock for injected touches. Each one moves it on by 0.05, so a first click begins at
    // 10.05 and ends at 10.10, and a later click comes after it.
    double time = 10.0;
};

// With nothing stored, width alone makes the difference: 1024 takes the registered grid and 320
// takes rows. The 0 is then written before a third list is made, so that list has to pick it up
// while loading, not through a change notice.
TEST_F(ItemsLayoutTest, AWideListShowsTheRegisteredGridAndANarrowOneStartsWithRows)
{
    const auto wide = show(1024);
    EXPECT_EQ(wide->contentLayoutDefaultsObserverKey(), "itunesMediaContentLayout");
    EXPECT_TRUE(showsGrid(*wide));
    EXPECT_EQ(wide->collectionView()->frame(), (Rect{0, 0, 1024, 700}));
    const auto narrow = show(320);
    EXPECT_TRUE(showsRows(*narrow));
    // A stored choice of rows holds in a wide window too.
    Defaults::standard().setIntegerForKey(0, "itunesMediaContentLayout");
    EXPECT_TRUE(showsRows(*show(1024)));
}

// The button press goes to one list, and the other is checked without being touched, so it can
// have learned of the choice only through the shared defaults. The second half runs the other way
// round, from second to first.
TEST_F(ItemsLayoutTest, ALayoutButtonWritesTheChoiceAndEveryLoadedListOfTheSourceFollows)
{
    const auto first = show(1024);
    const auto second = show(768);
    ASSERT_TRUE(showsGrid(*first) && showsGrid(*second));
    auto rowsButton = make<Button>();
    // The button's tag carries the layout it asks for, 0 for rows and 1 for the grid, and this
    // number is what ends up in the defaults.
    rowsButton->setTag(0);
    first->toggleContentLayout(*rowsButton);
    EXPECT_EQ(Defaults::standard().integerForKey("itunesMediaContentLayout"), 0);
    EXPECT_TRUE(showsRows(*first));
    EXPECT_TRUE(showsRows(*second));
    // The second list began as a grid, so its table must have received the list's header by the
    // time the switch to rows is done.
    EXPECT_EQ(second->tableView()->tableHeaderView(), second->tableHeaderView());
    // Another source's choice leaves these lists as they are.
    Defaults::standard().setIntegerForKey(1, "videosMediaContentLayout");
    EXPECT_TRUE(showsRows(*first));
    auto gridButton = make<Button>();
    gridButton->setTag(1);
    second->toggleContentLayout(*gridButton);
    EXPECT_TRUE(showsGrid(*first));
    EXPECT_TRUE(showsGrid(*second));
    // The same choice again changes nothing.
    int changes = 0;
    // The watch starts after both lists have gone to the grid, so the counter sees just the
    // repeated choice. It has to stay 0: writing a 1 over a stored 1 must not announce a change.
    const Observation watch = first->observe(KeyPath(VQMediaItemsViewController::kContentLayout.name()), Observe::none,
                                             [&](const Change&) { ++changes; });
    second->toggleContentLayout(*gridButton);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(showsGrid(*first));
}

TEST_F(ItemsLayoutTest, TilesStandCentredWithEqualGapsInEveryWidth)
{
    struct Case {
        double width;
        double gap;
    };
    // Shown wide first, because a list that starts at 320 shows rows. The same grid is then
    // resized through the cases, which also proves that the gaps are worked out afresh for each
    // width.
    const auto songs = show(1024);
    // The gap doesn't simply grow with the width: it is 47 at 320 but 23 at 768. Left and right
    // must be equal, which is what centres the tiles, while top and bottom stay at 5 throughout.
    for (const Case& each : {Case{320, 47}, Case{768, 23}, Case{1024, 24}, Case{1366, 40}}) {
        songs->view()->setFrame({0, 0, each.width, 700});
        songs->view()->layoutIfNeeded();
        // Stops the test if the grid didn't take the new width, since gaps measured at the old one
        // would say nothing about this case.
        ASSERT_EQ(songs->collectionView()->bounds().width, each.width);
        const std::optional<EdgeInsets> inset = songs->insetForSection(*songs->collectionView(), 0);
        ASSERT_TRUE(inset) << each.width;
        EXPECT_EQ(inset->left, each.gap) << each.width;
        EXPECT_EQ(inset->right, each.gap) << each.width;
        EXPECT_EQ(inset->top, 5.0) << each.width;
        EXPECT_EQ(inset->bottom, 5.0) << each.width;
    }
}

TEST_F(ItemsLayoutTest, TheGridHoldsTheWholeListUnderTheCountingHeaderAndAClickedTileReachesTheHost)
{
    const auto songs = show(1024);
    ASSERT_TRUE(showsGrid(*songs));
    CollectionView& grid = *songs->collectionView();
    // The tiles of the whole list, in its order, in one section under the list's header.
    ASSERT_EQ(grid.numberOfSections(), 1);
    EXPECT_EQ(grid.numberOfItemsInSection(0), 6);
    // Asks the list for its header directly, as the grid would. The cast yields null for a view of
    // another class, which the assertion below catches before the label is read.
    const auto header = dynamicRefCast<VQTMediaGroupCollectionViewHeaderView>(
        songs->viewForSupplementaryElementOfKind(grid, CollectionView::kElementKindSectionHeader, {0, 0}));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->itemCountLabel()->text(), "6 Songs");
    EXPECT_FALSE(header->isHidden());
    // 58 is the height with songs in the list; the empty list further down must answer 0 here.
    EXPECT_EQ(songs->referenceSizeForHeaderInSection(grid, 0)->height, 58);
    // The tiles show what the rows show.
    const auto birch = dynamicRefCast<VQTMediaItemCollectionViewCell>(grid.cellForItemAtIndexPath({0, 3}));
    ASSERT_TRUE(birch);
    EXPECT_EQ(birch->titlePropertyName(), "title");
    // The cast is to a reference, so an object of another class throws and fails the test instead
    // of leading to a read through null.
    EXPECT_EQ(dynamic_cast<MediaItem&>(*birch->mediaObject()).title(), "Birch");
    // Item 4 counts from zero, so this is the fifth song, "Bloom". The host must hear of it once,
    // and afterwards the tile must not stay selected.
    click(*songs, {0, 4});
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].title, "Bloom");
    EXPECT_EQ(host.choices[0].index, 4u);
    EXPECT_EQ(host.choices[0].groupingType, 0);
    EXPECT_TRUE(grid.indexPathsForSelectedItems().empty());
    // A tile's own load (its menu's) reports the same way.
    birch->loadMediaObject();
    ASSERT_EQ(host.choices.size(), 2u);
    EXPECT_EQ(host.choices[1].title, "Birch");
    EXPECT_EQ(host.choices[1].index, 3u);
    EXPECT_EQ(host.choices[1].groupingType, 0);
}

// Repeats the steps of show() by hand because that helper always uses the six songs of `music`.
// The list still goes into `shown`, so the destructor takes its view out of the window.
TEST_F(ItemsLayoutTest, AnEmptyListHidesTheGridsHeader)
{
    const qbtest::IndexedMediaLibrary nothing{{}};
    const auto songs = make<VQMediaSongsViewController>(nothing.library());
    songs->setLibraryViewController(libraryScreen.get());
    windows.push_back(make<Window>(Rect{0, 0, 1024, 700}));
    songs->view()->setFrame(windows.back()->bounds());
    windows.back()->addSubview(songs->view());
    shown.push_back(songs);
    songs->viewWillAppear(false);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return songs->dataSource()->state() == 2; }));
    ASSERT_TRUE(showsGrid(*songs));
    CollectionView& grid = *songs->collectionView();
    // An empty list still answers with a size, of height 0, and still supplies a header view. That
    // view is hidden and its label is blank, not "0 Songs".
    EXPECT_EQ(songs->referenceSizeForHeaderInSection(grid, 0)->height, 0);
    const auto header = dynamicRefCast<VQTMediaGroupCollectionViewHeaderView>(
        songs->viewForSupplementaryElementOfKind(grid, CollectionView::kElementKindSectionHeader, {0, 0}));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isHidden());
    EXPECT_EQ(header->itemCountLabel()->text(), "");
}

// Up and Down move by one tile in list order and stop at both ends without wrapping.
TEST_F(ItemsLayoutTest, AControllerWalksTheTilesAndItsSelectHandsTheHighlightedSongToTheHost)
{
    const auto songs = show(1024);
    ASSERT_TRUE(showsGrid(*songs));
    songs->externalControlUp();   // nothing lit yet: the first tile on screen
    EXPECT_EQ(songs->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 0}));
    songs->externalControlUp();   // the first tile stays
    EXPECT_EQ(songs->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 0}));
    // Five of the seven presses lead from tile 0 to tile 5; the other two must change nothing. The
    // Up that follows therefore lands on 4, "Bloom".
    for (int i = 0; i < 7; ++i) songs->externalControlDown();   // stops on the last tile
    EXPECT_EQ(songs->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 5}));
    songs->externalControlUp();
    // The tile is held here so that its highlight can still be read at the end, once the grid has
    // left the view and can no longer be asked for it.
    const Ref<CollectionViewCell> bloom = songs->collectionView()->cellForItemAtIndexPath({0, 4});
    ASSERT_TRUE(bloom);
    EXPECT_TRUE(bloom->isHighlighted());
    songs->externalControlSelect();
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].title, "Bloom");
    EXPECT_EQ(host.choices[0].index, 4u);
    // Rows instead: the highlight ends first.
    auto rowsButton = make<Button>();
    rowsButton->setTag(0);
    songs->toggleContentLayout(*rowsButton);
    EXPECT_FALSE(songs->externalControlIndexPathForHighlightedRow());
    EXPECT_FALSE(bloom->isHighlighted());
}

}  // namespace itemslayouttests
