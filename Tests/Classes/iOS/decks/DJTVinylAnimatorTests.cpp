#include "Classes/iOS/decks/DJTVinylAnimator.h"

#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/iOS/decks/DJTTurntableView.h"
#include "Classes/iOS/decks/DJTTurntableViewConfigs.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/MainLoopWaiter.h"

#include "Platform/UI/Layer.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vinylanimatortests {

using platform::make;

/// Counts the ends of flights it started.
class FlightLog : public platform::Object, public DJTVinylAnimatorDelegate {
public:
    int stopped = 0;
    bool needleWasOpenAtTheEnd = false;
    platform::Ref<DJTTurntableView> view;
    void vinylAnimationDidStop(DJTVinylAnimator&) override
    {
        ++stopped;
        if (view) needleWasOpenAtTheEnd = view->isNeedleUp();
    }
};

/// A deck's host view in a window with a landscape record player in it, over a playing deck.
class DJTVinylAnimatorTest : public qbtest::GuiApplicationSuite {
protected:
    DJTVinylAnimatorTest()
    {
        window->addSubview(host);
        host->addSubview(turntable);
        model->deck1->setSongTrack(make<qbtest::DeckTestTrack>());
        model->deck1->song()->setDuration(60.0f);
        model->deck1->song()->setLoadingSuccess(true);
        turntable->loadWithConfigurationForTurntable(DJTTurntableViewConfigs::turntableViewConfigsForType(0), model->deck1);
        turntable->setLoaded(true);
        model->deck1->setIsPlaying(true);
        log->view = turntable;
    }
    static bool waitFor(const std::function<bool()>& done) { return qbtest::MainLoopWaiter::runUntil(done, std::chrono::milliseconds(3000)); }

    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    platform::Ref<platform::Window> window = make<platform::Window>(platform::Rect{0, 0, 600, 700});
    platform::Ref<platform::View> host = make<platform::View>(platform::Rect{0, 0, 600, 700});
    platform::Ref<DJTTurntableView> turntable = make<DJTTurntableView>(platform::Rect{100, 50, 420, 440});
    platform::Ref<FlightLog> log = make<FlightLog>();
};

TEST_F(DJTVinylAnimatorTest, TheRecordFliesUpOntoThePlatterAndStaysThereUntilTheDeckLoads)
{
    const auto animator = make<DJTVinylAnimator>(model->deck1, make<qbtest::DeckTestTrack>(), log.get());
    animator->startAnimationInto(*host, *turntable);
    EXPECT_FALSE(model->deck1->isPlaying());
    EXPECT_TRUE(turntable->isNeedleUp());
    const platform::Ref<platform::Layer> flying = animator->animatedVinyl();
    ASSERT_TRUE(flying);
    EXPECT_EQ(flying->superlayer(), host->layer());
    EXPECT_GT(flying->position().y, 700.0);   // below the host's bottom edge
    EXPECT_EQ(log->stopped, 0);

    ASSERT_TRUE(waitFor([&] { return log->stopped == 1; }));
    // Landed on the record's centre (210, 210 in the turntable view), handed to the platter;
    // the needle came down after the delegate heard of it.
    EXPECT_DOUBLE_EQ(flying->position().x, 310.0);
    EXPECT_DOUBLE_EQ(flying->position().y, 260.0);
    EXPECT_EQ(turntable->currentFlyingLayer(), flying);
    EXPECT_TRUE(log->needleWasOpenAtTheEnd);
    EXPECT_FALSE(turntable->isNeedleUp());
    // The deck starts loading: the landed record fades and goes.
    turntable->setLoading(true);
    EXPECT_FALSE(turntable->currentFlyingLayer());
    ASSERT_TRUE(waitFor([&] { return !flying->superlayer(); }));
}

TEST_F(DJTVinylAnimatorTest, WithoutItsViewsOrWhenTheyGoTheTrackStillLoadsAtOnce)
{
    // No application to ask for the views: done at once.
    make<DJTVinylAnimator>(model->deck1, make<qbtest::DeckTestTrack>(), log.get())->startAnimation();
    EXPECT_EQ(log->stopped, 1);

    // The turntable view goes while the record waits to fly: the flight ends without it.
    log->view = nullptr;
    auto animator = make<DJTVinylAnimator>(model->deck1, make<qbtest::DeckTestTrack>(), log.get());
    animator->startAnimationInto(*host, *turntable);
    const platform::Ref<platform::Layer> flying = animator->animatedVinyl();
    animator = nullptr;   // the delayed flight keeps it
    turntable->removeFromSuperview();
    turntable = nullptr;
    ASSERT_TRUE(waitFor([&] { return log->stopped == 2; }));
    EXPECT_FALSE(flying->superlayer());
}

}  // namespace vinylanimatortests
