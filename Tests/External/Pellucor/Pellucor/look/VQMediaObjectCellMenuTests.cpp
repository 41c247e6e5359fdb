// A library row's held-press menu: which items it offers for which row, the actions it sends
// and the highlight it keeps while it shows; and the preview player let go when the row it
// previews is selected.
#include "Pellucor/look/VQTMediaObjectCell.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/RowDelegateRecorder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace rowmenutests {

using namespace platform;

/// A list screen that writes down what its rows told it and keeps a queue.
using MenuScreen = qbtest::RowDelegateRecorder;

// A song with a fixed availability, whose identifier doubles as its name.
class HeldSong final : public qbtest::TestMediaObject {
public:
    HeldSong(const std::string& identifier, bool available) : TestMediaObject(identifier), _available(available) { setName(identifier); }
    bool isAvailable() const override { return _available; }

private:
    bool _available;
};

/// A preview of one object, as the host's player items answer for theirs.
class PreviewOf final : public VQMediaAudioPlayerItem {
public:
    explicit PreviewOf(const Object* object) : _object(object) {}
    // Matches by address alone and never dereferences the pointer, which this item doesn't own.
    bool isMediaObjectEqualTo(const Object* object) const override { return object == _object; }

private:
    const Object* _object;
};

// Counts the unloads asked of it. It plays nothing: preview only puts an item in place, and
// unloading clears it, so currentItem tells whether a preview is left.
class CountingPlayer final : public VQMediaAudioPlayer {
public:
    int unloads = 0;
    void preview(Ref<VQMediaAudioPlayerItem> item) { setCurrentItem(std::move(item)); }
    void unloadCurrentItem() override
    {
        ++unloads;
        setCurrentItem(nullptr);
    }
};

class RowMenuTest : public qbtest::GuiApplicationSuite {
protected:
    // The menu and the player are shared by the whole process, so both are reset to keep an open
    // menu or a player from reaching the next test.
    void TearDown() override
    {
        MenuController::shared().setMenuVisible(false, false);
        VQMediaAudioPlayer::setSharedPlayer(nullptr);
    }
    // Builds a row, hands it the object and draws one frame so that it is laid out in the window.
    // The row holds its delegate weakly; the fixture's screen member keeps that delegate alive for
    // the length of the test.
    Ref<VQTMediaObjectCell> row(const Ref<Object>& object)
    {
        auto cell = make<VQTMediaObjectCell>("Song");
        cell->setFrame({0, 0, 320, 58});
        cell->setDelegate(WeakInterface<VQMediaObjectCellDelegate>(screen.get()));
        cell->setShowInQueueImage(true);
        cell->setMediaObject(object);
        window->addSubview(cell);
        window->drawFrame();
        return cell;
    }

    Ref<Window> window = make<Window>(Rect{0, 0, 480, 320});
    Ref<MenuScreen> screen = make<MenuScreen>();
    // Passed straight to showActionMenu, so the tests open menus without simulating touches.
    Ref<LongPressGestureRecognizer> press = make<LongPressGestureRecognizer>();
};

TEST_F(RowMenuTest, TheMenuOffersWhatTheRowCanDo)
{
    struct Case {
        const char* what;
        bool available, queued, queueActions, editing;
        // The expected titles in menu order; an empty list means that the menu must not open at
        // all.
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"a song", true, false, true, false, {"Preview", "Add to Queue", "Load"}},
        {"a queued song", true, true, true, false, {"Preview", "Remove from Queue", "Load"}},
        {"no queue actions", true, false, false, false, {"Preview", "Load"}},
        {"not available", false, false, true, false, {}},
        {"being edited", true, false, true, true, {}},
    };
    MenuController& menu = MenuController::shared();
    for (const Case& c : cases) {
        auto song = make<HeldSong>(c.what, c.available);
        // Queued before the row is made, so that the row can find its song in the queue from the
        // start.
        if (c.queued) screen->queued.insert(song.get());
        const auto cell = row(song);
        cell->setShowQueueActions(c.queueActions);
        if (c.editing) cell->transitionToState(true, CellEditingStyle::remove, CellStateMask::showingEditControl, [] {});
        ASSERT_TRUE(cell->longPressGestureRecognizer()) << c.what;
        cell->showActionMenu(*press);
        EXPECT_EQ(menu.visibleTitles(), c.titles) << c.what;
        EXPECT_EQ(cell->isPopupActionMenuShowing(), !c.titles.empty()) << c.what;
        // The menu is closed through the controller and not through the row, so the row has to
        // notice by itself, clear its state and withdraw its items.
        menu.setMenuVisible(false, false);
        EXPECT_FALSE(cell->isPopupActionMenuShowing()) << c.what;
        EXPECT_TRUE(menu.menuItems().empty()) << c.what << ": the row takes its items back";
        // Each case makes its own row at the same place; the old one leaves first.
        cell->removeFromSuperview();
    }
}

TEST_F(RowMenuTest, ARowInAListThatPeeksAtHeldRowsLeavesTheHeldPressToTheList)
{
    MenuController& menu = MenuController::shared();
    auto list = make<platform::View>(Rect{0, 0, 480, 320});
    window->addSubview(list);
    const auto cell = row(make<HeldSong>("Amber", true));
    // The helper put the row in the window; this moves it into the list, so the list's recognizer
    // sits on one of the row's ancestors.
    list->addSubview(cell);
    auto peek = make<LongPressGestureRecognizer>();
    platform::GestureRecognizer::addToView(peek, *list);
    cell->showActionMenu(*press);
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(cell->isPopupActionMenuShowing());

    // Without the list's own held press, the row's menu comes back.
    peek->setEnabled(false);
    cell->showActionMenu(*press);
    EXPECT_TRUE(menu.isMenuVisible());
    peek->removeFromView();
}

TEST_F(RowMenuTest, TheMenusChoicesReachTheScreenAndTheHighlightWaitsForItsEnd)
{
    auto song = make<HeldSong>("Amber", true);
    const auto cell = row(song);
    // All four actions are accepted whatever the queue holds: removing is allowed here although
    // the song isn't queued. Which of them are offered is settled when the menu is built.
    for (const char* action : {"preview:", "addMediaObjectToQueue:", "removeMediaObjectFromQueue:", "loadMediaObject:"})
        EXPECT_TRUE(cell->canPerformAction(action, nullptr)) << action;
    for (const char* action : {"copy:", "paste:", "toggleMediaObjectQueueState:", ""})
        EXPECT_FALSE(cell->canPerformAction(action, nullptr)) << action;
    EXPECT_TRUE(cell->canBecomeFirstResponder());

    MenuController& menu = MenuController::shared();
    cell->showActionMenu(*press);
    ASSERT_TRUE(menu.isMenuVisible());
    cell->setHighlighted(true);
    EXPECT_FALSE(cell->isHighlighted()) << "the highlight stays as it is while the menu shows";
    cell->showActionMenu(*press);
    // Still the three items of the first press: Preview, Add to Queue and Load.
    EXPECT_EQ(menu.visibleTitles().size(), 3u) << "a second press while it shows opens nothing more";
    // Choosing an item sends its action and also ends the menu, which is why the row takes the
    // highlight again below.
    ASSERT_TRUE(menu.chooseItem("Add to Queue"));
    EXPECT_EQ(screen->told, (std::vector<std::string>{"add"}));
    EXPECT_TRUE(cell->detailsView()->isInQueue());
    EXPECT_FALSE(cell->animationView1()) << "a choice from the menu does not animate the mark";
    cell->setHighlighted(true);
    EXPECT_TRUE(cell->isHighlighted());

    // The items are made afresh at each press. The song was added above, so this menu offers
    // Remove from Queue where the first offered Add to Queue.
    cell->showActionMenu(*press);
    ASSERT_TRUE(menu.chooseItem("Remove from Queue"));
    cell->showActionMenu(*press);
    ASSERT_TRUE(menu.chooseItem("Preview"));
    cell->showActionMenu(*press);
    ASSERT_TRUE(menu.chooseItem("Load"));
    // The whole record in order, so each choice must have reached the screen exactly once.
    EXPECT_EQ(screen->told, (std::vector<std::string>{"add", "remove", "preview", "load"}));
}

TEST_F(RowMenuTest, SelectingThePreviewedRowUnloadsThePreview)
{
    auto player = make<CountingPlayer>();
    VQMediaAudioPlayer::setSharedPlayer(player);
    auto previewed = make<HeldSong>("Amber", true);
    auto other = make<HeldSong>("Basalt", true);
    const auto previewedRow = row(previewed);
    const auto otherRow = row(other);

    // The item answers only for this song, which is how a row can tell that the preview is its
    // own.
    player->preview(make<PreviewOf>(previewed.get()));
    otherRow->setSelected(true, true);
    EXPECT_EQ(player->unloads, 0) << "another row leaves the preview playing";
    EXPECT_TRUE(otherRow->isSelected());
    previewedRow->setSelected(true, true);
    // Selecting the row unloads once and leaves no current item, yet the selection itself still
    // goes through.
    EXPECT_EQ(player->unloads, 1);
    EXPECT_TRUE(previewedRow->isSelected());
    EXPECT_FALSE(player->currentItem());

    // The unload above cleared the item, so it is set again; otherwise an unchanged count after
    // deselecting would prove nothing.
    player->preview(make<PreviewOf>(previewed.get()));
    previewedRow->setSelected(false, true);
    EXPECT_EQ(player->unloads, 1) << "deselecting does not unload";
    EXPECT_FALSE(previewedRow->isSelected());
    // The row must cope with having no shared player at all and just skip the unload.
    VQMediaAudioPlayer::setSharedPlayer(nullptr);
    previewedRow->setSelected(true, true);
    EXPECT_TRUE(previewedRow->isSelected()) << "without a player the row selects as ever";
}

}  // namespace rowmenutests
