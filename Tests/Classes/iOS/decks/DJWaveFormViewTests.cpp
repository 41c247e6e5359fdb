/*
 * Runs the waveform view without a display link: the tests push single frames through it, read
 * pixels back and inject touches through the window. The renderer is made in the first frame from
 * the view's type, so type and modes set earlier must be kept by the view and handed over then. A
 * settable position object tells the deck where it plays. What a touch did is read from the deck's
 * start position or from the list of recorded control values.
 */
#include "Classes/iOS/decks/DJWaveFormView.h"

#include "Classes/decks/DeckTestBeats.h"
#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/decks/DJWaveFormVerticalView.h"
#include "Classes/iOS/decks/QBWaveformDataProvider.h"
#include "Classes/iOS/decks/QBWaveformDetailGLOnly.h"
#include "Classes/iOS/decks/QBWaveformDetailWithSliceModeGLOnlyController.h"
#include "Classes/iOS/decks/QBWaveformOverview.h"
#include "Classes/iOS/decks/QBWaveformsZoomingController.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"
#include "Support/DeckViewFixtures.h"
#include "Support/PixelProbe.h"
#include "Support/ScreenProfile.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

namespace waveformviewtests {

using platform::make;

// The view's bare ground, opaque. A pixel of this colour means that no strip was drawn there.
constexpr std::uint32_t kGrey = 0xFF808080;
constexpr std::uint32_t kMarkerRed = 0xFFDC1014;

/// A waveform view in a window over a deck with a 20 s synthetic track, beats every 0.5 s.
class WaveFormViewTest : public ::testing::Test {
protected:
    // The track comes first, because the waveform and beats are given to the song it brings. Forty
    // beats 0.5 s apart from 0.25 s end at 19.75 s, inside the 20 s song, and the deck stands at
    // its middle.
    WaveFormViewTest()
    {
        deck().setSongTrack(make<qbtest::DeckTestTrack>());
        deck().setAudioTimeDelegate(position.get());
        qbtest::SyntheticWaveform{20.0}.giveFinal(*deck().song());
        qbtest::giveBeats(*deck().song(), qbtest::evenBeats(0.25, 0.5, 40), 120.0, 0);
        position->position = 10.0f;
    }
    Turntable& deck() { return *model->deck1; }
    template <class View = DJWaveFormView>
    platform::Ref<View> makeView(std::int32_t type, platform::Rect frame)
    {
        auto view = make<View>();
        // Large enough for the biggest view used here, 960 by 400, so no touch or pixel falls
        // outside the window.
        window->setFrame({0, 0, 1200, 1200});
        view->setFrame(frame);
        window->addSubview(view);
        // Called by hand, since the view is made in code and not loaded from a nib.
        view->awakeFromNib();
        view->setWaveformDataProvider(make<QBWaveformDataProvider>(deck(), *controls));
        // Type 0 means that the setter is not called at all, which leaves the view as it is before
        // anyone gives it a type.
        if (type != 0) view->setTypeForTurntableNr(type, 1);
        return view;
    }
    /// One display frame; the renderer is made in the first and takes the display link from
    /// the second on.
    static void frame(DJWaveFormView& view)
    {
        // The three steps keep the order of a real frame; pixels are read only after the flush.
        view.willDraw(nullptr);
        view.updateDrawing();
        view.flush();
    }
    // For tests that need a renderer already past its first frame, such as those that read the
    // strip's pixels or press slices.
    static void twoFrames(DJWaveFormView& view)
    {
        frame(view);
        frame(view);
    }

    // Declared first, so scale 1 is in force before the window and views are made and stays until
    // they are destroyed. Points and pixels are then the same, which the pixel reads rely on.
    const platform::DeviceProfileOverride profile{qbtest::profileOfScale(1.0)};
    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    platform::Ref<qbtest::SetDeckPosition> position = make<qbtest::SetDeckPosition>();
    platform::Ref<qbtest::RecordingControls> controls = make<qbtest::RecordingControls>();
    platform::Ref<platform::Window> window = make<platform::Window>();
};

TEST_F(WaveFormViewTest, AViewWithoutATypeDrawsOnlyItsGroundAndTakesNoTouches)
{
    const auto view = makeView(0, {0, 0, 200, 50});
    frame(*view);
    frame(*view);
    EXPECT_FALSE(view->waveformController());
    EXPECT_EQ(qbtest::glPixel(*view, 100, 25), kGrey);
    // A touch at the middle would seek if an overview were behind it; here the start position must
    // stay 0.
    window->injectTouch(0, platform::TouchPhase::began, {100, 25});
    window->injectTouch(0, platform::TouchPhase::ended, {100, 25});
    EXPECT_FLOAT_EQ(deck().startPosition(), 0.0f);
    EXPECT_FALSE(view->isDetailShown());
}

TEST_F(WaveFormViewTest, AnUnknownTypeMakesNoRendererAndSaysSoEachFrame)
{
    const auto view = makeView(7, {0, 0, 200, 50});
    // Starts capturing after the view is made, so only messages from the two frames count. Two
    // messages mean that the renderer is attempted again in each frame.
    const platform::LogCapture log;
    frame(*view);
    frame(*view);
    EXPECT_EQ(log.count("ERROR:UNDEFINED WAVEFORM TYPE ON INIT"), 2u);
    EXPECT_EQ(qbtest::glPixel(*view, 100, 25), kGrey);
}

TEST_F(WaveFormViewTest, EachTypeMakesItsRenderer)
{
    for (const std::int32_t type : {1, 2, 3}) {
        const auto view = makeView(type, {0, 0, 100, 50});
        frame(*view);
        QBWaveformProtocol* renderer = view->waveformController().get();
        // Each line compares "this type" with "this class", so a renderer of the wrong class fails
        // as well as a missing one, for which the casts give null.
        EXPECT_EQ(type == 1, dynamic_cast<QBWaveformDetailWithSliceModeGLOnlyController*>(renderer) != nullptr);
        EXPECT_EQ(type == 2, dynamic_cast<QBWaveformOverview*>(renderer) != nullptr);
        EXPECT_EQ(type == 3, dynamic_cast<QBWaveformsZoomingController*>(renderer) != nullptr);
    }
}

TEST_F(WaveFormViewTest, ModesSetBeforeTheRendererReachItWhenItIsMade)
{
    const auto view = makeView(1, {0, 0, 100, 50});
    view->setWaveformDetailMode(1);
    view->setWaveformToolsOpen(true);
    view->setOtherWaveformDetailMode(1);
    // The renderer first exists here. The three setters above had nothing to pass their values to,
    // so what is checked below comes from the view's own memory.
    frame(*view);
    auto* controller = dynamic_cast<QBWaveformDetailWithSliceModeGLOnlyController*>(view->waveformController().get());
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->mainWaveform().detailMode(), 1);
    EXPECT_TRUE(controller->mainWaveform().compressView());
    EXPECT_TRUE(controller->mainWaveform().adjustMarker());
    EXPECT_FALSE(view->isDetailShown());   // slice mode takes the touches
    // With the renderer in place the change takes effect without another frame.
    view->setWaveformDetailMode(0);
    EXPECT_TRUE(view->isDetailShown());
}

TEST_F(WaveFormViewTest, ASecondFingerEndsTheFirstsInteractionAndTakesOver)
{
    // The overview seeks to the touched fraction of the song: 20 s over 400 points.
    const auto view = makeView(2, {0, 0, 400, 60});
    frame(*view);
    // 100 of 400 points is a quarter of 20 s, hence 5 s; likewise 120 gives 6 s and 300 gives 15
    // s.
    window->injectTouch(1, platform::TouchPhase::began, {100, 30});
    EXPECT_NEAR(deck().startPosition(), 5.0f, 1e-4);
    window->injectTouch(1, platform::TouchPhase::moved, {120, 30});
    EXPECT_NEAR(deck().startPosition(), 6.0f, 1e-4);
    window->injectTouch(2, platform::TouchPhase::began, {300, 30});
    EXPECT_NEAR(deck().startPosition(), 15.0f, 1e-4);
    // Would seek to 7 s if finger 1 still counted.
    window->injectTouch(1, platform::TouchPhase::moved, {140, 30});   // no longer the active one
    EXPECT_NEAR(deck().startPosition(), 15.0f, 1e-4);
    // Lifting the replaced finger must not end finger 2's interaction: its next move still seeks,
    // to 320 / 400 × 20 = 16 s.
    window->injectTouch(1, platform::TouchPhase::ended, {140, 30});
    window->injectTouch(2, platform::TouchPhase::moved, {320, 30});
    EXPECT_NEAR(deck().startPosition(), 16.0f, 1e-4);
    window->injectTouch(2, platform::TouchPhase::ended, {320, 30});
}

TEST_F(WaveFormViewTest, ASliceTouchPressesItsQuarterAndReleasesItAtTheLastPosition)
{
    const auto view = makeView(1, {0, 0, 400, 100});
    view->setWaveformDetailMode(1);
    twoFrames(*view);
    // Each quarter is 100 points wide, so 250 falls in the third and presses slice 3.
    window->injectTouch(1, platform::TouchPhase::began, {250, 50});
    // Sliding into the first quarter neither presses slice 1 nor releases slice 3: no entry is
    // expected for it.
    window->injectTouch(1, platform::TouchPhase::moved, {20, 50});
    window->injectTouch(2, platform::TouchPhase::began, {20, 50});   // ends the first: its quarter is released
    window->injectTouch(2, platform::TouchPhase::ended, {20, 50});
    // 127 is a press and 0 a release. The whole list is compared, so the order matters and an
    // additional event would fail.
    const std::vector<std::pair<std::string, double>> expected{{"turntable1.beatSlice3", 127.0}, {"turntable1.beatSlice3", 0.0},
                                                               {"turntable1.beatSlice1", 127.0}, {"turntable1.beatSlice1", 0.0}};
    EXPECT_EQ(controls->values, expected);
}

TEST_F(WaveFormViewTest, OnTheVerticalViewTheTopIsTheStartOfTheStrip)
{
    // A song without beats: a touch in slice mode seeks within the bar.
    deck().setSongTrack(make<qbtest::DeckTestTrack>());
    // Only the waveform is given to the new song, no beats, which leaves the slices nothing to
    // press and makes the touch seek.
    qbtest::SyntheticWaveform{20.0}.giveFinal(*deck().song());
    const auto view = makeView<DJWaveFormVerticalView>(1, {0, 0, 100, 400});
    view->setWaveformDetailMode(1);
    twoFrames(*view);
    // Width and height change places: the strip's length of 400 runs down the view.
    EXPECT_EQ(view->normalizedBounds(), (platform::Rect{0, 0, 400, 100}));
    window->injectTouch(1, platform::TouchPhase::began, {50, 0});
    window->injectTouch(1, platform::TouchPhase::ended, {50, 0});
    EXPECT_NEAR(deck().startPosition(), 10.0f, 1e-4);   // the bar of 2 s from 10
    window->injectTouch(1, platform::TouchPhase::began, {50, 100});
    // 100 of 400 points down is a quarter of the 2 s bar, so 0.5 s after its start at 10.
    EXPECT_NEAR(deck().startPosition(), 10.5f, 1e-4);
    window->injectTouch(1, platform::TouchPhase::ended, {50, 100});
}

// The vertical view turns the strip a quarter: its level band runs down the view's middle, not
// across it, frame after frame (the strip keeps its columns only where it is not turned).
TEST_F(WaveFormViewTest, OnTheVerticalViewTheLevelBandRunsDownTheMiddle)
{
    deck().setSongTrack(make<qbtest::DeckTestTrack>());
    qbtest::SyntheticWaveform{20.0}.giveFinal(*deck().song());
    const auto view = makeView<DJWaveFormVerticalView>(1, {0, 0, 100, 400});
    for (int frame = 0; frame < 3; ++frame) {
        // Positions 10.0, 10.3 and 10.6 s, so a strip that is only right in its first frame is
        // caught.
        position->position = 10.0f + 0.3f * static_cast<float>(frame);   // scrolling
        twoFrames(*view);
        // Near the left edge the ground must show, while the middle column must differ from it at
        // all four heights.
        EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*view, 5, 300), kGrey, 3)) << qbtest::hexColor(qbtest::glPixel(*view, 5, 300));
        for (const int y : {30, 120, 300, 390}) EXPECT_FALSE(qbtest::colorsNear(qbtest::glPixel(*view, 50, y), kGrey, 20)) << y;
    }
}

TEST_F(WaveFormViewTest, WhileTheDeckSlipsTheGhostSpansTheStripUnderAVeilAndTheMainStripIsNarrowed)
{
    const auto view = makeView(1, {0, 0, 960, 400});
    position->slipping = true;
    // One second ahead of the playing position, so the ghost and the main strip show different
    // parts of the song.
    position->slipPosition = 11.0f;
    twoFrames(*view);
    auto* controller = dynamic_cast<QBWaveformDetailWithSliceModeGLOnlyController*>(view->waveformController().get());
    ASSERT_TRUE(controller && controller->showsSecondaryWaveform());
    // The main strip lies 100 pixels inside the top and bottom; its marker too.
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*view, 480, 200), kMarkerRed, 2));
    // With 100 pixels off the top and bottom of 400, the main strip spans rows 100 to 300. Row 350
    // is outside it, so its marker must not reach there.
    EXPECT_FALSE(qbtest::colorsNear(qbtest::glPixel(*view, 480, 350), kMarkerRed, 60));
    // Below the main band the ghost's (rows 104 to 296 of the whole) shows through the veil.
    const std::uint32_t ghost = qbtest::glPixel(*view, 300, 120);
    EXPECT_FALSE(qbtest::colorsNear(ghost, kGrey, 10)) << qbtest::hexColor(ghost);
    EXPECT_TRUE(controller->mainWaveform().lastTimeRange().start < 10.0);
    position->slipping = false;
    twoFrames(*view);
    EXPECT_FALSE(controller->showsSecondaryWaveform());
    // The same pixel is marker red again: the main strip is back to its full height.
    EXPECT_TRUE(qbtest::colorsNear(qbtest::glPixel(*view, 480, 350), kMarkerRed, 2));
}

TEST_F(WaveFormViewTest, ANewSongAboutToLoadHidesTheCachedWaveform)
{
    const auto view = makeView(2, {0, 0, 400, 60});
    // The comma runs the frame first; before it there would be no renderer to fetch.
    auto* overview = dynamic_cast<QBWaveformOverview*>((frame(*view), view->waveformController().get()));
    ASSERT_TRUE(overview);
    // Set by key, and no frame follows before the check, so the overview must be told at once.
    view->setValueForKey(platform::Value(true), DJWaveFormView::kAboutToLoadNewSong);
    EXPECT_TRUE(overview->cacheCannotBeShown());
}

}  // namespace waveformviewtests
