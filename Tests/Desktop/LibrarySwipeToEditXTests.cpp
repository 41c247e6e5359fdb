// The History's queue and sets list in a real window of an X server the test starts itself, as
// a DJ meets them with the mouse: a row dragged quickly to the left puts the list into edit
// mode ("Done", a Delete on every row); a click elsewhere on the list leaves it, and a click on
// a Delete takes that row away and leaves it too.
#include "Pellucor/look/VQMediaTrackCell.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/screens/VQMediaHistorySessionCell.h"
#include "Pellucor/screens/VQMediaQueueViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTHistorySourceViewController.h"
#include "Pellucor/screens/VQTHistoryViewController.h"
#include "XServerTest.h"
#include "Support/DeckViewFixtures.h"
#include "Support/HostListFakes.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/EditableTableView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/WindowHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace swipetoeditwindowtests {

using platform::make;
using platform::Point;
using platform::Rect;
using platform::Ref;
using platform::Value;

// The suite shares one X server, and the theme manager and stored defaults belong to the whole
// process. SetUp and TearDown therefore both reset the stored state, and the theme is held only
// for the length of a test.
class LibrarySwipeToEditXTest : public qbtest::XServerTest {
public:
    static void SetUpTestSuite() { startServer(1024, 768); }
    static void TearDownTestSuite() { stopServer(); }

protected:
    static void forget()
    {
        // These settings could otherwise decide which source or tab the library opens with, so a
        // run that stopped halfway would change the next one. That is why they are removed before
        // a test as well as after it.
        for (const std::string& key : {VQTHistorySourceViewController::kTabOrderKey, VQPellucorViewController::kCurrentSourceSetting,
                                       std::string("VQTHistorySourceViewController - History")})
            platform::Defaults::standard().removeObjectForKey(key);
    }
    void SetUp() override
    {
        XServerTest::SetUp();
        forget();
        VQPellucorThemeManager::sharedManager().setTheme(make<VQPellucorIOS7LightTheme>());
    }
    void TearDown() override
    {
        VQPellucorThemeManager::sharedManager().setTheme(nullptr);
        forget();
    }
};

/// What the test needs of the list it swipes: its table, whether it edits, a row's Delete.
struct SwipedList {
    // Labels the failure messages and begins the file names of the kept pictures.
    const char* name;
    // The list's index in the container's tab controller.
    std::int64_t tab;
    // A function rather than a pointer, so the table is looked up after its tab has been selected
    // and not while the cases are being built.
    std::function<platform::EditableTableView*()> table;
    std::function<bool()> editing;
    // Gives null while the row has no cell or its Delete is not showing, so the same call serves
    // as a condition to wait on and as the way to reach the button.
    std::function<Ref<platform::View>(std::int64_t)> deleteButtonOfRow;
    // Counts what the data source holds, not what the table draws, so it shows that a delete
    // reached the data.
    std::function<std::size_t()> rows;
};

TEST_F(LibrarySwipeToEditXTest, ARowDraggedQuicklyLeftEditsTheListUntilTheNextClick)
{
    // Both lists get three rows. Row 1 is swiped and deleted, rows 0 and 2 are the neighbours that
    // show whether the whole list reacts, and two rows must be left at the end.
    auto history = make<qbtest::FakeHistory>();
    auto queue = make<qbtest::FakeQueue>();
    for (const char* title : {"Alder", "Birch", "Cedar"}) queue->append(qbtest::makeFakeTrack(title, "Ana"));
    for (const char* name : {"Current Session", "Friday", "Thursday"}) history->list.push_back(Value(qbtest::makeFakeSession(name)));
    auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{4});
    library->setHistoryDataSource(history);
    library->setQueueDataSource(queue);
    library->setCurrentSource(4);
    auto window = make<platform::Window>(Rect{0, 0, 320, 568});
    library->view()->setFrame({0, 0, 320, 568});
    window->addSubview(library->view());
    platform::WindowHost host(window);
    host.show();
    host.requestActivate();
    // Pointer positions and pixels go through the server, so the window must be exposed and have
    // presented a frame before its origin is asked for.
    ASSERT_TRUE(turnUntil([&] { return host.isExposed() && host.framesPresented() > 0; }));
    const auto container = platform::dynamicRefCast<VQTHistorySourceViewController>(library->currentSourceViewController());
    ASSERT_TRUE(container);
    // Read once and added to each later point, so the window must not move during the test.
    const Point origin = client->originOf(host.nativeId());

    const std::vector<SwipedList> lists{
        {"queue", 1, [&] { return &container->queueViewController()->editableTableView(); },
         [&] { return container->queueViewController()->isEditing(); },
         [&](std::int64_t row) -> Ref<platform::View> {
             const auto cell = platform::dynamicRefCast<VQMediaTrackCell>(container->queueViewController()->tableView()->cellForRowAtIndexPath({0, row}));
             return cell && cell->showsDeleteButton() ? Ref<platform::View>(cell->deleteButton()) : nullptr;
         },
         [&] { return queue->list.size(); }},
        {"sessions", 0, [&] { return dynamic_cast<platform::EditableTableView*>(container->historyViewController()->tableView().get()); },
         [&] { return container->historyViewController()->isEditing(); },
         [&](std::int64_t row) -> Ref<platform::View> {
             // A session cell is asked through its button's hidden flag, where a queue cell
             // answers with showsDeleteButton.
             const auto cell = platform::dynamicRefCast<VQMediaHistorySessionCell>(
                 container->historyViewController()->tableView()->cellForRowAtIndexPath({0, row}));
             return cell && !cell->deleteButton()->isHidden() ? Ref<platform::View>(cell->deleteButton()) : nullptr;
         },
         [&] { return history->list.size(); }},
    };
    // Both lists run in the same window, but each has its own data, so the deletion in the first
    // leaves the second with its three rows.
    for (const SwipedList& list : lists) {
        container->tabController()->setSelectedIndex(static_cast<std::size_t>(list.tab));
        window->layoutIfNeeded();
        platform::EditableTableView* table = list.table();
        ASSERT_TRUE(table) << list.name;
        const auto onScreen = [&](Point inWindow) { return Point{origin.x + inWindow.x, origin.y + inWindow.y}; };
        const auto middleOf = [&](std::int64_t row) {
            // The row's rectangle lies in the scrolled content, so the content offset is taken off
            // to get the place seen in the window. The point is 200 from the row's left edge,
            // which leaves room for a drag of 120 to the left.
            const Rect rect = table->convertRectToView(table->rectForRowAtIndexPath({0, row}), window.get());
            return Point{rect.x + 200, rect.midY() - table->contentOffset()};
        };
        const auto click = [&](Point inWindow) {
            client->pressButton(onScreen(inWindow));
            client->releaseButton(onScreen(inWindow));
        };
        // Tried again while a busy machine made the drag too slow to be a swipe.
        const auto swipeRow = [&](std::int64_t row) {
            // Does nothing and returns true if the list is already editing, so a caller must see
            // edit mode end before swiping again. Each failed attempt waits up to 10 seconds, five
            // attempts at most.
            for (int attempt = 0; attempt < 5 && !list.editing(); ++attempt) {
                const Point start = middleOf(row);
                client->pressButton(onScreen(start));
                // With a row starting at x = 0 the pointer goes 200, 170, 140, 110, 80 at the same
                // height. There is no pause between the moves, because a slow drag would not count
                // as a swipe.
                for (int step = 1; step <= 4; ++step) client->movePointer(onScreen({start.x - 30.0 * step, start.y}));
                client->releaseButton(onScreen({start.x - 120, start.y}));
                turnUntil([&] { return list.editing(); }, std::chrono::milliseconds(10000));
            }
            return list.editing();
        };
        ASSERT_TRUE(turnUntil([&] { return table->window() && table->cellForRowAtIndexPath({0, 2}); }, std::chrono::milliseconds(60000)))
            << list.name;

        ASSERT_TRUE(swipeRow(1)) << list.name;
        // Rows 0 and 2 were not touched, so their Deletes show that the whole list is in edit mode
        // and not just the swiped row.
        ASSERT_TRUE(turnUntil([&] { return list.deleteButtonOfRow(0) && list.deleteButtonOfRow(2); }, std::chrono::milliseconds(60000)))
            << list.name;
        const Ref<platform::View> button = list.deleteButtonOfRow(1);
        ASSERT_TRUE(button) << list.name;
        // The Delete buttons have reached the screen: red near the top of row 1's.
        const Rect place = button->convertRectToView(button->bounds(), window.get());
        // Red above 192 with green and blue below 128: 0xFF3B30 (255, 59, 48) passes, white fails
        // on its green.
        const auto redAt = [&](Point inWindow) {
            const std::uint32_t pixel = client->pixelAt(onScreen(inWindow));
            return ((pixel >> 16) & 0xFF) > 0xC0 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80;
        };
        // Kept as a point rather than read from the button again, since it is also used to see
        // that the red has gone once the button no longer shows.
        const Point deleteTop{place.midX(), place.y + 3};
        ASSERT_TRUE(turnUntil([&] { return redAt(deleteTop); }, std::chrono::milliseconds(60000))) << list.name;
        if (const auto shot = client->grab({origin.x, origin.y, 320, 568}))
            qbtest::keepForInspection(*shot, std::string(list.name) + "-swiped-into-edit-mode.png");

        // A click on another row's middle only ends edit mode.
        click(middleOf(2));
        ASSERT_TRUE(turnUntil([&] { return !list.editing(); }, std::chrono::milliseconds(60000))) << list.name;
        EXPECT_EQ(list.rows(), 3u) << list.name;
        // The cell's state can change before the screen is painted, so both are awaited.
        ASSERT_TRUE(turnUntil([&] { return !list.deleteButtonOfRow(1) && !redAt(deleteTop); }, std::chrono::milliseconds(60000)))
            << list.name;

        // Swiped again, a click on row 1's Delete takes it away and ends edit mode.
        ASSERT_TRUE(swipeRow(1)) << list.name;
        ASSERT_TRUE(turnUntil([&] { return static_cast<bool>(list.deleteButtonOfRow(1)); }, std::chrono::milliseconds(60000))) << list.name;
        // The line under the third row, which goes with it.
        const Rect third = table->convertRectToView(table->rectForRowAtIndexPath({0, 2}), window.get());
        // Measured while the third row still exists; after the delete there is no such row to ask
        // for. One less than maxY is the row's last line of pixels.
        const Point thirdLine{third.x + 100, third.maxY() - 1 - table->contentOffset()};
        // Fetched again, as the cell may have been given another button or been replaced since the
        // first swipe.
        const Ref<platform::View> again = list.deleteButtonOfRow(1);
        const Rect at = again->convertRectToView(again->bounds(), window.get());
        click({at.midX(), at.midY()});
        ASSERT_TRUE(turnUntil([&] { return list.rows() == 2u && !list.editing(); }, std::chrono::milliseconds(60000))) << list.name;
        // On screen, once the rows have settled: no Delete left, the last row's line under the
        // second row and none under the third (the list's ground there).
        ASSERT_TRUE(turnUntil(
            [&] {
                // A row still sliding into place would put its line at the wrong height, so the
                // pixels are compared only when both cells exist and their layers are at rest.
                for (std::int64_t row = 0; row < 2; ++row)
                    if (const auto cell = table->cellForRowAtIndexPath({0, row}); !cell || cell->layer()->hasAnimations()) return false;
                return true;
            },
            std::chrono::milliseconds(60000)))
            << list.name;
        // A sample 200 below the old third line, where no row stands, gives the colour of the
        // empty list.
        const std::uint32_t ground = client->pixelAt(onScreen({thirdLine.x, thirdLine.y + 200}));
        // One row height further up is the second row's line, which holds because the rows are
        // equally high.
        const Point secondLine{thirdLine.x, thirdLine.y - (third.height)};
        ASSERT_TRUE(turnUntil([&] { return !redAt(deleteTop) && client->pixelAt(onScreen(thirdLine)) == ground &&
                                           client->pixelAt(onScreen(secondLine)) != ground; },
                              std::chrono::milliseconds(60000)))
            << list.name;
        if (const auto shot = client->grab({origin.x, origin.y, 320, 568}))
            qbtest::keepForInspection(*shot, std::string(list.name) + "-after-swiped-delete.png");
    }
    host.hide();
}

}  // namespace swipetoeditwindowtests
