#include "Classes/iOS/decks/QBWaveformDetail.h"

#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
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

namespace bitmapdetailtests {

using platform::make;

/// The bitmap detail strip of a 60 s synthetic track, 1,024 pixels wide at scale 1.
class BitmapDetailTest : public ::testing::Test {
protected:
    BitmapDetailTest()
    {
        deck().setSongTrack(make<qbtest::DeckTestTrack>());
        deck().setAudioTimeDelegate(position.get());
        qbtest::SyntheticWaveform{60.0}.giveFinal(*deck().song());
        position->position = 20.0f;
        view->setFrame({0, 0, 1024, 80});
        view->awakeFromNib();
        detail->setDataProvider(make<QBWaveformDataProvider>(deck(), QBMidiModel::applicationMidiModel()));
        view->renderer = detail;
    }
    Turntable& deck() { return *model->deck1; }
    /// Frames until no drawing is in flight or waiting.
    void settle()
    {
        for (int frame = 0; frame < 10; ++frame) {
            view->frame();
            ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !detail->isDrawingConcurrently(); }));
            if (!detail->hasResultWaiting() && !detail->cacheNeedsToBeRecreated()) return;
        }
    }

    const platform::DeviceProfileOverride profile{qbtest::profileOfScale(1.0)};
    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    platform::Ref<qbtest::SetDeckPosition> position = make<qbtest::SetDeckPosition>();
    platform::Ref<QBWaveformDetail> detail = make<QBWaveformDetail>();
    platform::Ref<qbtest::RendererView> view = make<qbtest::RendererView>();
};

TEST_F(BitmapDetailTest, TheCacheHoldsFourMoreSecondsThanTheViewShows)
{
    settle();
    // 1,024 pixels plus 720 (4 s at 180 pixels a second).
    EXPECT_EQ(detail->cacheSize(), (platform::Size{1744, 80}));
    const QBTimeRange range = detail->cacheTimeRange();
    EXPECT_NEAR(range.end - range.start, 1744.0 / 180.0, 1e-3);
    EXPECT_NEAR((range.start + range.end) / 2.0, 20.0, 1e-3);
    EXPECT_NEAR(detail->secondsToShow(), 1744.0 / 180.0 - 4.0, 1e-3);
    // The marker in the middle of the view.
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*view, 511, 40), 0xFFFF0000, 2));
    EXPECT_FALSE(qbtest::colorsNear(qbtest::glPixel(*view, 300, 40), 0xFF808080, 10));   // the levels show
}

TEST_F(BitmapDetailTest, TheCacheIsDrawnAgainOnceThePositionLeavesATempoOfSecondsFromItsMiddle)
{
    settle();
    const std::uint64_t drawn = detail->drawingsStarted();
    position->position = 20.9f;
    settle();
    EXPECT_EQ(detail->drawingsStarted(), drawn);
    position->position = 21.1f;
    settle();
    EXPECT_EQ(detail->drawingsStarted(), drawn + 1);
    EXPECT_NEAR((detail->cacheTimeRange().start + detail->cacheTimeRange().end) / 2.0, 21.1, 1e-3);
}

TEST_F(BitmapDetailTest, SteadyPlaybackMovesTheTextureInWholeSteps)
{
    settle();
    deck().setIsPlaying(true);   // at the cache's tempo: steady
    const float first = detail->lastX();
    // 6.6 pixels at 180 a second: a move of about one step (6 pixels) becomes exactly one.
    position->position = 20.0f + 6.6f / 180.0f;
    view->frame();
    EXPECT_FLOAT_EQ(detail->lastX(), first + 6.0f);
    // Paused, the texture follows the position to the nearest pixel.
    deck().setIsPlaying(false);
    position->position = 20.0f + 18.6f / 180.0f;
    view->frame();
    EXPECT_FLOAT_EQ(detail->lastX(), first + 19.0f);
}

}  // namespace bitmapdetailtests
