#include "Classes/iOS/decks/QBWaveformOverview.h"

#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/decks/QBWaveformDataProvider.h"
#include "Classes/midi/QBMidiModel.h"
#include "Support/DeckViewFixtures.h"
#include "Support/MainLoopWaiter.h"
#include "Support/PixelProbe.h"
#include "Support/ScreenProfile.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DeviceProfileOverride.h"

#include <gtest/gtest.h>

namespace overviewtests {

using platform::make;

constexpr std::uint32_t kGrey = 0xFF808080;

/// The overview of a 20 s synthetic track on a deck, in a GL view 400 × 60 pixels.
class OverviewTest : public ::testing::Test {
protected:
    OverviewTest()
    {
        deck().setSongTrack(make<qbtest::DeckTestTrack>());
        deck().setAudioTimeDelegate(position.get());
        position->position = 5.0f;
        view->setFrame({0, 0, 400, 60});
        view->awakeFromNib();
        overview->setDataProvider(make<QBWaveformDataProvider>(deck(), QBMidiModel::applicationMidiModel()));
        view->renderer = overview;
    }
    Turntable& deck() { return *model->deck1; }
    Song& song() { return *deck().song(); }
    std::uint32_t pixel(int x, int y) const { return qbtest::glPixel(*view, x, y); }
    /// Frames until the drawing in flight has come back (its result waits for the next frame).
    bool awaitResult()
    {
        return qbtest::MainLoopWaiter::runUntil([&] { return !overview->isDrawingConcurrently(); });
    }
    /// Frames until a cache is shown.
    bool frameUntilShown()
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            view->frame();
            if (!overview->isDrawingConcurrently() && !overview->hasResultWaiting() && !overview->cacheCannotBeShown() &&
                !overview->cacheNeedsToBeRecreated())
                return true;
            if (!awaitResult()) return false;
        }
        return false;
    }

    const platform::DeviceProfileOverride profile{qbtest::profileOfScale(1.0)};
    qbtest::SyntheticWaveform waveform{20.0};
    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    platform::Ref<qbtest::SetDeckPosition> position = make<qbtest::SetDeckPosition>();
    platform::Ref<QBWaveformOverview> overview = make<QBWaveformOverview>();
    platform::Ref<qbtest::RendererView> view = make<qbtest::RendererView>();
};

TEST_F(OverviewTest, TheFirstDrawingIsUploadedOnTheFrameAfterItsResultNeverInTheFrameItArrives)
{
    waveform.giveFinal(song());
    view->frame();
    EXPECT_EQ(overview->drawingsStarted(), 1u);
    EXPECT_TRUE(qbtest::colorsNear(pixel(60, 30), kGrey, 2));   // nothing to show yet
    ASSERT_TRUE(awaitResult());
    EXPECT_TRUE(overview->hasResultWaiting());
    EXPECT_EQ(overview->cacheTextureName(), 0u);
    view->frame();
    EXPECT_NE(overview->cacheTextureName(), 0u);
    EXPECT_FALSE(overview->hasResultWaiting());
    EXPECT_FALSE(qbtest::colorsNear(pixel(60, 30), kGrey, 20));
    EXPECT_EQ(overview->cacheSize(), (platform::Size{400, 60}));
}

TEST_F(OverviewTest, PartialDataShowAsTranslucentBarsAndTheRestAsACentreLineFinalDataInColour)
{
    waveform.givePartial(song(), 0.5);
    ASSERT_TRUE(frameUntilShown());
    EXPECT_TRUE(overview->cacheNeedsMoreData());
    // Up to the analysed half: translucent white over the grey ground (where neighbouring bars
    // overlap, twice), no colour.
    const std::uint32_t bar = pixel(60, 34);
    const int red = (bar >> 16) & 0xFF, green = (bar >> 8) & 0xFF, blue = bar & 0xFF;
    EXPECT_TRUE(red == green && green == blue && red >= 0xBF && red <= 0xE0) << qbtest::hexColor(bar);
    // Beyond it: the ground, with a thin line along the middle.
    EXPECT_TRUE(qbtest::colorsNear(pixel(300, 40), kGrey, 2));
    EXPECT_FALSE(qbtest::colorsNear(pixel(300, 30), kGrey, 10));

    waveform.giveFinal(song());
    // A cache of partial data compares the data every 21st frame.
    for (int frame = 0; frame < 60 && overview->cacheNeedsMoreData(); ++frame) {
        view->frame();
        ASSERT_TRUE(awaitResult());
    }
    ASSERT_TRUE(frameUntilShown());
    EXPECT_FALSE(overview->cacheNeedsMoreData());
    const std::uint32_t coloured = pixel(300, 34);
    EXPECT_GT((coloured >> 8) & 0xFF, ((coloured >> 16) & 0xFF) + 30) << qbtest::hexColor(coloured);   // green
}

TEST_F(OverviewTest, AQuietPassageStillShowsBarsOfAtLeastAFiveHundredthOfTheHalfHeight)
{
    waveform.levelAt = [](double) { return 0.0; };
    waveform.giveFinal(song());
    ASSERT_TRUE(frameUntilShown());
    // max(30 × sqrt(0), 30 × 0.05, 1) → floor(1.5) = 1 pixel either side of the middle.
    EXPECT_FALSE(qbtest::colorsNear(pixel(60, 30), kGrey, 10));
    EXPECT_TRUE(qbtest::colorsNear(pixel(60, 33), kGrey, 2));
}

struct SizeCase {
    double width;
    bool newDrawing;
};

class OverviewRoundingTest : public OverviewTest, public ::testing::WithParamInterface<SizeCase> {};

// The rectangle is rounded (origins up to whole pixels, sizes down to even ones) before it is
// compared: a change within one even step draws nothing new.
TEST_P(OverviewRoundingTest, OnlyAChangeBeyondTheRoundingStartsADrawing)
{
    waveform.giveFinal(song());
    ASSERT_TRUE(view->setFramebuffer());
    const auto frameIn = [&](platform::Rect rect) {
        ASSERT_TRUE(view->setFramebuffer());
        overview->drawInRect(rect, 1.0f, false, {});
    };
    frameIn({0, 0, 100, 60});
    ASSERT_TRUE(awaitResult());
    frameIn({0, 0, 100, 60});
    ASSERT_EQ(overview->drawingsStarted(), 1u);
    frameIn({0, 0, GetParam().width, 60});
    EXPECT_EQ(overview->drawingsStarted(), GetParam().newDrawing ? 2u : 1u);
    ASSERT_TRUE(awaitResult());
}

INSTANTIATE_TEST_SUITE_P(Widths, OverviewRoundingTest,
                         ::testing::Values(SizeCase{100.0, false}, SizeCase{100.5, false}, SizeCase{101.9, false},
                                           SizeCase{102.0, true}, SizeCase{99.9, true}));

TEST_F(OverviewTest, OriginsAreRoundedUpToWholePixels)
{
    waveform.giveFinal(song());
    ASSERT_TRUE(view->setFramebuffer());
    overview->drawInRect({10.1, 0, 100, 60}, 1.0f, false, {});
    EXPECT_EQ(overview->currentDrawingRect().x, 11.0);
    ASSERT_TRUE(awaitResult());
    ASSERT_TRUE(view->setFramebuffer());
    overview->drawInRect({10.9, 0, 100, 60}, 1.0f, false, {});
    EXPECT_EQ(overview->drawingsStarted(), 1u);
}

TEST_F(OverviewTest, ChangesDuringADrawingStartExactlyOneMoreAfterIt)
{
    waveform.giveFinal(song());
    ASSERT_TRUE(view->setFramebuffer());
    overview->drawInRect({0, 0, 100, 60}, 1.0f, false, {});
    for (const double width : {110.0, 120.0, 130.0}) overview->drawInRect({0, 0, width, 60}, 1.0f, false, {});
    EXPECT_EQ(overview->drawingsStarted(), 1u);
    ASSERT_TRUE(awaitResult());
    for (int frame = 0; frame < 30; ++frame) {
        ASSERT_TRUE(view->setFramebuffer());
        overview->drawInRect({0, 0, 130, 60}, 1.0f, false, {});
        ASSERT_TRUE(awaitResult());
    }
    EXPECT_EQ(overview->drawingsStarted(), 2u);
}

TEST_F(OverviewTest, ACacheOfCompleteDataIsKeptForANewDictionaryOfTheSameContent)
{
    waveform.giveFinal(song());
    ASSERT_TRUE(frameUntilShown());
    const std::uint64_t drawn = overview->drawingsStarted();
    waveform.giveFinal(song());   // the analysis stores its result again
    for (int frame = 0; frame < 30; ++frame) view->frame();
    EXPECT_EQ(overview->drawingsStarted(), drawn);
}

TEST_F(OverviewTest, APartialDrawingTakenOverWhileTheFinalDataAreThereIsDrawnAgainInThatFrame)
{
    waveform.givePartial(song(), 0.4);
    view->frame();
    ASSERT_EQ(overview->drawingsStarted(), 1u);
    waveform.giveFinal(song());
    song().processor(Song::kWaveInfo)->setIsProcessing(false);
    // Frames go on while it draws; the frame that takes the partial drawing over starts the
    // final one.
    bool tookPartial = false;
    for (int frame = 0; frame < 20 && !tookPartial; ++frame) {
        const bool waiting = overview->hasResultWaiting();
        const std::uint64_t before = overview->drawingsStarted();
        view->frame();
        if (waiting) {
            tookPartial = true;
            EXPECT_TRUE(overview->cacheNeedsMoreData());
            EXPECT_EQ(overview->drawingsStarted(), before + 1);
        }
        ASSERT_TRUE(awaitResult());
    }
    EXPECT_TRUE(tookPartial);
    ASSERT_TRUE(frameUntilShown());
    EXPECT_FALSE(overview->cacheNeedsMoreData());
    EXPECT_EQ(overview->drawingsStarted(), 2u);
}

TEST_F(OverviewTest, InvalidatingHidesTheWaveformAtOnce)
{
    waveform.giveFinal(song());
    ASSERT_TRUE(frameUntilShown());
    ASSERT_FALSE(qbtest::colorsNear(pixel(60, 30), kGrey, 20));
    overview->invalidateCacheAndCurrentDrawing();
    deck().song()->processor(Song::kWaveInfo)->setProcessedAnalyzeInfo({});   // the new song has none yet
    view->frame();
    EXPECT_TRUE(qbtest::colorsNear(pixel(60, 30), kGrey, 2));
}

// A drawing of the old song that comes back after a new song has been loaded is not shown.
TEST_F(OverviewTest, ADrawingThatIsNoLongerCurrentIsNotTakenOver)
{
    waveform.giveFinal(song());
    view->frame();
    ASSERT_EQ(overview->drawingsStarted(), 1u);
    overview->invalidateCacheAndCurrentDrawing();
    qbtest::SyntheticWaveform quiet{20.0};
    quiet.levelAt = [](double) { return 0.0; };
    quiet.giveFinal(song());
    ASSERT_TRUE(awaitResult());
    view->frame();   // drops the old drawing and starts the new song's
    EXPECT_EQ(overview->cacheTextureName(), 0u);
    EXPECT_TRUE(overview->cacheCannotBeShown());
    EXPECT_EQ(overview->drawingsStarted(), 2u);
    ASSERT_TRUE(frameUntilShown());
    EXPECT_TRUE(qbtest::colorsNear(pixel(60, 40), kGrey, 2));   // the quiet song's bars are low
}

struct ZoomMarkerCase {
    float zoom;
    float time;
    int markerX;
};

class OverviewMarkerTest : public OverviewTest, public ::testing::WithParamInterface<ZoomMarkerCase> {};

TEST_P(OverviewMarkerTest, ThePlayMarkerSitsWhereTheZoomPutsIt)
{
    waveform.giveFinal(song());
    overview->setZoomFactor(GetParam().zoom);
    position->position = GetParam().time;
    ASSERT_TRUE(frameUntilShown());
    // The marker (red inside black, 4 pixels) centred on its x.
    EXPECT_TRUE(qbtest::colorsNear(pixel(GetParam().markerX, 30), 0xFFFF0000, 2)) << qbtest::hexColor(pixel(GetParam().markerX, 30));
}

INSTANTIATE_TEST_SUITE_P(Zooms, OverviewMarkerTest,
                         ::testing::Values(ZoomMarkerCase{0.0f, 5.0f, 100}, ZoomMarkerCase{0.0f, 15.0f, 300},
                                           ZoomMarkerCase{0.0f, 0.0f, 0}, ZoomMarkerCase{1.0f, 5.0f, 200},
                                           ZoomMarkerCase{1.0f, 15.0f, 200}));

TEST_F(OverviewTest, WhileZoomingNeitherTheLoopNorTheCuesAreMarked)
{
    waveform.giveFinal(song());
    song().setCuePoint(1, 10.0f);
    // The strip in the middle half of the view, as the zooming strip places it: the cue box
    // (2 × 4) hangs from the top of the marks' rectangle, 10 % of the strip above it.
    view->drawingRect = {0, 15, 400, 30};
    ASSERT_TRUE(frameUntilShown());
    EXPECT_FALSE(qbtest::colorsNear(pixel(200, 46), kGrey, 10));
    overview->setZoomFactor(0.5f);
    view->frame();
    EXPECT_TRUE(qbtest::colorsNear(pixel(200, 46), kGrey, 10));
}

struct SeekCase {
    double x;
    float expected;
};

class OverviewSeekTest : public OverviewTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(OverviewSeekTest, ATouchSeeksToItsFractionAndLandsOnANearbyCue)
{
    waveform.giveFinal(song());
    song().setCuePoint(1, 10.0f);
    const platform::Rect bounds{0, 0, 400, 60};
    EXPECT_TRUE(overview->handleMouseDownEventOnPoint({GetParam().x, 30}, bounds));
    EXPECT_NEAR(deck().startPosition(), GetParam().expected, 1e-4);
}

// 20 units of 400 are 1 s of the 20.
INSTANTIATE_TEST_SUITE_P(Touches, OverviewSeekTest,
                         ::testing::Values(SeekCase{100, 5.0f}, SeekCase{210, 10.0f}, SeekCase{219, 10.0f}, SeekCase{222, 11.1f},
                                           SeekCase{-30, 0.0f}, SeekCase{400, 20.0f}, SeekCase{650, 20.0f}));

}  // namespace overviewtests
