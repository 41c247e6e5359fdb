// The queue screen driven by a hardware controller, without a window server: the commands enter
// at the library screen and reach the queue at the root of the History's Queue tab; Down and Up
// walk the rows (the last row holds, row 0 holds, a queue that shrank below the highlight goes on
// from its new end), close the preview bar and stop the preview; Select hands the host the
// library object behind the highlighted track with the whole queue; Back closes the library
// only where the queue fills it.
#include "Pellucor/look/VQMediaTrackCell.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQMediaQueueViewController.h"
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Pellucor/screens/VQMediaTabBarController.h"
#include "Pellucor/screens/VQMediaTabBarMoreViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTHistorySourceViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/HostListFakes.h"
#include "Support/RecordingPreviewPlayer.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace queuecontroltests {

using namespace platform;

/// What the library hands its host.
struct QueueHost : VQPellucorViewControllerDelegate {
    // One selection as the host heard it. `listed` is the number of objects passed along and
    // `withCollection` tells whether a collection came too. The object is held by reference so
    // that a test can later compare its identity, not just its contents.
    struct Choice {
        Ref<Object> object;
        std::uint64_t index;
        std::size_t listed;
        bool withCollection;
        std::int32_t groupingType;
    };
    std::vector<Choice> choices;
    int closes = 0;
    void libraryViewControllerDidSelectMediaObject(VQPellucorViewController&, const Value& object, std::uint64_t index,
                                                   const ValueArray& objects, const Value& collection, std::int32_t groupingType) override
    {
        choices.push_back({Ref<Object>(object.asObject()), index, objects.size(), !collection.isNoneOrNull(), groupingType});
    }
    void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController&, const ValueArray&) override {}
    void libraryDidClose(VQPellucorViewController&) override { ++closes; }
};

class QueueControlTest : public qbtest::GuiApplicationSuite {
protected:
    // The recording player becomes the shared one before any queue screen is opened, so the tests
    // can read from it what a command did to the preview. The library is given its queue and host
    // here; its view isn't loaded until showQueue asks for it.
    QueueControlTest()
    {
        forget();
        VQMediaAudioPlayer::setSharedPlayer(player);
        library->setQueueDataSource(queue);
        library->setDelegate(&host);
    }
    // The preview is dismissed while the recording player is still the shared one, and the shared
    // player is cleared after that. `screen` is null where a test opened no queue or dropped it,
    // and the library's view is touched only if it was loaded, since asking for it would load it.
    ~QueueControlTest() override
    {
        if (screen) screen->dismissPreviewPlayer(false);
        VQMediaAudioPlayer::setSharedPlayer(nullptr);
        if (library->isViewLoaded()) library->view()->removeFromSuperview();
        forget();
    }
    // Removes the stored tab order, the current source and the History's own entry, so that one
    // test's choice of source or tab doesn't decide what the next one opens.
    static void forget()
    {
        for (const std::string& key : {VQTHistorySourceViewController::kTabOrderKey, VQPellucorViewController::kCurrentSourceSetting,
                                       std::string("VQTHistorySourceViewController - History")})
            Defaults::standard().removeObjectForKey(key);
    }
    /// `count` queued tracks, each standing for a library object of its own.
    void fill(std::size_t count)
    {
        // Appends without clearing, so a test that needs an exact count clears the queue first.
        // Each track gets its own separate `media` object, which lets a test tell the track from
        // the library object behind it.
        for (std::size_t i = 0; i < count; ++i) {
            auto track = qbtest::makeFakeTrack("Track " + std::to_string(i), "Artist");
            track->media = make<Object>();
            queue->append(track);
        }
    }
    /// The History's Queue tab chosen in a library filling a window of `size`.
    void showQueue(Size size)
    {
        // Opens the queue the way a user reaches it: source 4 is chosen, the library is put in a
        // window and laid out, then the tab at index 1 is selected and laid out in turn. The fill
        // may come before or after. A failed assertion here leaves only this function, not the
        // calling test.
        library->setCurrentSource(4);
        const Ref<View> root = library->view();
        root->setFrame({0, 0, size.width, size.height});
        window = make<Window>(Rect{0, 0, size.width, size.height});
        window->addSubview(root);
        window->layoutIfNeeded();
        container = dynamicRefCast<VQTHistorySourceViewController>(library->currentSourceViewController());
        ASSERT_NE(container, nullptr);
        container->tabController()->setSelectedIndex(1);
        window->layoutIfNeeded();
        // `screen` is set last, so while it is null no queue is open; the table-driven tests use
        // that to open the screen just once.
        screen = container->queueViewController();
        ASSERT_TRUE(screen->isViewLoaded());
        window->drawFrame();
    }
    /// A preview loaded as from elsewhere, to see whether a command stops it.
    void loadOtherPreview() { player->loadItem(make<VQMediaAudioPlayerItem>(Value(), URL(), 1.0, false)); }
    // Reduces the highlight to its row number so that it compares directly with a table's
    // optional. An empty result means that no row is lit, which is different from row 0.
    std::optional<std::int64_t> highlightedRow() const
    {
        const std::optional<IndexPath>& row = screen->externalControlIndexPathForHighlightedRow();
        return row ? std::optional<std::int64_t>(row->row) : std::nullopt;
    }
    // May come back null for a row without a cell, so callers draw a frame first and check the
    // result before using it.
    Ref<TableViewCell> cell(std::int64_t row) const { return screen->tableView()->cellForRowAtIndexPath({0, row}); }
    /// The library object behind queued track `row`.
    Ref<Object> objectOf(std::size_t row) const { return dynamic_cast<qbtest::FakeTrack*>(queue->list[row].asObject())->media; }

    Ref<qbtest::RecordingPreviewPlayer> player = make<qbtest::RecordingPreviewPlayer>();
    Ref<qbtest::FakeQueue> queue = make<qbtest::FakeQueue>();
    // Declared before the library, which keeps its address as delegate, so it is destroyed after
    // the library.
    QueueHost host;
    Ref<VQPellucorViewController> library = make<VQPellucorViewController>(std::vector<std::int32_t>{4});
    Ref<Window> window;
    Ref<VQTHistorySourceViewController> container;
    Ref<VQMediaQueueViewController> screen;
};

// Each case sets a starting highlight, sends one command through the library and checks three
// things: the new highlight, whether the preview stopped, and which cells are lit.
TEST_F(QueueControlTest, DownAndUpWalkTheRowsHoldAtTheEndsAndStopThePreview)
{
    struct Case {
        const char* what;
        std::size_t tracks;
        std::optional<std::int64_t> from;
        bool down;
        std::optional<std::int64_t> to;
        bool stopsPreview;
    };
    // The ends differ. Down on row 2 of 3 does nothing and lets the preview play on, while Up on
    // row 0 keeps the row but still stops it. From row 7 in a queue of 3, Up goes to 2, the new
    // last row, not to 6. With no tracks, a first move still sets row 0.
    const std::vector<Case> cases = {
        {"first move down starts at the first row", 3, std::nullopt, true, 0, true},
        {"first move up starts at the first row", 3, std::nullopt, false, 0, true},
        {"down", 3, 0, true, 1, true},
        {"up", 3, 2, false, 1, true},
        {"down on the last row does nothing at all", 3, 2, true, 2, false},
        {"up on row 0 holds it", 3, 0, false, 0, true},
        {"up below a shrunk queue goes to its last row", 3, 7, false, 2, true},
        {"empty queue, first move", 0, std::nullopt, true, 0, true},
        {"empty queue, down from row 0 does nothing", 0, 0, true, 0, false},
        {"empty queue, up holds row 0", 0, 0, false, 0, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        queue->clear();
        fill(test.tracks);
        if (!screen) showQueue({320, 568});
        // The highlight is set directly because some starts can't be reached by walking: no number
        // of Downs leads to row 7 in a queue of three.
        screen->setExternalControlIndexPathForHighlightedRow(test.from ? std::optional<IndexPath>(IndexPath{0, *test.from}) : std::nullopt);
        // Loaded after the screen is ready and just before the command, so a missing item
        // afterwards can only be the command's doing.
        loadOtherPreview();
        if (test.down) library->externalControlDown();
        else library->externalControlUp();
        EXPECT_EQ(highlightedRow(), test.to);
        EXPECT_EQ(player->currentItem() == nullptr, test.stopsPreview);
        window->drawFrame();
        // Looks at all rows, not just the target, so a cell that kept its light from the previous
        // case is caught. For an empty queue the loop doesn't run: row 0 is highlighted there but
        // has no cell.
        for (std::int64_t row = 0; row < static_cast<std::int64_t>(test.tracks); ++row) {
            const Ref<TableViewCell> shown = cell(row);
            ASSERT_NE(shown, nullptr) << row;
            EXPECT_EQ(shown->isHighlighted(), test.to && row == *test.to) << row;
        }
    }
}

// Forty rows are far more than the window can show, so row 25 comes into view only if the move
// scrolls the table.
TEST_F(QueueControlTest, AMoveScrollsTheHighlightedRowIntoViewAndClosesThePreviewBar)
{
    fill(40);
    showQueue({320, 568});
    // The controller's toggle opens the bar for the highlighted row.
    library->externalControlDown();
    library->externalControlTogglePreview();
    ASSERT_NE(screen->previewPlayerViewController(), nullptr);
    ASSERT_NE(player->currentItem(), nullptr);
    // Jumps to row 24 instead of pressing Down, because the first press would already have closed
    // the bar that the next command is meant to close.
    screen->setExternalControlIndexPathForHighlightedRow(IndexPath{0, 24});
    library->externalControlDown();
    EXPECT_EQ(screen->previewPlayerViewController(), nullptr);
    EXPECT_EQ(player->currentItem(), nullptr);
    window->drawFrame();
    const std::vector<IndexPath> visible = screen->tableView()->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    // The limits of 15 and 35 are deliberately loose around row 25. They prove that the table
    // scrolled, which a first visible row of 0 would disprove, without tying the test to an exact
    // row height or scroll position.
    EXPECT_GT(visible.front().row, 15);
    EXPECT_LT(visible.back().row, 35);
    EXPECT_TRUE(std::find(visible.begin(), visible.end(), IndexPath{0, 25}) != visible.end());
    EXPECT_TRUE(cell(25)->isHighlighted());
}

// Select reports only a highlight that has a track behind it. In a queue of three, rows 1 and 2
// are reported; row 3, just past the end, and a missing highlight leave the host without a call.
TEST_F(QueueControlTest, SelectHandsTheHostTheLibraryObjectOfTheHighlightedTrackWithTheWholeQueue)
{
    struct Case {
        const char* what;
        std::size_t tracks;
        std::optional<std::int64_t> highlighted;
        std::optional<std::size_t> chosen;
    };
    const std::vector<Case> cases = {
        {"a highlighted row", 3, 1, 1},
        {"the last row", 3, 2, 2},
        {"no highlight", 3, std::nullopt, std::nullopt},
        {"a highlight below the queue's end", 3, 3, std::nullopt},
        {"an empty queue", 0, 0, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        queue->clear();
        fill(test.tracks);
        if (!screen) showQueue({320, 568});
        screen->setExternalControlIndexPathForHighlightedRow(test.highlighted ? std::optional<IndexPath>(IndexPath{0, *test.highlighted})
                                                                              : std::nullopt);
        // Empties the record for each case, so that the single entry expected below, or none,
        // belongs to this Select.
        host.choices.clear();
        window->drawFrame();
        library->externalControlSelect();
        if (!test.chosen) {
            EXPECT_TRUE(host.choices.empty());
            continue;
        }
        ASSERT_EQ(host.choices.size(), 1u);
        // Compares identity: the host must get the very library object set on the track by fill(),
        // not the track itself.
        EXPECT_EQ(host.choices[0].object, objectOf(*test.chosen));
        EXPECT_EQ(host.choices[0].index, *test.chosen);
        // The whole queue goes along, so `listed` equals the number of tracks, but there is no
        // collection and the grouping type is -1.
        EXPECT_EQ(host.choices[0].listed, test.tracks);
        EXPECT_FALSE(host.choices[0].withCollection);
        EXPECT_EQ(host.choices[0].groupingType, -1);
        // The row stays highlighted after its flash.
        const Ref<TableViewCell> chosen = cell(static_cast<std::int64_t>(*test.chosen));
        ASSERT_NE(chosen, nullptr);
        EXPECT_TRUE(chosen->isHighlighted());
    }
    // A tap hands the host the queue's own track instead.
    fill(3);
    window->drawFrame();
    host.choices.clear();
    // Calls the table's selection handler directly. The last case left the queue empty, so the
    // three tracks just added are all of it, and row 1 must arrive as the queue's own track,
    // unlike the result of Select.
    screen->didSelectRowAtIndexPath(*screen->tableView(), {0, 1});
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].object.get(), queue->list[1].asObject());
}

// The deciding point is whether the queue has the library to itself. Of the two regular-width
// cases, only the standing one closes, so the width class alone doesn't settle it.
TEST_F(QueueControlTest, BackClosesTheLibraryOnlyWhereTheQueueFillsIt)
{
    struct Case {
        const char* what;
        Size size;
        UserInterfaceSizeClass width;
        bool closes;
    };
    const std::vector<Case> cases = {
        {"narrow", {320, 568}, UserInterfaceSizeClass::compact, true},
        {"wide, lying", {1024, 768}, UserInterfaceSizeClass::regular, false},
        {"wide, standing", {768, 1024}, UserInterfaceSizeClass::regular, true},
    };
    // A copy, not a reference, because the current profile is about to be replaced for the whole
    // process and has to be put back at the end.
    const DeviceProfile saved = DeviceProfile::current();
    DeviceProfile tablet = saved;
    tablet.idiom = DeviceProfile::Idiom::tablet;
    DeviceProfile::setCurrent(tablet);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        fill(2);
        showQueue(test.size);
        // Confirms that the window size really produced the width class this case is about;
        // otherwise the result of Back would prove nothing.
        ASSERT_EQ(screen->horizontalSizeClass(), test.width);
        host.closes = 0;
        library->externalControlDown();
        library->externalControlBack();
        EXPECT_EQ(host.closes, test.closes ? 1 : 0);
        // A screen pushed over the queue takes its place: the queue's Back does nothing then.
        screen->navigationController()->pushViewController(make<ViewController>(), false);
        host.closes = 0;
        // Sent to the queue itself rather than through the library, so that the queue's own answer
        // is tested while another screen covers it.
        screen->externalControlBack();
        EXPECT_EQ(host.closes, 0);
        screen->navigationController()->popViewController(false);
        library->view()->removeFromSuperview();
        // Each size gets a new library, set up as in the constructor, so no tab, highlight or
        // pushed screen carries over. `screen` is cleared because it belonged to the old library;
        // the destructor then skips it and finds a library whose view was not loaded.
        library = make<VQPellucorViewController>(std::vector<std::int32_t>{4});
        library->setQueueDataSource(queue);
        library->setDelegate(&host);
        screen = nullptr;
    }
    DeviceProfile::setCurrent(saved);
}

/// A queue that fails when asked for its tracks while `failing` is set, as a broken host's would.
class FailingQueue : public qbtest::FakeQueue {
public:
    // A switch rather than a permanent fault, so a test can set up the screen normally, make one
    // command fail and then let the queue recover.
    bool failing = false;
    ValueArray tracks() override
    {
        if (failing) throw std::runtime_error("queue unreadable");
        return FakeQueue::tracks();
    }
};

TEST_F(QueueControlTest, AFailingCommandIsLoggedWithItsNameAndEndsTheHighlight)
{
    struct Case {
        // A pointer to the library's method, which lets one loop send all three commands and
        // compare each with the name expected in its log line.
        void (VQPellucorViewController::*command)();
        const char* name;
    };
    const auto failing = make<FailingQueue>();
    for (int i = 0; i < 3; ++i) failing->append(qbtest::makeFakeTrack("Track " + std::to_string(i), "Artist"));
    showQueue({320, 568});
    // The screen is opened on the fixture's empty queue and then moved to the failing one, which
    // at this point still answers normally with its three tracks.
    screen->setDataSource(failing);
    for (const Case& test : {Case{&VQPellucorViewController::externalControlDown, "externalControlDown"},
                             Case{&VQPellucorViewController::externalControlUp, "externalControlUp"},
                             Case{&VQPellucorViewController::externalControlSelect, "externalControlSelect"}}) {
        SCOPED_TRACE(test.name);
        // The order matters: the queue must answer while the highlight is set to row 1, and fail
        // only from then on, so that the command itself is what meets the error.
        failing->failing = false;
        screen->setExternalControlIndexPathForHighlightedRow(IndexPath{0, 1});
        failing->failing = true;
        // Created after the set-up and limited to this thread, so neither earlier lines nor other
        // threads' output can upset the count of exactly one line.
        LogCapture log(LogCapture::Threads::callingOnly);
        EXPECT_NO_THROW((library.get()->*test.command)());
        EXPECT_FALSE(screen->externalControlIndexPathForHighlightedRow());
        ASSERT_EQ(log.lines().size(), 1u);
        // The line must carry the command's name, a line number marker and the exception's text,
        // so that a reader of the log can tell which command failed and why.
        const std::string line = log.lines().front();
        EXPECT_NE(line.find(test.name), std::string::npos) << line;
        EXPECT_NE(line.find(" [Line "), std::string::npos) << line;
        EXPECT_NE(line.find("queue unreadable"), std::string::npos) << line;
    }
    // The list answers again once its queue does.
    failing->failing = false;
    // The failure cleared the highlight, so this Down counts as a first move and lands on row 0,
    // not on row 2 as it would from row 1.
    library->externalControlDown();
    EXPECT_EQ(highlightedRow(), std::optional<std::int64_t>(0));
    // Puts the fixture's own queue back before the local one goes out of scope, so that teardown
    // runs with an ordinary queue.
    screen->setDataSource(queue);
}

/// A source of seven tabs whose last, in the More list of a narrow library, is a queue.
class QueueInMoreSource : public VQMediaSourceViewController {
public:
    // Public and made with the source, so the test can connect it to the library and the data
    // before the tabs are built.
    Ref<VQMediaQueueViewController> queue = make<VQMediaQueueViewController>();

protected:
    std::vector<Tab> makeTabs() override
    {
        std::vector<Tab> tabs;
        // Six plain screens come first, so the queue is the seventh and last tab; the test relies
        // on this when it takes the last navigation controller.
        for (std::int64_t i = 0; i < 6; ++i) tabs.push_back({i, "Tab " + std::to_string(i), make<ViewController>()});
        tabs.push_back({6, "Queue", queue});
        return tabs;
    }
};

// Here Back has somewhere nearer to go: it returns from the queue to the More list, and the
// library must stay open although the queue fills the narrow window.
TEST_F(QueueControlTest, BackOnAQueueOpenedFromTheMoreListLeavesItForTheListAndKeepsTheLibraryOpen)
{
    const DeviceProfile saved = DeviceProfile::current();
    DeviceProfile phone = saved;
    phone.idiom = DeviceProfile::Idiom::phone;
    DeviceProfile::setCurrent(phone);
    const auto source = make<QueueInMoreSource>();
    // The source is built by hand and isn't the library's current one. Source and queue are still
    // tied to the library, so a Back that wrongly closed it would show in `host.closes`.
    source->setLibraryViewController(library.get());
    source->queue->setLibraryViewController(library.get());
    source->queue->setDataSource(queue);
    fill(2);
    window = make<Window>(Rect{0, 0, 320, 568});
    source->view()->setFrame({0, 0, 320, 568});
    window->addSubview(source->view());
    window->layoutIfNeeded();
    VQMediaTabBarController& tabs = *source->tabController();
    const Ref<TabBarItem> more = tabs.moreNavController()->tabBarItem();
    tabs.tabBar()->setSelectedItem(more);
    // Selecting the item in code and then calling the delegate method together stand in for a tap
    // on the More tab.
    tabs.tabBarDidSelectItem(*tabs.tabBar(), more);
    window->layoutIfNeeded();
    ASSERT_TRUE(tabs.isMoreViewControllerVisible());
    tabs.moreViewController()->showViewController(source->tabNavigationControllers().back(), false);
    window->layoutIfNeeded();
    // Checks the starting point: if the queue weren't inside the More list, the Back below would
    // be testing the ordinary case instead.
    ASSERT_TRUE(source->queue->isInTabBarMoreViewController());
    // Sent to the source, which passes it on to the queue on screen; the row lit there shows that
    // commands arrive before Back is tried.
    source->externalControlDown();
    EXPECT_EQ(source->queue->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 0}));
    source->externalControlBack();
    EXPECT_EQ(host.closes, 0);
    EXPECT_EQ(tabs.moreNavController()->topViewController(), tabs.moreViewController());
    // Done here because the destructor knows only the library's view and `screen`, and this
    // source's view is neither.
    source->view()->removeFromSuperview();
    DeviceProfile::setCurrent(saved);
}

}  // namespace queuecontroltests
