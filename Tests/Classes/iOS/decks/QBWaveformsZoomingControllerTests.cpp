#include "Classes/iOS/decks/QBWaveformsZoomingController.h"

#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/decks/QBWaveformDataProvider.h"
#include "Classes/iOS/decks/QBWaveformDetailGLOnly.h"
#include "Classes/iOS/decks/QBWaveformOverview.h"
#include "Classes/midi/QBMidiModel.h"
#include "Support/SyntheticWaveform.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zoomingcontrollertests {

using namespace std::chrono_literals;
using platform::make;

/// A zooming strip over a deck whose song has a length but no waveform yet, so that its
/// frames draw nothing and need no GL; the clock is the test's.
class QBWaveformsZoomingControllerTest : public ::testing::Test {
protected:
    QBWaveformsZoomingControllerTest()
    {
        deck().setSongTrack(make<qbtest::DeckTestTrack>());
        deck().setAudioTimeDelegate(position.get());
        setSongLength(60.0f);
        zooming->setDataProvider(make<QBWaveformDataProvider>(deck(), QBMidiModel::applicationMidiModel()));
    }
    /// The clock and the frames go on after each case, as the program's do: a zoom under way
    /// finishes and the controller lets go of its animation.
    ~QBWaveformsZoomingControllerTest() override
    {
        setHand(false);
        frames(3s);
    }
    Turntable& deck() { return *model->deck1; }
    void setSongLength(float seconds)
    {
        deck().song()->setDuration(seconds);
        deck().song()->setLoadingSuccess(false);
        deck().song()->setLoadingSuccess(true);
    }
    /// A hand on the deck, as the waveform sees it: a loop being set.
    void setHand(bool on) { deck().song()->setShowLoopRegionLiveUpdateInView(on); }
    /// One display frame, then `span` of the clock with a frame every 1/60 s.
    void frames(platform::Duration span)
    {
        const platform::MonotonicTime end = driver.now() + span;
        do {
            zooming->drawInRect({0, 0, 400, 100}, 1.0f, false, {});
            driver.runFor(std::min<platform::Duration>(end - driver.now(), 16667us));
        } while (driver.now() < end);
    }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    platform::RunLoopDriver driver{platform::RunLoop::main(), clock};
    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    platform::Ref<qbtest::SetDeckPosition> position = make<qbtest::SetDeckPosition>();
    platform::Ref<QBWaveformsZoomingController> zooming = make<QBWaveformsZoomingController>();
};

TEST_F(QBWaveformsZoomingControllerTest, AtCreationTheOverviewIsOpaqueAndTheDetailTransparent)
{
    EXPECT_FLOAT_EQ(zooming->zoomFactor(), 0.0f);
    EXPECT_FLOAT_EQ(zooming->overview().alphaValue(), 1.0f);
    EXPECT_FALSE(zooming->isDetailShown());
    EXPECT_EQ(QBWaveformsZoomingController::getOverviewRectFromRect({0, 0, 400, 100}), (platform::Rect{0, 25, 400, 50}));
}

// The animations step at 60 a second: each end is checked one step after it is due.
TEST_F(QBWaveformsZoomingControllerTest, AHandZoomsInOverPointFourSecondsAndOutASecondAfterItLeaves)
{
    setHand(true);
    frames(200ms);
    EXPECT_GT(zooming->zoomFactor(), 0.3f);
    EXPECT_LT(zooming->zoomFactor(), 0.7f);
    frames(217ms);
    EXPECT_EQ(zooming->zoomFactor(), 1.0f);
    setHand(false);
    frames(900ms);
    EXPECT_EQ(zooming->zoomFactor(), 1.0f);   // still the detail
    frames(717ms);
    EXPECT_EQ(zooming->zoomFactor(), 0.0f);   // faded back by 1.6 s
    EXPECT_FALSE(zooming->isDetailShown());
}

TEST_F(QBWaveformsZoomingControllerTest, TouchingAgainDuringTheWaitCancelsTheZoomOut)
{
    setHand(true);
    frames(500ms);
    setHand(false);
    frames(500ms);
    setHand(true);
    frames(100ms);
    setHand(false);   // a new wait of a whole second starts now
    frames(900ms);
    EXPECT_FLOAT_EQ(zooming->zoomFactor(), 1.0f);
    frames(800ms);
    EXPECT_FLOAT_EQ(zooming->zoomFactor(), 0.0f);
}

TEST_F(QBWaveformsZoomingControllerTest, AHandLeavingDuringTheZoomInLetsItFinishThenWaitsASecond)
{
    setHand(true);
    frames(100ms);
    setHand(false);
    frames(417ms);
    EXPECT_EQ(zooming->zoomFactor(), 1.0f);
    EXPECT_TRUE(zooming->isZoomOutPending());
    frames(1200ms);
    EXPECT_EQ(zooming->zoomFactor(), 0.0f);
}

TEST_F(QBWaveformsZoomingControllerTest, ASongShorterThanTwoSecondsNeverZooms)
{
    setSongLength(1.5f);
    setHand(true);
    frames(1s);
    EXPECT_FLOAT_EQ(zooming->zoomFactor(), 0.0f);
}

TEST_F(QBWaveformsZoomingControllerTest, DisablingTheDetailDropsToTheOverviewAtOnceEvenMidZoom)
{
    setHand(true);
    frames(200ms);
    zooming->setDisableDetail(true);
    frames(17ms);
    EXPECT_FLOAT_EQ(zooming->zoomFactor(), 0.0f);
    frames(1s);
    EXPECT_FLOAT_EQ(zooming->zoomFactor(), 0.0f);
}

TEST_F(QBWaveformsZoomingControllerTest, DisablingTheDetailDuringTheWaitLeavesThePendingZoomOut)
{
    setHand(true);
    frames(500ms);
    setHand(false);
    frames(300ms);
    zooming->setDisableDetail(true);
    frames(100ms);
    EXPECT_TRUE(zooming->isZoomOutPending());
    EXPECT_FLOAT_EQ(zooming->zoomFactor(), 1.0f);
    frames(1300ms);
    EXPECT_FLOAT_EQ(zooming->zoomFactor(), 0.0f);
}

TEST_F(QBWaveformsZoomingControllerTest, TouchesGoToTheOverviewOutTheDetailInAndNowhereBetween)
{
    const platform::Rect bounds{0, 0, 400, 100};
    frames(17ms);   // the renderers take the provider at a frame
    // Zoomed out: the overview seeks to the touched fraction of the song.
    EXPECT_TRUE(zooming->handleMouseDownEventOnPoint({100, 50}, bounds));
    EXPECT_NEAR(deck().startPosition(), 15.0f, 1e-4);
    zooming->handleMouseUpEventOnPoint({100, 50}, bounds);
    setHand(true);
    frames(200ms);
    ASSERT_GT(zooming->zoomFactor(), 0.0f);
    ASSERT_LT(zooming->zoomFactor(), 1.0f);
    EXPECT_FALSE(zooming->handleMouseDownEventOnPoint({300, 50}, bounds));
    EXPECT_FALSE(zooming->handleMouseMovedEventOnPoint({320, 50}, bounds));
    EXPECT_FALSE(zooming->handleMouseUpEventOnPoint({320, 50}, bounds));
    EXPECT_NEAR(deck().startPosition(), 15.0f, 1e-4);
    frames(300ms);
    ASSERT_FLOAT_EQ(zooming->zoomFactor(), 1.0f);
    EXPECT_TRUE(zooming->handleMouseDownEventOnPoint({300, 50}, bounds));   // the detail takes it
}

TEST_F(QBWaveformsZoomingControllerTest, TheFactorCrossFadesAndReachesBothRenderers)
{
    zooming->setZoomFactor(0.25f);
    EXPECT_FLOAT_EQ(zooming->overview().alphaValue(), 0.75f);
    EXPECT_FLOAT_EQ(zooming->overview().zoomFactor(), 0.25f);
    EXPECT_TRUE(zooming->isDetailShown());
}

}  // namespace zoomingcontrollertests
