// A list of host tracks as a DJ meets it without a window server: its rows take the screen's
// styles and the cover-artwork setting (and follow the setting while shown), a controller's
// highlight lights one row and goes away again, and the preview toggle opens the bar for the
// highlighted row and closes it on the second press.
#include "Pellucor/look/VQMediaObjectDetailsView.h"
#include "Pellucor/look/VQMediaTrackCell.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQMediaTrackContainerViewController.h"
#include "Pellucor/screens/VQTPreviewPlayerViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/RecordingPreviewPlayer.h"
#include "Support/HostListFakes.h"

#include <gtest/gtest.h>

namespace trackcontainertests {

using namespace platform;

/// Three tracks, each standing for a song object of its own.
class ThreeTracks : public VQMediaTrackContainerViewController {
public:
    ThreeTracks()
    {
        for (const char* title : {"Alpha", "Bravo", "Charlie"}) {
            auto track = qbtest::makeFakeTrack(title, "Artist");
            track->media = make<Object>();
            list.push_back(Value(Ref<Object>(track)));
        }
    }
    ValueArray tracks() override { return list; }
    ValueArray list;
};

class TrackContainerTest : public qbtest::GuiApplicationSuite {
protected:
    TrackContainerTest()
    {
        wasShowingArtwork = Defaults::standard().objectForKey(VQMediaTrackContainerViewController::kShowSongCoverArtworkKey);
        Defaults::standard().setBoolForKey(false, VQMediaTrackContainerViewController::kShowSongCoverArtworkKey);
        VQMediaAudioPlayer::setSharedPlayer(player);
        screen->setTableCellViewThemeStyleName("historyTableCellViewStyles");
        screen->setTableCellDetailsViewThemeStyleName("historyTableCellDetailsViewStyles");
        screen->view()->setFrame({0, 0, 320, 480});
        window->addSubview(screen->view());
        window->layoutIfNeeded();
    }
    ~TrackContainerTest() override
    {
        screen->dismissPreviewPlayer(false);
        VQMediaAudioPlayer::setSharedPlayer(nullptr);
        if (wasShowingArtwork.isNull()) Defaults::standard().removeObjectForKey(VQMediaTrackContainerViewController::kShowSongCoverArtworkKey);
        else Defaults::standard().setObjectForKey(wasShowingArtwork, VQMediaTrackContainerViewController::kShowSongCoverArtworkKey);
    }
    Ref<VQMediaTrackCell> row(std::int64_t index)
    {
        return dynamicRefCast<VQMediaTrackCell>(screen->tableView()->cellForRowAtIndexPath({0, index}));
    }

    Value wasShowingArtwork;
    Ref<qbtest::RecordingPreviewPlayer> player = make<qbtest::RecordingPreviewPlayer>();
    Ref<ThreeTracks> screen = make<ThreeTracks>();
    Ref<Window> window = make<Window>(Rect{0, 0, 320, 480});
};

TEST_F(TrackContainerTest, RowsTakeTheScreensStylesAndFollowTheArtworkSetting)
{
    for (std::int64_t index = 0; index < 3; ++index) {
        const Ref<VQMediaTrackCell> cell = row(index);
        ASSERT_NE(cell, nullptr) << index;
        EXPECT_EQ(cell->themeStyleName().toString(), "historyTableCellViewStyles");
        EXPECT_EQ(cell->detailsView()->themeStyleName().toString(), "historyTableCellDetailsViewStyles");
        EXPECT_FALSE(cell->detailsView()->displayArtworkImage());
    }
    // Turned on while the list is shown: the rows on screen show artwork at once.
    Defaults::standard().setBoolForKey(true, VQMediaTrackContainerViewController::kShowSongCoverArtworkKey);
    for (std::int64_t index = 0; index < 3; ++index) EXPECT_TRUE(row(index)->detailsView()->displayArtworkImage()) << index;
    // A row made later asks the setting too.
    screen->tableView()->reloadData();
    window->layoutIfNeeded();
    EXPECT_TRUE(row(1)->detailsView()->displayArtworkImage());
    Defaults::standard().setBoolForKey(false, VQMediaTrackContainerViewController::kShowSongCoverArtworkKey);
    EXPECT_FALSE(row(1)->detailsView()->displayArtworkImage());
}

TEST_F(TrackContainerTest, AControllersHighlightLightsOneRowAndResetTakesItOff)
{
    screen->setExternalControlIndexPathForHighlightedRow(IndexPath{0, 1});
    EXPECT_FALSE(row(0)->isHighlighted());
    EXPECT_TRUE(row(1)->isHighlighted());
    // A row made anew for the highlighted place is lit too.
    screen->tableView()->reloadData();
    window->layoutIfNeeded();
    EXPECT_TRUE(row(1)->isHighlighted());
    screen->resetExternalControl();
    EXPECT_FALSE(screen->externalControlIndexPathForHighlightedRow());
    EXPECT_FALSE(row(1)->isHighlighted());
    // Nothing highlighted: the toggle does nothing.
    screen->externalControlTogglePreview();
    EXPECT_EQ(player->loads, 0);
}

TEST_F(TrackContainerTest, DraggingTheRowsTakesTheControllersHighlightOff)
{
    screen->setExternalControlIndexPathForHighlightedRow(IndexPath{0, 1});
    ASSERT_TRUE(row(1)->isHighlighted());
    window->injectTouch(0, TouchPhase::began, {160, 80}, 1.0);
    window->injectTouch(0, TouchPhase::moved, {160, 140}, 1.1);
    window->injectTouch(0, TouchPhase::ended, {160, 140}, 1.2);
    EXPECT_FALSE(screen->externalControlIndexPathForHighlightedRow());
    EXPECT_FALSE(row(1)->isHighlighted());
}

TEST_F(TrackContainerTest, ThePreviewToggleOpensTheBarForTheHighlightedRowAndClosesItAgain)
{
    screen->setExternalControlIndexPathForHighlightedRow(IndexPath{0, 2});
    screen->externalControlTogglePreview();
    ASSERT_EQ(player->loads, 1);
    ASSERT_NE(screen->previewPlayerViewController(), nullptr);
    EXPECT_TRUE(screen->previewPlayerViewController()->audioPlayerItem()->isMediaObjectEqualTo(screen->list[2].asObject()));
    EXPECT_FALSE(row(2)->isHighlighted());
    // The same row again: the bar closes and nothing new is loaded.
    screen->externalControlTogglePreview();
    EXPECT_EQ(player->loads, 1);
    EXPECT_EQ(screen->previewPlayerViewController(), nullptr);
    // Scrolling the list unloads this screen's preview while it does not play; a playing
    // preview plays on.
    screen->externalControlTogglePreview();
    ASSERT_NE(player->currentItem(), nullptr);
    screen->tableView()->setFrame({0, 0, 320, 100});   // short enough to scroll its three rows
    player->setState(VQMediaAudioPlayer::kStatePlaying);
    screen->tableView()->setContentOffset(20.0);
    EXPECT_NE(player->currentItem(), nullptr);
    ASSERT_EQ(screen->tableView()->contentOffset(), 20.0);
    player->setState(VQMediaAudioPlayer::kStateStopped);
    screen->tableView()->setContentOffset(0.0);
    EXPECT_EQ(player->currentItem(), nullptr);
    screen->dismissPreviewPlayer(false);

    // Down stops a preview that is loaded.
    screen->externalControlTogglePreview();
    ASSERT_NE(player->currentItem(), nullptr);
    screen->externalControlDown();
    EXPECT_EQ(player->currentItem(), nullptr);
}

TEST_F(TrackContainerTest, AsALinkOfTheControllersChainDownAndUpStopThePreviewAndBackAndSelectChangeNothing)
{
    struct Case {
        void (VQPellucorExternalControl::*command)();
        const char* name;
        bool stopsPreview;
    };
    VQPellucorExternalControl& link = *screen;
    for (const Case& test : {Case{&VQPellucorExternalControl::externalControlDown, "down", true},
                             Case{&VQPellucorExternalControl::externalControlUp, "up", true},
                             Case{&VQPellucorExternalControl::externalControlBack, "back", false},
                             Case{&VQPellucorExternalControl::externalControlSelect, "select", false}}) {
        SCOPED_TRACE(test.name);
        player->loadItem(make<VQMediaAudioPlayerItem>(Value(), URL(), 1.0, false));
        screen->setExternalControlIndexPathForHighlightedRow(IndexPath{0, 1});
        (link.*test.command)();
        EXPECT_EQ(player->currentItem() == nullptr, test.stopsPreview);
        // The base walks no rows: the highlight stays where it was.
        EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 1}));
        EXPECT_TRUE(row(1)->isHighlighted());
    }
}

}  // namespace trackcontainertests
