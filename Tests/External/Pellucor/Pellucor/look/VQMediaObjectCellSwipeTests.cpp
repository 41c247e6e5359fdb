// A library row's two queue swipes, as a finger (or the mouse) makes them over the row in its
// list: to the right puts the song into the queue, to the left takes it out, the queue mark
// sliding the swipe's way; a stroke too short, too slow or too steep, a row that cannot be
// used, is being edited, shows its menu or has its swipes off, and a list already scrolling
// take none. A swipe never chooses the row, and a row copied keeps its swipes as they are.
#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/look/VQMediaTrackCell.h"
#include "Pellucor/look/VQTMediaObjectCell.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/SwipeGestureRecognizer.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/HostListFakes.h"
#include "Support/RowDelegateRecorder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace rowswipetests {

using namespace platform;

class SwipedSong final : public qbtest::TestMediaObject {
public:
    SwipedSong(const std::string& identifier, bool available) : TestMediaObject(identifier), _available(available) { setName(identifier); }
    bool isAvailable() const override { return _available; }

private:
    bool _available;
};

/// A list of song rows that writes down what its rows told it, keeps a queue and the rows chosen.
class SwipedList final : public qbtest::RowDelegateRecorder, public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<Ref<SwipedSong>> songs;
    std::vector<std::int64_t> chosen;
    bool swipes = true;

    std::int64_t numberOfRowsInSection(TableView&, std::int64_t) override { return static_cast<std::int64_t>(songs.size()); }
    Ref<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& indexPath) override
    {
        auto cell = make<VQTMediaObjectCell>("Song");
        cell->setEnabledSwipeGestures(swipes);
        cell->setDelegate(WeakInterface<VQMediaObjectCellDelegate>(this));
        cell->setShowInQueueImage(true);
        cell->setMediaObject(songs[static_cast<std::size_t>(indexPath.row)]);
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override { chosen.push_back(indexPath.row); }
};

class RowSwipeTest : public qbtest::GuiApplicationSuite {
protected:
    void TearDown() override { MenuController::shared().setMenuVisible(false, false); }

    /// A 480-point list of three songs, the second queued when asked; `available` rules all three.
    void showList(bool available, bool secondQueued, bool swipes = true)
    {
        list = make<SwipedList>();
        list->swipes = swipes;
        for (const char* name : {"Amber", "Basalt", "Cinder"}) list->songs.push_back(make<SwipedSong>(name, available));
        if (secondQueued) list->queued.insert(list->songs[1].get());
        table = make<TableView>(Rect{0, 0, 480, 320});
        table->setRowHeight(58);
        table->setDelegate(list.get());
        window = make<Window>(Rect{0, 0, 480, 320});
        window->addSubview(table);
        table->setDataSource(list.get());
        window->drawFrame();
    }
    Ref<VQTMediaObjectCell> rowAt(std::int64_t row) const { return dynamicRefCast<VQTMediaObjectCell>(table->cellForRowAtIndexPath({0, row})); }
    /// A stroke from the middle of row 1 by `dx`, `dy` over `seconds`, in `steps` moves.
    void stroke(double dx, double dy, double seconds, int steps = 4)
    {
        const Point start{200, 58 + 29};
        window->injectTouch(0, TouchPhase::began, start, time);
        for (int step = 1; step <= steps; ++step)
            window->injectTouch(0, TouchPhase::moved, {start.x + dx * step / steps, start.y + dy * step / steps}, time + seconds * step / steps);
        window->injectTouch(0, TouchPhase::ended, {start.x + dx, start.y + dy}, time + seconds + 0.01);
        time += seconds + 1.0;
    }

    Ref<SwipedList> list;
    Ref<TableView> table;
    Ref<Window> window;
    Ref<LongPressGestureRecognizer> press = make<LongPressGestureRecognizer>();
    double time = 20.0;
};

TEST_F(RowSwipeTest, OnlyAQuickSidewaysStrokeOverARowThatMaySwipeQueuesItsSong)
{
    struct Case {
        const char* what;
        double dx, dy, seconds;
        bool available = true, queued = false, swipes = true, editing = false, menu = false;
        std::vector<std::string> told{};
    };
    const Case cases[] = {
        {.what = "to the right", .dx = 80, .dy = 6, .seconds = 0.2, .told = {"add"}},
        {.what = "to the right over a queued song", .dx = 80, .dy = 0, .seconds = 0.2, .queued = true, .told = {"add"}},
        {.what = "to the left", .dx = -80, .dy = -6, .seconds = 0.2, .queued = true, .told = {"remove"}},
        {.what = "just far enough", .dx = SwipeGestureRecognizer::kMinimumDistance, .dy = 0, .seconds = 0.2, .told = {"add"}},
        {.what = "too short", .dx = 20, .dy = 0, .seconds = 0.2},
        {.what = "too slow", .dx = 80, .dy = 0, .seconds = 1.5},
        {.what = "too steep", .dx = 60, .dy = 45, .seconds = 0.2},
        {.what = "a song that is not available", .dx = 80, .dy = 0, .seconds = 0.2, .available = false},
        {.what = "swipes off", .dx = 80, .dy = 0, .seconds = 0.2, .swipes = false},
        {.what = "a row being edited", .dx = 80, .dy = 0, .seconds = 0.2, .editing = true},
        {.what = "while a menu shows", .dx = 80, .dy = 0, .seconds = 0.2, .menu = true},
    };
    for (const Case& c : cases) {
        showList(c.available, c.queued, c.swipes);
        const auto row = rowAt(1);
        ASSERT_TRUE(row) << c.what;
        EXPECT_EQ(static_cast<bool>(row->rightSwipeGestureRecognizer()), c.swipes) << c.what;
        EXPECT_EQ(row->detailsView()->isInQueue(), c.queued) << c.what;
        if (c.editing) row->transitionToState(true, CellEditingStyle::remove, CellStateMask::showingEditControl, [] {});
        if (c.menu) {
            // The first row's held-press menu.
            rowAt(0)->showActionMenu(*press);
            ASSERT_TRUE(MenuController::shared().isMenuVisible()) << c.what;
        }
        stroke(c.dx, c.dy, c.seconds);
        EXPECT_EQ(list->told, c.told) << c.what;
        EXPECT_TRUE(list->chosen.empty()) << c.what << ": a sideways stroke never chooses the row";
        const bool swiped = !c.told.empty();
        if (swiped) {
            EXPECT_EQ(row->detailsView()->isInQueue(), c.told.front() == "add") << c.what;
            // The old look slides the swipe's way over the new one while it fades.
            ASSERT_TRUE(row->animationView1() && row->animationView2()) << c.what;
            EXPECT_DOUBLE_EQ(row->animationView1()->frame().x - row->detailsView()->frame().x,
                             c.told.front() == "add" ? VQMediaObjectCell::kQueueSlide : -VQMediaObjectCell::kQueueSlide)
                << c.what;
            EXPECT_TRUE(row->detailsView()->isHidden()) << c.what;
        } else {
            EXPECT_EQ(row->detailsView()->isInQueue(), c.queued) << c.what;
            EXPECT_FALSE(row->animationView1()) << c.what;
        }
        EXPECT_FALSE(row->isHighlighted()) << c.what;
        MenuController::shared().setMenuVisible(false, false);
    }
}

TEST_F(RowSwipeTest, TheListsClickAndScrollStayTheirs)
{
    showList(true, false);
    // A click chooses the row and queues nothing.
    stroke(0, 0, 0.05, 1);
    EXPECT_EQ(list->chosen, (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(list->told.empty());
    table->deselectRowAtIndexPath({0, 1}, false);

    // A drag up and down scrolls.
    list->chosen.clear();
    list->songs.resize(12, list->songs.back());
    table->reloadData();
    window->drawFrame();
    stroke(4, -80, 0.2);
    EXPECT_FALSE(table->isDragging());
    EXPECT_DOUBLE_EQ(table->contentOffset(), 80.0);
    EXPECT_TRUE(list->told.empty());

    // A stroke that set off down the list scrolls it on, though it then turns sideways.
    table->setContentOffset(0);
    window->drawFrame();
    const Point start{200, 58 + 29};
    window->injectTouch(0, TouchPhase::began, start, time);
    window->injectTouch(0, TouchPhase::moved, {start.x + 2, start.y + 10}, time + 0.05);
    EXPECT_TRUE(table->isDragging());
    window->injectTouch(0, TouchPhase::moved, {start.x + 45, start.y + 12}, time + 0.1);
    window->injectTouch(0, TouchPhase::ended, {start.x + 45, start.y + 12}, time + 0.15);
    EXPECT_TRUE(list->told.empty());
    EXPECT_TRUE(list->chosen.empty());
}

TEST_F(RowSwipeTest, ATrackRowOfferingItsDeleteTakesNoSwipe)
{
    window = make<Window>(Rect{0, 0, 480, 320});
    list = make<SwipedList>();
    auto row = make<VQMediaTrackCell>("Track");
    row->setFrame({0, 58, 480, 58});
    row->setDelegate(WeakInterface<VQMediaObjectCellDelegate>(list.get()));
    row->setEntity(qbtest::makeFakeTrack("Alder", "Ana"));
    window->addSubview(row);
    window->drawFrame();
    ASSERT_TRUE(row->isEnabled());
    row->setShowsDeleteButton(true);
    stroke(80, 0, 0.2);
    EXPECT_TRUE(list->told.empty()) << "an edited list's row keeps to its Delete";
    row->setShowsDeleteButton(false);
    stroke(80, 0, 0.2);
    EXPECT_EQ(list->told, (std::vector<std::string>{"add"}));
}

TEST_F(RowSwipeTest, SwipesTurnedOffGoAndTurnedOnComeBackAndACopyKeepsThem)
{
    auto cell = make<VQMediaItemCell>("Item");
    ASSERT_TRUE(cell->enabledSwipeGestures()) << "on by default";
    cell->detailsView();
    const Ref<SwipeGestureRecognizer> right = cell->rightSwipeGestureRecognizer();
    ASSERT_TRUE(right && cell->leftSwipeGestureRecognizer());
    EXPECT_EQ(right->direction(), SwipeDirection::right);
    EXPECT_EQ(cell->leftSwipeGestureRecognizer()->direction(), SwipeDirection::left);
    EXPECT_EQ(right->view(), Ref<View>(cell->detailsView())) << "the swipes sit on the details view";

    cell->setEnabledSwipeGestures(false);
    EXPECT_FALSE(cell->rightSwipeGestureRecognizer());
    EXPECT_FALSE(right->view()) << "off takes them off the details view";
    const auto copy = dynamicRefCast<VQMediaItemCell>(cell->copyCell());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->enabledSwipeGestures());
    EXPECT_FALSE(copy->rightSwipeGestureRecognizer());

    cell->setEnabledSwipeGestures(true);
    ASSERT_TRUE(cell->rightSwipeGestureRecognizer());
    EXPECT_EQ(cell->rightSwipeGestureRecognizer()->view(), Ref<View>(cell->detailsView()));
    EXPECT_EQ(GestureRecognizer::recognizersOfView(*cell->detailsView()).size(), 3u) << "the held press and the two swipes, once each";
}

}  // namespace rowswipetests
