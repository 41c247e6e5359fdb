#include "Classes/iOS/decks/DJScratchingInterface.h"
#include "Classes/iOS/decks/DJTTurntableViewConfigs.h"

#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/SyntheticWaveform.h"

#include "Platform/UI/Window.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace turntableviewtests {

using platform::make;
using platform::Point;

TEST(DJTTurntableViewConfigsTest, TheLayoutsPickTheirGeometryAndUnknownModesTheLandscapeOne)
{
    EXPECT_EQ(DJTTurntableViewConfigs::typeForViewMode(0), 0);
    EXPECT_EQ(DJTTurntableViewConfigs::typeForViewMode(2), 1);
    EXPECT_EQ(DJTTurntableViewConfigs::typeForViewMode(4), 2);
    EXPECT_EQ(DJTTurntableViewConfigs::typeForViewMode(3), 0);
    const auto landscape = DJTTurntableViewConfigs::turntableViewConfigsForType(0);
    EXPECT_EQ(landscape->vinylWidth, 320.0f);
    EXPECT_EQ(landscape->vinylOuterSize, 158.0f);
    EXPECT_EQ(landscape->needleUnloadedStateRotAngle, -6.0f);
    EXPECT_TRUE(landscape->hasLoadButton && landscape->hasPowerButton && landscape->hasTurntableSlipMap);
    EXPECT_EQ(DJTTurntableViewConfigs::turntableViewConfigsForType(1)->imagePrefix, std::optional<std::string>("portrait-"));
    // Type 2 has no tone arm; a type past the table only the defaults.
    EXPECT_EQ(DJTTurntableViewConfigs::turntableViewConfigsForType(2)->needleRange.length, 0.0f);
    const auto beyond = DJTTurntableViewConfigs::turntableViewConfigsForType(8);
    EXPECT_EQ(beyond->vinylWidth, 0.0f);
    EXPECT_TRUE(beyond->hasTurntableSlipMap);
    const std::vector<std::pair<std::string, std::string>> names{{"", ""}, {"waveform-", "-waveform"}, {"portrait-", "-portrait"},
                                                                 {"portrait-waveform-", "-portrait-waveform"},
                                                                 {"portraitmidi-", "-portraitmidi"}, {"", ""}};
    for (std::int32_t mode = 0; mode < 6; ++mode) {
        EXPECT_EQ(DJTViewModeNamePrefix(mode), names[static_cast<std::size_t>(mode)].first) << mode;
        EXPECT_EQ(DJTViewModeNameSuffix(mode), names[static_cast<std::size_t>(mode)].second) << mode;
    }
}

/// A record player on the clock of the test.
class ClockedTurntableView : public DJScratchingInterface {
public:
    using DJScratchingInterface::DJScratchingInterface;
    double time = 1000.0;

protected:
    double now() const override { return time; }
};

/// What the record tells its deck's driver.
class ScratchRecorder : public platform::Object, public DJScratchingInterfaceDelegate {
public:
    void scratchingBegan(DJScratchingInterface&) override { events.push_back("began"); }
    void scratchingMovedByAngle(DJScratchingInterface&, float angle) override { angles.push_back(angle); }
    void scratchingEnded(DJScratchingInterface&) override { events.push_back("ended"); }
    void scratchingChangedMultitouch(DJScratchingInterface&, bool multitouch) override
    {
        events.push_back(multitouch ? "second down" : "second up");
    }
    std::vector<std::string> events;
    std::vector<float> angles;
};

/// A landscape record player in a window, over a deck with a 90 s song at a position the
/// test sets.
class DJTTurntableViewTest : public qbtest::GuiApplicationSuite {
protected:
    DJTTurntableViewTest()
    {
        deck().setSongTrack(make<qbtest::DeckTestTrack>());
        deck().setAudioTimeDelegate(position.get());
        deck().song()->setDuration(90.0f);
        window->addSubview(view);
        view->loadWithConfigurationForTurntable(DJTTurntableViewConfigs::turntableViewConfigsForType(0), model->deck1);
        view->setDelegate(recorder.get());
        setLoaded(true);
    }
    Turntable& deck() { return *model->deck1; }
    void setLoaded(bool loaded)
    {
        deck().song()->setLoadingSuccess(loaded);
        view->setLoaded(loaded);
    }
    /// A point on the record at `degrees` (clockwise from the right) and `radius` from its
    /// centre, in the window (the view sits at its origin).
    static Point onRecord(double degrees, double radius = 110.0)
    {
        const double a = degrees * std::numbers::pi / 180.0;
        return {210.0 + radius * std::cos(a), 210.0 + radius * std::sin(a)};
    }
    void touch(int finger, platform::TouchPhase phase, Point at) { window->injectTouch(finger, phase, at, clock += 0.01); }

    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    platform::Ref<qbtest::SetDeckPosition> position = make<qbtest::SetDeckPosition>();
    platform::Ref<platform::Window> window = make<platform::Window>(platform::Rect{0, 0, 420, 440});
    platform::Ref<ClockedTurntableView> view = make<ClockedTurntableView>(platform::Rect{0, 0, 420, 440});
    platform::Ref<ScratchRecorder> recorder = make<ScratchRecorder>();
    double clock = 1.0;
};

TEST_F(DJTTurntableViewTest, TheRecordFollowsTheAudioAtATurnFor18SecondsAndThePlatterTheDecksSpeed)
{
    position->position = 0.45f;
    view->updateDrawing();
    EXPECT_NEAR(view->currentRotAngle(), 90.0, 1e-3);   // a quarter turn
    position->position = 3.6f;
    view->updateDrawing();
    EXPECT_NEAR(view->currentRotAngle(), 720.0, 1e-3);

    // Stopped, the platter stands; playing at normal speed it turns 200 degrees a second.
    view->time += 0.5;
    view->updateDrawing();
    EXPECT_EQ(view->currentTurntableRotAngle(), 0.0);
    deck().setIsPlaying(true);
    view->time += 0.5;
    view->updateDrawing();
    EXPECT_NEAR(view->currentTurntableRotAngle(), 100.0, 1e-6);
    deck().setIsPlaying(false);

    // An empty deck shows no record turned and the needle at rest, lifted.
    setLoaded(false);
    view->updateDrawing();
    EXPECT_EQ(view->songLoadingStatus(), DJTTurntableView::statusEmpty);
    EXPECT_EQ(view->currentRotAngle(), 0.0);
    EXPECT_EQ(view->needlePosition(), -6.0);
    EXPECT_TRUE(view->isNeedleUp());
}

TEST_F(DJTTurntableViewTest, TheNeedleFollowsTheSongByWholeFractionsOfAPixelAndJumpsOnASeek)
{
    // 26.7 degrees over the 90 s song: a hundredth of a second turns the arm by 0.003 degrees,
    // which moves its far end by far less than a pixel.
    const auto angleAt = [](double seconds) { return 361.8 + 26.7 * seconds / 90.0; };
    // The most the arm lags the song over 10 s of playing in steps of 0.01 s, from 20 s.
    const auto largestLag = [&] {
        position->position = 20.0f;
        view->updateDrawing();
        double largest = 0.0;
        for (int step = 1; step <= 1000; ++step) {
            position->position = 20.0f + 0.01f * static_cast<float>(step);
            view->updateDrawing();
            largest = std::max(largest, std::abs(view->needlePosition() - angleAt(position->position)));
        }
        return largest;
    };
    position->position = 20.0f;
    view->updateDrawing();
    EXPECT_NEAR(view->needlePosition(), angleAt(20.0), 1e-4);
    position->position = 20.01f;
    view->updateDrawing();
    EXPECT_NEAR(view->needlePosition(), angleAt(20.0), 1e-4);
    const double atScale1 = largestLag();
    EXPECT_GT(atScale1, 0.0);
    // It moved along (an arm of at least 60 pixels lags by less than half a degree).
    EXPECT_GT(view->needlePosition(), angleAt(25.0));
    EXPECT_LT(atScale1, 0.5);
    // At twice the pixels the same half pixel is half the angle.
    window->setScale(2.0);
    const double atScale2 = largestLag();
    EXPECT_GT(atScale2, 0.0);
    EXPECT_LT(atScale2, 0.75 * atScale1);
    // A seek is shown at once.
    position->position = 45.0f;
    view->updateDrawing();
    EXPECT_NEAR(view->needlePosition(), angleAt(45.0), 1e-4);
}

TEST_F(DJTTurntableViewTest, TheNeedleSweepsFromTheOuterGrooveToTheInnerOneOverTheSong)
{
    position->position = 0.0f;
    view->updateDrawing();
    EXPECT_NEAR(view->needlePosition(), 361.8, 1e-4);
    EXPECT_FALSE(view->isNeedleUp());
    position->position = 45.0f;
    view->updateDrawing();
    EXPECT_NEAR(view->needlePosition(), 361.8 + 26.7 / 2, 1e-4);
    position->position = 90.0f;
    view->updateDrawing();
    EXPECT_NEAR(view->needlePosition(), 361.8 + 26.7, 1e-4);
    // Held open while a record flies in, it rests.
    view->setNeedleIsOpen(true);
    EXPECT_EQ(view->needlePosition(), -6.0);
    EXPECT_TRUE(view->isNeedleUp());
}

TEST_F(DJTTurntableViewTest, AFingerCirclingTheRecordReportsTheAngleItTurnedAcrossTheZeroLine)
{
    touch(0, platform::TouchPhase::began, onRecord(350));
    touch(0, platform::TouchPhase::moved, onRecord(359));
    touch(0, platform::TouchPhase::moved, onRecord(1));
    touch(0, platform::TouchPhase::moved, onRecord(-80));   // back, anticlockwise
    touch(0, platform::TouchPhase::ended, onRecord(-80));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"began", "ended"}));
    ASSERT_EQ(recorder->angles.size(), 3u);
    EXPECT_NEAR(recorder->angles[0], 9.0, 1e-3);
    EXPECT_NEAR(recorder->angles[1], 2.0, 1e-3);
    EXPECT_NEAR(recorder->angles[2], -81.0, 1e-3);
    EXPECT_EQ(view->scratchingStatus(), DJScratchingInterface::notScratching);
}

TEST_F(DJTTurntableViewTest, ASecondFingerIsTheModifierAndTakesOverTheScratchWhenTheFirstLifts)
{
    touch(0, platform::TouchPhase::began, onRecord(0));
    touch(platform::Window::kModifierTouchId, platform::TouchPhase::began, onRecord(90));
    touch(0, platform::TouchPhase::ended, onRecord(0));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"began", "second down", "second up", "ended", "began"}));
    touch(platform::Window::kModifierTouchId, platform::TouchPhase::moved, onRecord(100));
    ASSERT_EQ(recorder->angles.size(), 1u);
    EXPECT_NEAR(recorder->angles[0], 10.0, 1e-3);
    touch(platform::Window::kModifierTouchId, platform::TouchPhase::ended, onRecord(100));
    EXPECT_EQ(recorder->events.back(), "ended");
}

TEST_F(DJTTurntableViewTest, AnEmptyOrLoadingDeckSendsNoScratchAndOnlyTheRecordAndArmTakeTouches)
{
    setLoaded(false);
    touch(0, platform::TouchPhase::began, onRecord(0));
    touch(0, platform::TouchPhase::moved, onRecord(30));
    touch(0, platform::TouchPhase::ended, onRecord(30));
    view->setLoading(true);
    touch(0, platform::TouchPhase::began, onRecord(0));
    touch(0, platform::TouchPhase::moved, onRecord(30));
    touch(0, platform::TouchPhase::ended, onRecord(30));
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_TRUE(recorder->angles.empty());
    // The platter's corners pass through to what lies behind.
    EXPECT_FALSE(view->pointInside({4, 436}, nullptr));
    EXPECT_TRUE(view->pointInside(onRecord(45), nullptr));
}

TEST_F(DJTTurntableViewTest, DraggingTheNeedleSeeksInProportionToItsSweepAndClampsAtTheEnds)
{
    position->position = 30.0f;
    const Point tip = view->needleClickableCenter();
    EXPECT_TRUE(view->isPointOnNeedle(tip));
    EXPECT_FALSE(view->isPointOnVinyl(tip));
    // Turning the arm inwards by a third of its sweep moves a third of the song on.
    const Point pivot = view->configs()->needleCenter;
    const auto turned = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180.0;
        const double dx = tip.x - pivot.x, dy = tip.y - pivot.y;
        return Point{pivot.x + dx * std::cos(a) - dy * std::sin(a), pivot.y + dx * std::sin(a) + dy * std::cos(a)};
    };
    touch(0, platform::TouchPhase::began, tip);
    EXPECT_TRUE(view->isNeedleBeingDragged());
    EXPECT_TRUE(deck().isNeedleDragged());
    touch(0, platform::TouchPhase::moved, turned(26.7 / 3));
    touch(0, platform::TouchPhase::ended, turned(26.7 / 3));
    EXPECT_FALSE(deck().isNeedleDragged());
    // The deck keeps the record's angle: the seek lands on the next turn (1.8 s) at or after it.
    EXPECT_GE(deck().synchronizedNeedlePositionRespectingVinylAngle(), 59.9f);
    EXPECT_LT(deck().synchronizedNeedlePositionRespectingVinylAngle(), 61.9f);
    EXPECT_TRUE(recorder->events.empty());   // a needle drag is no scratch

    touch(0, platform::TouchPhase::began, view->needleClickableCenter());
    touch(0, platform::TouchPhase::moved, turned(-40));
    touch(0, platform::TouchPhase::ended, turned(-40));
    EXPECT_GE(deck().synchronizedNeedlePositionRespectingVinylAngle(), 0.0f);
    EXPECT_LT(deck().synchronizedNeedlePositionRespectingVinylAngle(), 1.8f);
}

TEST_F(DJTTurntableViewTest, TheLoopIsAnArcOfItsGroovesAFullRingFromATurnOnAndGreyWhileBeingSet)
{
    // The 90 s song's grooves run from 158 points out (its start) to 57 (its end).
    struct Case {
        const char* what;
        float start, end;
        bool looping, live;
        double strokeStart, lineWidth;
        std::uint32_t colour;
    };
    const std::vector<Case> cases{
        {"half a turn", 9.0f, 9.9f, true, false, 0.5, 2.0, 0xFF8080FF},
        {"a turn", 9.0f, 10.8f, true, false, 0.0, 1.8 / 90.0 * 101.0, 0xFF8080FF},
        {"several turns", 0.0f, 45.0f, true, false, 0.0, 50.5, 0xFF8080FF},
        {"being set up to the playhead", 9.0f, 0.0f, false, true, 1.0 - 1.0 / 1.8, 2.0, 0xFF808080},
    };
    position->position = 10.0f;
    Song& song = *deck().song();
    for (const Case& each : cases) {
        song.setLoopStart(each.start);
        song.setLoopEnd(each.end);
        song.setLooping(each.looping);
        song.setShowLoopRegionLiveUpdateInView(each.live);
        view->updateDrawing();
        const auto& arc = view->loopLayer();
        ASSERT_TRUE(arc);
        EXPECT_FALSE(arc->isHidden()) << each.what;
        EXPECT_NEAR(arc->strokeStart(), each.strokeStart, 1e-6) << each.what;
        EXPECT_NEAR(arc->lineWidth(), each.lineWidth, 1e-3) << each.what;
        EXPECT_EQ(arc->strokeColor()->argb() | 0xFF000000u, each.colour) << each.what;
        EXPECT_NEAR(arc->strokeColor()->alpha(), 0.3, 1e-6) << each.what;
    }
    // Half a turn from 9 s is turned back by its place in the turn, plus the needle's angle there.
    song.setShowLoopRegionLiveUpdateInView(false);
    song.setLoopStart(9.0f);
    song.setLoopEnd(9.9f);
    song.setLooping(true);
    view->updateDrawing();
    const double turn = -360.0 * (std::fmod(9.0, 1.8) / 1.8) + 90.0 + (9.0 / 90.0 * 28.0 + 35.0);
    EXPECT_EQ(view->loopContainer()->transform(), platform::AffineTransform::rotation(turn * std::numbers::pi / 180.0));
    song.setLooping(false);
    view->updateDrawing();
    EXPECT_TRUE(view->loopLayer()->isHidden());
    song.setLooping(true);
    song.setDuration(0.0f);   // no length: no loop
    view->updateDrawing();
    EXPECT_TRUE(view->loopLayer()->isHidden());
}

TEST_F(DJTTurntableViewTest, TheGlossShowsWithASongThePowerButtonSitsWhereTheGeometrySaysAndASkinChangeReskins)
{
    // The record's gloss while loaded only.
    ASSERT_TRUE(view->vinylReflection());
    EXPECT_FALSE(view->vinylReflection()->isHidden());
    setLoaded(false);
    EXPECT_TRUE(view->vinylReflection()->isHidden());
    setLoaded(true);
    // The landscape geometry has a power button centred at (67, 384) and its light at (109, 335).
    const auto power = view->powerButton();
    ASSERT_TRUE(power->superview());
    EXPECT_NEAR(power->frame().midX(), 67.0, 0.5);
    EXPECT_NEAR(power->frame().midY(), 384.0, 0.5);
    EXPECT_NEAR(view->powerLight()->frame().midX(), 109.0, 0.5);
    EXPECT_TRUE(view->pointInside(power->center(), nullptr));
    // A skin change gives every drawn part the new skin's picture.
    DJTThemeManager& themes = DJTThemeManager::sharedManager();
    const auto before = themes.theme() ? themes.theme() : themes.defaultTheme();
    const auto pictureOf = [](const platform::Ref<platform::Layer>& layer) { return layer ? layer->contents() : nullptr; };
    const auto reflection = pictureOf(view->vinylReflection());
    for (const auto& theme : themes.themes())
        if (theme != before) {
            themes.setTheme(theme);
            break;
        }
    ASSERT_NE(themes.theme(), before);
    EXPECT_NE(pictureOf(view->vinylReflection()), reflection);
    themes.setTheme(before);
}

}  // namespace turntableviewtests
