/*
 * Drives the panel of a library analysis mostly by calling its start, progress and finish reports
 * directly, so that rows can be checked without a real analysis. A report carries a track, a title
 * and a progress; a started track takes a slot, and the slot's index is its table row. One test
 * lets a batch run on the main loop instead, over tracks it skips, and the cell that draws a row
 * is also tested alone. The modal presenter and the user info belong to the whole application, so
 * the fixture installs and clears them around a test.
 */
#include "Classes/iOS/screens/DJTProcessingLibraryPanelController.h"
#include "Classes/iOS/screens/DJTProcessingProgressCell.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/tracks/DJTFileTrack.h"

#include "Platform/Foundation/URL.h"
#include "Platform/UI/ViewController.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"
#include "Support/ModalPresenterRecorder.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using platform::Ref;
using platform::Value;
using platform::ValueDictionary;

class DJTProcessingLibraryPanelControllerTest : public ::testing::Test {
protected:
    // The presenter is held as a raw pointer. Members are initialised before this body runs, so
    // the recorder already exists although it is declared further down.
    DJTProcessingLibraryPanelControllerTest() { QBTModalPresenter::applicationPresenter() = modal.get(); }
    ~DJTProcessingLibraryPanelControllerTest() override
    {
        // This body runs before the members are destroyed, so the pointer is gone before its
        // recorder is. The flag would otherwise stay in the shared user info and be seen by the
        // next test.
        QBTModalPresenter::applicationPresenter() = nullptr;
        DJTApplicationStateController::applicationUserInfo()->removeObjectForKey(DJTProcessingLibraryPanelController::kAnalyzeLibraryActiveFlag);
    }
    /// Protected tracks: the batch skips them.
    platform::ValueArray protectedTracks(int count)
    {
        // The index keeps the file names of one call apart. A second call in the same test would
        // write song0.wav and so on again.
        platform::ValueArray tracks;
        for (int index = 0; index < count; ++index) {
            const auto track = DJTFileTrack::trackWithURL(
                platform::URL::fileURL(files.writeWav("song" + std::to_string(index) + ".wav", {std::vector<float>(441, 0.25f)})));
            track->setObjectForKey(Value(true), "Protected");
            tracks.emplace_back(track);
        }
        return tracks;
    }
    // Builds the dictionary that the three report methods take. The keys must be spelled as here.
    static ValueDictionary info(const Ref<platform::Object>& track, const std::string& title, float progress)
    {
        return {{"track", Value(track)}, {"displayTitle", Value(title)}, {"progress", Value(progress)}};
    }

    qbtest::AudioFixtureFiles files;
    Ref<qbtest::ModalPresenterRecorder> modal = platform::make<qbtest::ModalPresenterRecorder>();
};

TEST_F(DJTProcessingLibraryPanelControllerTest, RowsFollowTheRunsAndAFinishedRunFreesItsRowForTheNext)
{
    const auto panel = platform::make<DJTProcessingLibraryPanelController>(protectedTracks(3));
    panel->view();
    EXPECT_EQ(panel->title(), "Analyze Library");
    const platform::ValueArray& tracks = panel->processingLibraryController()->tracks();
    ASSERT_EQ(tracks.size(), 3u);
    const Ref<platform::Object> a = tracks[0].objectRef(), b = tracks[1].objectRef(), c = tracks[2].objectRef();

    // Two of the three tracks start and take rows 0 and 1; the third is kept back to claim a freed
    // row later.
    panel->didStartProcessing(info(a, "A - One", 0.0f));
    panel->didStartProcessing(info(b, "B - Two", 0.0f));
    panel->didUpdateProcessingProgress(info(b, "B - Two", 0.5f));
    EXPECT_EQ(panel->slots().size(), 2u);
    EXPECT_EQ(panel->rowContent(1), (std::pair<std::string, float>{"B - Two", 0.5f}));
    EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 2);

    // Finishing empties slot 0 instead of erasing it, so B stays in row 1 and no row moves under
    // the user. An empty slot reads as an empty title with progress 0.
    panel->didFinishProcessing(info(a, "A - One", 1.0f));
    EXPECT_FALSE(panel->slots()[0].has_value());
    EXPECT_EQ(panel->rowContent(0), (std::pair<std::string, float>{"", 0.0f}));
    // C goes into the free slot 0, so the size stays 2 instead of growing to 3.
    panel->didStartProcessing(info(c, "C - Three", 0.0f));
    EXPECT_EQ(panel->slots().size(), 2u);
    EXPECT_EQ(panel->rowContent(0).first, "C - Three");
    // A report of a run the panel does not show changes nothing.
    panel->didUpdateProcessingProgress(info(a, "A - One", 0.7f));
    EXPECT_EQ(panel->rowContent(0).first, "C - Three");
}

TEST_F(DJTProcessingLibraryPanelControllerTest, TheEndOfTheBatchClosesThePanelAndClearsTheFlag)
{
    const auto panel = platform::make<DJTProcessingLibraryPanelController>(protectedTracks(2));
    QBProcessingLibraryController& batch = *panel->processingLibraryController();
    // The panel's view has not appeared here; the change of the batch's state is enough to raise
    // the flag.
    batch.setIsProcessing(true);
    EXPECT_EQ(DJTApplicationStateController::applicationUserInfo()->objectForKey(DJTProcessingLibraryPanelController::kAnalyzeLibraryActiveFlag),
              Value(true));
    // Cancelled while it runs, the panel cancels the batch, whose end closes it.
    panel->cancelPressed();
    EXPECT_FALSE(batch.isProcessing());
    ASSERT_EQ(modal->dismissed.size(), 1u);
    EXPECT_EQ(modal->dismissed[0], panel.get());
    // The end stores false under the key rather than removing it, so a reader has to look at the
    // value and not at its presence.
    EXPECT_EQ(DJTApplicationStateController::applicationUserInfo()->objectForKey(DJTProcessingLibraryPanelController::kAnalyzeLibraryActiveFlag),
              Value(false));
    EXPECT_TRUE(panel->slots().empty());
}

TEST_F(DJTProcessingLibraryPanelControllerTest, ABatchOfUnreadableTracksCountsThemAndStaysOpenUntilCancelled)
{
    const auto panel = platform::make<DJTProcessingLibraryPanelController>(protectedTracks(2));
    QBProcessingLibraryController& batch = *panel->processingLibraryController();
    EXPECT_EQ(panel->footerText(), "2 Tracks to Analyze");
    // The appearing view sets the batch going. Its work needs the main loop, hence the wait, which
    // gives up after 60 seconds.
    panel->viewDidAppear(false);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return batch.analyzedTrackCount() == 2; }, std::chrono::seconds(60)));
    // Skipped tracks count as analyzed, so the footer reaches the full number although none was
    // measured.
    EXPECT_EQ(panel->footerText(), "2 of 2 Tracks Analyzed");
    EXPECT_TRUE(modal->dismissed.empty());
    panel->cancelPressed();
    EXPECT_EQ(modal->dismissed.size(), 1u);
}

TEST(DJTProcessingProgressCellTest, ABarShowsOnlyWhileAnAnalysisRunsAndTheSpinnerOtherwise)
{
    const auto cell = platform::make<DJTProcessingProgressCell>();
    EXPECT_TRUE(cell->activityIndicatorView()->isAnimating()) << "a new cell waits";
    EXPECT_TRUE(cell->progressView()->isHidden());
    // A run counts as running strictly between 0 and 1: 0 still waits, 1 has ended, and 1.5 is
    // treated like 1. The running values 0.5 and 0.25 are exact in binary, so they can be compared
    // with plain equality below.
    const struct {
        float progress;
        bool running;
    } cases[] = {{0.5f, true}, {0.0f, false}, {0.25f, true}, {1.0f, false}, {1.5f, false}};
    for (const auto& c : cases) {
        cell->updateWithProgressAndTitle(c.progress, "Artist - Song");
        EXPECT_EQ(cell->progressView()->isHidden(), !c.running) << c.progress;
        EXPECT_EQ(cell->titleView()->isHidden(), !c.running) << c.progress;
        EXPECT_EQ(cell->activityIndicatorView()->isAnimating(), !c.running) << c.progress;
        if (c.running) { EXPECT_EQ(cell->progressView()->progress(), c.progress); }
    }
    EXPECT_EQ(cell->titleView()->text(), "Artist - Song") << "the spinner keeps the last title";
}

TEST_F(DJTProcessingLibraryPanelControllerTest, TheRowsShowTheirRunsAndTheFooterTheCounts)
{
    const auto panel = platform::make<DJTProcessingLibraryPanelController>(protectedTracks(3));
    panel->view();
    const platform::ValueArray& tracks = panel->processingLibraryController()->tracks();
    EXPECT_EQ(panel->footerLabel()->text(), "3 Tracks to Analyze");
    panel->didStartProcessing(info(tracks[0].objectRef(), "A - One", 0.0f));
    panel->didUpdateProcessingProgress(info(tracks[0].objectRef(), "A - One", 0.4f));
    // The table needs a size and a layout before it has a cell to hand out for row 0.
    panel->tableView()->setFrame({0, 0, 480, 180});
    panel->tableView()->layoutIfNeeded();
    const auto cell = platform::dynamicRefCast<DJTProcessingProgressCell>(panel->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->progressView()->isHidden());
    EXPECT_FLOAT_EQ(cell->progressView()->progress(), 0.4f);
    EXPECT_EQ(cell->titleView()->text(), "A - One");
    // No layout follows this call and the cell is the one fetched before, so the panel must update
    // the visible cell in place.
    panel->didFinishProcessing(info(tracks[0].objectRef(), "A - One", 1.0f));
    EXPECT_TRUE(cell->progressView()->isHidden()) << "a free row spins";
}

}  // namespace
