// The queue and the History's sets list entered into edit mode by a swipe, as a DJ meets them
// without a window server: a row swiped to the left puts the whole list into edit mode (Delete
// on every row, "Done"), and the next press on the list, a Delete or Done leaves it; a swipe to
// the right, or one while the list is already editing, changes nothing. The queue's rows take
// no queue swipes of their own.
#include "Pellucor/look/VQMediaTrackCell.h"
#include "Pellucor/screens/VQMediaHistorySessionCell.h"
#include "Pellucor/screens/VQMediaQueueViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTHistorySourceViewController.h"
#include "Pellucor/screens/VQTHistoryViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/EditableTableView.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"
#include "Support/DeckViewFixtures.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/HostListFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace swipetoedittests {

using namespace platform;
using qbtest::makeFakeSession;
using qbtest::makeFakeTrack;

// Counts chosen rows only. The test compares the count before and after its strokes to show that
// none of them was taken for a choice; the other two reports are ignored.
struct Host : VQPellucorViewControllerDelegate {
    int choices = 0;
    void libraryViewControllerDidSelectMediaObject(VQPellucorViewController&, const Value&, std::uint64_t, const ValueArray&, const Value&,
                                                   std::int32_t) override
    {
        ++choices;
    }
    void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController&, const ValueArray&) override {}
    void libraryViewControllerAddMediaObjectsToQueue(VQPellucorViewController&, const ValueArray&) override {}
};

/// One of the two lists under test, seen the same way.
struct EditedList {
    std::string name;
    // The table and the bar are borrowed pointers. The functions beside them capture a reference
    // to the screen, which keeps it alive as long as this value is.
    EditableTableView* table = nullptr;
    std::function<bool()> editing;
    std::function<void()> edit;
    // Null when the row has no cell or its cell shows no Delete, so the result serves both as a
    // check and as the thing to press.
    std::function<Ref<View>(std::int64_t row)> deleteButtonOfRow;
    std::function<std::vector<std::size_t>()> removals;
    NavigationItem* bar = nullptr;
};

class SwipeToEditTest : public qbtest::GuiApplicationSuite {
protected:
    // The stored settings are cleared and both data sources filled before the view is loaded, so
    // the lists start from known content. Three tracks and three sets give both lists the same
    // rows 0 to 2, and one test body fits both.
    SwipeToEditTest()
    {
        forget();
        library->setHistoryDataSource(history);
        library->setQueueDataSource(queue);
        library->setDelegate(&host);
        for (const char* title : {"Alder", "Birch", "Cedar"}) queue->append(makeFakeTrack(title, "Ana"));
        for (const char* name : {"Current Session", "Friday", "Thursday"}) history->list.push_back(Value(makeFakeSession(name)));
        library->setCurrentSource(4);
        const Ref<View> root = library->view();
        root->setFrame({0, 0, 320, 568});
        window->addSubview(root);
        window->layoutIfNeeded();
        // Fetched after source 4 has been chosen and laid out; it would be null if the current
        // screen were of another type.
        container = dynamicRefCast<VQTHistorySourceViewController>(library->currentSourceViewController());
    }
    ~SwipeToEditTest() override { forget(); }
    // Removes the stored tab order, current source and History entry. Run before and after each
    // test, it keeps a tab or source chosen in one from deciding where another starts.
    static void forget()
    {
        for (const std::string& key : {VQTHistorySourceViewController::kTabOrderKey, VQPellucorViewController::kCurrentSourceSetting,
                                       std::string("VQTHistorySourceViewController - History")})
            Defaults::standard().removeObjectForKey(key);
    }
    EditedList queueList()
    {
        // The queue's tab is brought to the front and laid out first, so that its view is loaded
        // and its rows can take touches.
        container->tabController()->setSelectedIndex(1);
        window->layoutIfNeeded();
        const Ref<VQMediaQueueViewController> screen = container->queueViewController();
        EXPECT_TRUE(screen->isViewLoaded());
        return {"queue", &screen->editableTableView(), [screen] { return screen->isEditing(); }, [screen] { screen->edit(); },
                [screen](std::int64_t row) -> Ref<View> {
                    // The cell is looked up at each call, so the answer reflects the list as it is
                    // then and not as it was when this value was made.
                    const auto cell = dynamicRefCast<VQMediaTrackCell>(screen->tableView()->cellForRowAtIndexPath({0, row}));
                    return cell && cell->showsDeleteButton() ? Ref<View>(cell->deleteButton()) : nullptr;
                },
                [this] { return queue->removals; }, screen->navigationItem().get()};
    }
    EditedList sessionsList()
    {
        container->tabController()->setSelectedIndex(0);
        window->layoutIfNeeded();
        const Ref<VQTHistoryViewController> screen = container->historyViewController();
        EXPECT_TRUE(screen->isViewLoaded());
        // The cast gives null if the list is not an editable table, which the test asserts against
        // before using it.
        return {"sessions", dynamic_cast<EditableTableView*>(screen->tableView().get()), [screen] { return screen->isEditing(); },
                [screen] { screen->edit(); },
                [screen](std::int64_t row) -> Ref<View> {
                    const auto cell = dynamicRefCast<VQMediaHistorySessionCell>(screen->tableView()->cellForRowAtIndexPath({0, row}));
                    // Here the button is asked whether it is hidden, while the queue's cell has a
                    // flag of its own; both come out as a button or null.
                    return cell && !cell->deleteButton()->isHidden() ? Ref<View>(cell->deleteButton()) : nullptr;
                },
                [this] { return sessionRemovals(); }, screen->navigationItem().get()};
    }
    // The fake history keeps no record of removals, so they are worked out by walking the first
    // names beside those left. With "Current Session" and "Thursday" left, 0 matches, "Friday"
    // meets "Thursday" and is noted as 1, and 2 matches again. It holds only while sets are
    // removed and not added or reordered.
    std::vector<std::size_t> sessionRemovals() const
    {
        // The sets listed at first, less those left.
        std::vector<std::size_t> gone;
        std::size_t kept = 0;
        const std::vector<std::string> first{"Current Session", "Friday", "Thursday"};
        for (std::size_t index = 0; index < first.size(); ++index) {
            // Once the remaining sets are used up, the null makes every further first name count
            // as gone.
            const auto* session = kept < history->list.size() ? dynamic_cast<qbtest::FakeSession*>(history->list[kept].asObject()) : nullptr;
            if (session && session->name() == first[index]) ++kept;
            else gone.push_back(index);
        }
        return gone;
    }
    /// A stroke from the middle of `row` by `dx` points, through the window.
    void swipe(TableView& table, std::int64_t row, double dx)
    {
        window->drawFrame();
        const Point start = middleOf(table, row);
        window->injectTouch(0, TouchPhase::began, start, time += 0.05);
        // Four equal steps at a constant height make a plainly horizontal stroke: with dx -80 the
        // finger moves by -20, -40, -60 and -80 points. The last step and the lift share one
        // place.
        for (int step = 1; step <= 4; ++step) window->injectTouch(0, TouchPhase::moved, {start.x + dx * step / 4, start.y}, time += 0.05);
        window->injectTouch(0, TouchPhase::ended, {start.x + dx, start.y}, time += 0.05);
        // Drawn again so that the cells show the mode the stroke led to before anything is
        // checked.
        window->drawFrame();
    }
    void tapAt(Point at)
    {
        window->injectTouch(0, TouchPhase::began, at, time += 0.05);
        window->injectTouch(0, TouchPhase::ended, at, time += 0.05);
        window->drawFrame();
    }
    Point middleOf(TableView& table, std::int64_t row) const
    {
        const Rect rect = table.convertRectToView(table.rectForRowAtIndexPath({0, row}), window.get());
        // Halfway down the row but 100 points from its left edge, which leaves room for a stroke
        // of 80 either way: it ends at 20 or at 180. The scroll offset is taken off after the
        // conversion to the window.
        return {rect.x + 100, rect.midY() - table.contentOffset()};
    }
    static std::vector<std::string> titles(const NavigationItem::Items& items)
    {
        std::vector<std::string> list;
        for (const Ref<BarButtonItem>& item : items) list.push_back(item->title());
        return list;
    }

    Ref<qbtest::FakeHistory> history = make<qbtest::FakeHistory>();
    Ref<qbtest::FakeQueue> queue = make<qbtest::FakeQueue>();
    // Declared before the library that reports to it, so it is destroyed after it.
    Host host;
    Ref<VQPellucorViewController> library = make<VQPellucorViewController>(std::vector<std::int32_t>{4});
    Ref<Window> window = make<Window>(Rect{0, 0, 320, 568});
    Ref<VQTHistorySourceViewController> container;
    double time = 10.0;
};

TEST_F(SwipeToEditTest, ARowSwipedLeftPutsTheListIntoEditModeUntilTheNextPressADeleteOrDone)
{
    // Each list is opened in its tab as its turn comes.
    for (const std::function<EditedList()>& open : {std::function<EditedList()>([this] { return queueList(); }),
                                                     std::function<EditedList()>([this] { return sessionsList(); })}) {
        const EditedList list = open();
        ASSERT_TRUE(list.table) << list.name;
        // The host is shared by both rounds, so the count is compared with its value at the start
        // of this one.
        const int chosen = host.choices;
        // To the right: nothing.
        swipe(*list.table, 1, 80);
        EXPECT_FALSE(list.editing()) << list.name;

        // To the left: edit mode, Done, a Delete on every row.
        swipe(*list.table, 1, -80);
        EXPECT_TRUE(list.editing()) << list.name;
        ASSERT_FALSE(list.bar->rightBarButtonItems().empty()) << list.name;
        EXPECT_EQ(list.bar->rightBarButtonItems().front()->title(), "Done") << list.name;
        // The swipe touched row 1 only, yet all three rows must offer Delete: the whole list is
        // editing.
        for (std::int64_t row = 0; row < 3; ++row) EXPECT_TRUE(list.deleteButtonOfRow(row)) << list.name << " row " << row;
        // A press elsewhere on the list only leaves edit mode.
        tapAt(middleOf(*list.table, 2));
        EXPECT_FALSE(list.editing()) << list.name;
        EXPECT_FALSE(list.deleteButtonOfRow(0)) << list.name;
        EXPECT_EQ(titles(list.bar->rightBarButtonItems()).front(), "Edit") << list.name;
        // The table forgets the swiped row together with the mode; a row left over would make a
        // later press end an editing that no swipe began.
        EXPECT_FALSE(list.table->swipeEditingRow()) << list.name;

        // A Delete takes its row away and leaves edit mode.
        swipe(*list.table, 1, -80);
        const Ref<View> button = list.deleteButtonOfRow(1);
        ASSERT_TRUE(button) << list.name;
        // The button's place is converted to the window because the press goes in through the
        // window like any other touch.
        const Rect place = button->convertRectToView(button->bounds(), window.get());
        tapAt({place.midX(), place.midY()});
        // Exactly one removal, Birch from the queue or Friday from the sets. The record covers the
        // whole round, so it also shows that the earlier press elsewhere removed nothing.
        EXPECT_EQ(list.removals(), (std::vector<std::size_t>{1})) << list.name;
        EXPECT_FALSE(list.editing()) << list.name;

        // Done leaves it too, and the swipe's editing with it.
        swipe(*list.table, 0, -80);
        // Row 0 is used from here on, as only two rows are left.
        ASSERT_TRUE(list.editing()) << list.name;
        // The same call enters and leaves edit mode, so its effect depends on the state asserted
        // just before.
        list.edit();
        EXPECT_FALSE(list.editing()) << list.name;
        EXPECT_FALSE(list.table->swipeEditingRow()) << list.name;

        // Entered by Edit, the list stays editing through a swipe and a press.
        list.edit();
        swipe(*list.table, 0, -80);
        // No swiped row is recorded when the list was already editing, and so the press that
        // follows does not end the mode.
        EXPECT_FALSE(list.table->swipeEditingRow()) << list.name;
        tapAt(middleOf(*list.table, 0));
        EXPECT_TRUE(list.editing()) << list.name;
        // Leaves edit mode so that the next list is opened with nothing still being edited.
        list.edit();
        EXPECT_EQ(host.choices, chosen) << list.name << ": no swipe or press chose a row";
    }
}

TEST_F(SwipeToEditTest, TheQueuesRowsTakeNoQueueSwipesAndOfferNoQueueActions)
{
    const EditedList list = queueList();
    window->drawFrame();
    const auto row = dynamicRefCast<VQMediaTrackCell>(list.table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->enabledSwipeGestures());
    // With the gestures off there is no recognizer at all, rather than one that is disabled.
    EXPECT_FALSE(row->rightSwipeGestureRecognizer());
    EXPECT_FALSE(row->showQueueActions());
    swipe(*list.table, 0, 80);
    // Both outcomes are ruled out for the swipe to the right: no track is removed, and the three
    // from the start are not joined by a fourth.
    EXPECT_TRUE(queue->removals.empty());
    EXPECT_EQ(queue->list.size(), 3u) << "a swipe to the right queues nothing more";
}

}  // namespace swipetoedittests
