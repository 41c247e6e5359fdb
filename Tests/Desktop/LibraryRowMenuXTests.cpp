// A list of library rows in a real window of an X server the test starts itself, as a DJ meets
// it with the mouse: the button held on a row opens its action menu ("Preview", "Add to
// Queue", "Load") over the row; choosing "Add to Queue" puts the song into the queue and marks
// the row, and held again the menu offers "Remove from Queue". A row that cannot be used opens
// no menu. A quick sideways drag of the mouse over a row is a swipe: to the right it queues the
// song, to the left it takes it out; a slow one does nothing, and neither chooses the row.
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTMediaObjectCell.h"
#include "Pellucor/model/KWCMediaObject.h"
#include "XServerTest.h"
#include "Support/DeckViewFixtures.h"
#include "Support/RowDelegateRecorder.h"

#include "Platform/UI/MenuController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/WindowHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace librarymenuwindowtests {

using platform::make;
using platform::Point;
using platform::Rect;
using platform::Ref;
using platform::Value;

/// A song of the list, available or not.
class MenuSong final : public KWCMediaObject {
public:
    MenuSong(const std::string& name, bool available) : _available(available)
    {
        setIdentifier(name);
        setName(name);
        setAttributes(platform::ValueDictionary{{"artist", Value(std::string("Nova"))}, {"bpm", Value(124.0)}, {"duration", Value(240.0)}});
    }
    bool isAvailable() const override { return _available; }

private:
    bool _available;
};

/// The list screen: rows of songs, a queue of its own and what the rows told it.
class SongList final : public qbtest::RowDelegateRecorder, public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    std::vector<Ref<MenuSong>> songs;
    std::vector<std::int64_t> chosen;

    std::int64_t numberOfRowsInSection(platform::TableView&, std::int64_t) override { return static_cast<std::int64_t>(songs.size()); }
    Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView&, const platform::IndexPath& indexPath) override
    {
        auto cell = make<VQTMediaObjectCell>("Song");
        cell->setThemeStylePrefix("itunes");
        cell->setDelegate(platform::WeakInterface<VQMediaObjectCellDelegate>(this));
        cell->setShowInQueueImage(true);
        cell->setMediaObject(songs[static_cast<std::size_t>(indexPath.row)]);
        return cell;
    }
    void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath& indexPath) override { chosen.push_back(indexPath.row); }
};

class LibraryRowMenuXTest : public qbtest::XServerTest {
public:
    static void SetUpTestSuite() { startServer(1024, 768); }
    static void TearDownTestSuite() { stopServer(); }

protected:
    void TearDown() override
    {
        if (host) host->hide();
        platform::MenuController::shared().setMenuVisible(false, false);
        VQPellucorThemeManager::sharedManager().setTheme(nullptr);
    }
    /// A list of these songs in rows of 58 points, in a 480 x 320 window on the screen.
    void showSongs(std::initializer_list<std::pair<const char*, bool>> songs)
    {
        VQPellucorThemeManager::sharedManager().setTheme(make<VQPellucorIOS7LightTheme>());
        list = make<SongList>();
        for (const auto& [name, available] : songs) list->songs.push_back(make<MenuSong>(name, available));
        window = make<platform::Window>(Rect{0, 0, 480, 320});
        table = make<platform::TableView>(Rect{0, 0, 480, 320});
        table->setRowHeight(58);
        table->setDelegate(list.get());
        window->addSubview(table);
        table->setDataSource(list.get());
        host = std::make_unique<platform::WindowHost>(window);
        host->show();
        host->requestActivate();
        ASSERT_TRUE(turnUntil([&] { return host->isExposed() && host->framesPresented() > 0; }));
        origin = client->originOf(host->nativeId());
    }
    /// A point of the window on the screen.
    Point onScreen(double x, double y) const { return Point{origin.x + x, origin.y + y}; }

    Ref<SongList> list;
    Ref<platform::Window> window;
    Ref<platform::TableView> table;
    std::unique_ptr<platform::WindowHost> host;
    Point origin;
};

TEST_F(LibraryRowMenuXTest, AHeldRowOffersPreviewQueueAndLoad)
{
    ASSERT_NO_FATAL_FAILURE(showSongs({{"Amber", true}, {"Basalt", true}, {"Cinder", false}}));
    platform::MenuController& menu = platform::MenuController::shared();
    const auto holdRow = [&](std::int64_t row) {
        const Point at = onScreen(120, 58.0 * static_cast<double>(row) + 29);
        client->pressButton(at);
        const bool shown = turnUntil([&] { return menu.isMenuVisible(); }, std::chrono::milliseconds(60000));
        client->releaseButton(at);
        return shown;
    };

    // The menu's dark bar has reached the screen: its left end, beside the first title.
    const auto menuOnScreen = [&] {
        const Rect shown = menu.menuFrame();
        const std::uint32_t pixel = client->pixelAt(onScreen(shown.x + 4, shown.midY()));
        return ((pixel >> 16) & 0xFF) < 0x50 && ((pixel >> 8) & 0xFF) < 0x50 && (pixel & 0xFF) < 0x50;
    };

    ASSERT_TRUE(holdRow(1));
    EXPECT_EQ(menu.visibleTitles(), (std::vector<std::string>{"Preview", "Add to Queue", "Load"}));
    const auto row = platform::dynamicRefCast<VQTMediaObjectCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isPopupActionMenuShowing());
    // The menu stands just above the held row, where the pointer held it.
    const Rect bar = menu.menuFrame();
    EXPECT_LE(bar.maxY(), 58.0 + 5.0);
    EXPECT_LE(bar.x, 120.0);
    EXPECT_GE(bar.maxX(), 120.0);
    ASSERT_TRUE(turnUntil(menuOnScreen, std::chrono::milliseconds(60000)));
    if (const auto shot = client->grab({origin.x, origin.y, 480, 320})) qbtest::keepForInspection(*shot, "row-menu.png");

    // A click on "Add to Queue" in the bar.
    const Rect item = menu.menuFrame();
    client->pressButton(onScreen(item.x + item.width / 2.0, item.midY()));
    client->releaseButton(onScreen(item.x + item.width / 2.0, item.midY()));
    ASSERT_TRUE(turnUntil([&] { return !menu.isMenuVisible(); }, std::chrono::milliseconds(60000)));
    EXPECT_EQ(list->told, (std::vector<std::string>{"add"}));
    EXPECT_TRUE(row->detailsView()->isInQueue());
    EXPECT_FALSE(row->isPopupActionMenuShowing());
    EXPECT_FALSE(row->isHighlighted()) << "the menu's end takes the highlight off";

    ASSERT_TRUE(holdRow(1));
    EXPECT_EQ(menu.visibleTitles(), (std::vector<std::string>{"Preview", "Remove from Queue", "Load"}));
    ASSERT_TRUE(turnUntil(menuOnScreen, std::chrono::milliseconds(60000)));
    if (const auto shot = client->grab({origin.x, origin.y, 480, 320})) qbtest::keepForInspection(*shot, "row-menu-queued.png");
    ASSERT_TRUE(menu.chooseItem("Load"));
    EXPECT_EQ(list->told, (std::vector<std::string>{"add", "load"}));
    // Unlit again, the row shows its queue mark before the title.
    ASSERT_TRUE(turnUntil([&] { return client->pixelAt(onScreen(300, 58 + 4)) == 0xFFFFFFu; }, std::chrono::milliseconds(60000)));
    if (const auto shot = client->grab({origin.x, origin.y, 480, 320})) qbtest::keepForInspection(*shot, "row-queued.png");

    // The song that is not available opens nothing however long it is held.
    const Point unavailable = onScreen(120, 58.0 * 2 + 29);
    client->pressButton(unavailable);
    EXPECT_FALSE(turnUntil([&] { return menu.isMenuVisible(); }, std::chrono::milliseconds(1500)));
    client->releaseButton(unavailable);
}

TEST_F(LibraryRowMenuXTest, AQuickSidewaysDragOverARowQueuesItsSongOrTakesItOut)
{
    ASSERT_NO_FATAL_FAILURE(showSongs({{"Amber", true}, {"Basalt", true}, {"Cinder", true}}));
    const double rowMiddle = 58.0 + 29.0;
    // The button pressed on row 1, the pointer moved `dx` in four steps, then lifted; with a
    // `pause`, it first creeps 15 points (too far for a held press, too short for a swipe) and
    // waits that long before the rest.
    const auto drag = [&](double dx, std::chrono::milliseconds pause) {
        client->pressButton(onScreen(240, rowMiddle));
        if (pause.count() == 0) {
            for (int step = 1; step <= 3; ++step) client->movePointer(onScreen(240 + dx * step / 4, rowMiddle + step));
        } else {
            client->movePointer(onScreen(255, rowMiddle));
            const auto until = std::chrono::steady_clock::now() + pause;
            turnUntil([&] { return std::chrono::steady_clock::now() >= until; }, pause + std::chrono::milliseconds(1000));
        }
        client->movePointer(onScreen(240 + dx, rowMiddle + 3));
        client->releaseButton(onScreen(240 + dx, rowMiddle + 3));
    };
    // A quick drag: the X server hands over the whole stroke at once, but a machine busy enough
    // may still take longer than a swipe lasts, so the stroke is tried again until it counts.
    const auto swipe = [&](double dx, const std::vector<std::string>& told) {
        for (int attempt = 0; attempt < 5 && list->told != told; ++attempt) {
            drag(dx, std::chrono::milliseconds(0));
            turnUntil([&] { return list->told == told; }, std::chrono::milliseconds(10000));
        }
        return list->told == told;
    };
    const auto row = platform::dynamicRefCast<VQTMediaObjectCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(row);

    ASSERT_TRUE(swipe(120, {"add"}));
    EXPECT_TRUE(row->detailsView()->isInQueue());
    EXPECT_TRUE(list->chosen.empty()) << "a swipe is no click";
    // The fade over, the row shows its queue mark before the title.
    ASSERT_TRUE(turnUntil([&] { return !row->animationView1() && client->pixelAt(onScreen(300, 58 + 4)) == 0xFFFFFFu; },
                          std::chrono::milliseconds(60000)));
    if (const auto shot = client->grab({origin.x, origin.y, 480, 320})) qbtest::keepForInspection(*shot, "row-swiped-into-queue.png");

    ASSERT_TRUE(swipe(-120, {"add", "remove"}));
    EXPECT_FALSE(row->detailsView()->isInQueue());

    // A slow drag is no swipe, and no click either.
    drag(120, std::chrono::milliseconds(1500));
    EXPECT_FALSE(turnUntil([&] { return list->told.size() > 2 || !list->chosen.empty(); }, std::chrono::milliseconds(1500)));
    EXPECT_EQ(list->told, (std::vector<std::string>{"add", "remove"}));
    EXPECT_TRUE(list->chosen.empty());
    // A click still chooses the row.
    client->pressButton(onScreen(240, rowMiddle));
    client->releaseButton(onScreen(240, rowMiddle));
    ASSERT_TRUE(turnUntil([&] { return !list->chosen.empty(); }, std::chrono::milliseconds(60000)));
    EXPECT_EQ(list->chosen, (std::vector<std::int64_t>{1}));
}

}  // namespace librarymenuwindowtests
