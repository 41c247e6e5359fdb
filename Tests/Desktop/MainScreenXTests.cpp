// The main screen in a real top-level window of an X server the test starts itself, as a DJ
// meets it: two generated tracks loaded, deck 1 started with its play button, deck 2 scratched
// by dragging its record and sought by dragging its needle, all with the mouse through the
// window; the screen read back from the server and probed where the decks, the needles, the
// meters and the strips are.
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableView.h"
#include "Classes/decks/TurntableViewState.h"
#include "Classes/iOS/app/QBTWindow.h"
#include "Classes/iOS/decks/DJTGLMeetering.h"
#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/iOS/kit/DJTControlModelValue.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/Slider.h"
#include "Classes/iOS/decks/DJTTurntableViewController.h"
#include "Classes/iOS/decks/DJTWaveformViewController.h"
#include "Classes/iOS/decks/DJWaveFormView.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTMainViewController.h"
#include "Classes/iOS/screens/DJTPortraitDeckViewController.h"
#include "Classes/iOS/screens/DJTPortraitViewController.h"
#include "Classes/iOS/screens/DJTLoopDurationPanelController.h"
#include "Classes/iOS/screens/DJTMidiBar3FXViewController.h"
#include "Classes/iOS/screens/DJTMidiBarController.h"
#include "Classes/iOS/screens/DJTMidiBarSettingsPanelController.h"
#include "Classes/iOS/screens/DJTPortraitMidiEffectsViewController.h"
#include "Classes/iOS/screens/DJTPortraitMidiTransitionViewController.h"
#include "Classes/iOS/screens/DJTPortraitMidiViewController.h"
#include "Classes/core/Mixer.h"
#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiController.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Platform/MIDI/LoopbackMidiBackend.h"
#include "Platform/MIDI/MidiDevicePropertyStore.h"
#include "Platform/MIDI/MidiEndpointManager.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/TableViewCell.h"
#include "Support/TemporaryFolder.h"
#include "Classes/core/QBMidiModelBinding.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/decks/DJBpmSavingUtils.h"
#include "Classes/decks/DJUserDataLibrary.h"
#include "Classes/iOS/kit/DJTSampleButton.h"
#include "Classes/core/QBTModelBinder.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"
#include "Classes/iOS/decks/DJTKeyDisplayView.h"
#include "Classes/iOS/kit/DJTBPMLabel.h"
#include "Classes/iOS/screens/DJTBPMPanelViewController.h"
#include "Classes/iOS/screens/DJTDownbeatPanelViewController.h"
#include "Classes/iOS/screens/DJTKeyPanelViewController.h"
#include "Classes/iOS/screens/DJTSampleLibraryViewController.h"
#include "Classes/iOS/screens/DJTSamplerPresetsViewController.h"
#include "Classes/iOS/screens/DJTSamplerViewController.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableView.h"
#include "Classes/midi/QBTMidiModelController.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PopoverController.h"
#include "Classes/iOS/screens/DJTEffectsPanelController.h"
#include "Classes/iOS/screens/DJTEQToolViewController.h"
#include "Classes/iOS/kit/DJTResettingSlider.h"
#include "Classes/iOS/screens/DJTToolsSheetViewController.h"
#include "Classes/effects/FX.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Classes/effects/FXPackManager.h"
#include "Classes/effects/FXNameTransformer.h"
#include "Platform/UI/Button.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/DJProcessingFactory.h"
#include "Classes/model/DJTAudioController.h"
#include "Classes/DJAudioUnits/DJGraph.h"
#include "XServerTest.h"

#include "Support/AllocationCounter.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/BlockingLockCounter.h"
#include "Support/ClickTrack.h"
#include "Support/DeckViewFixtures.h"
#include "Support/PixelProbe.h"
#include "Support/ScreenProfile.h"
#include "Support/SharedDecks.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/WindowHost.h"

// Qt last: its keywords would clash with the model's names.
#include "AnnouncementCatcher.h"

#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <vector>

namespace mainscreenwindowtests {

using platform::make;
using platform::Point;
using platform::Rect;

/// `seconds` at 44.1 kHz of a click every beat of `bpm` over a tone of `hertz` whose
/// loudness swells and fades every two seconds.
std::vector<float> generatedTrack(double seconds, double bpm, double hertz)
{
    // The length is rounded down to whole samples, so 30 seconds give 1,323,000. The beat list,
    // the click rendering and the tone loop all cover this same span, and the rendered vector has
    // to hold at least `frames` samples, because the loop below adds to every index up to that
    // count.
    const auto frames = static_cast<std::size_t>(seconds * 44100);
    std::vector<double> beats;
    // Beats start at zero and lie 60 / bpm seconds apart: half a second at 120 BPM, so a 30 second
    // track gets clicks at 0, 0.5 and so on up to 29.5. A beat that would fall at the very end or
    // later is left out. `bpm` must be positive, or the loop would not end.
    for (double beat = 0.0; beat < seconds; beat += 60.0 / bpm) beats.push_back(beat);
    std::vector<float> samples = qbtest::ClickTrack::render(beats, frames, 0.6f);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / 44100.0;
        // The swell runs from 0 at t = 0 to 1 at t = 1 and back to 0 at t = 2. The tone is
        // therefore below half of its loudness for one second out of every two, which is why the
        // meter test further down looks several times instead of once.
        const double swell = 0.5 - 0.5 * std::cos(std::numbers::pi * t);
        // The tone is added on top of the clicks, not written over them, and peaks at 0.5. The
        // clicks give the analysis a beat to find, while the changing tone gives the meters and
        // the waveforms something to show between the beats.
        samples[i] += float(0.5 * swell * std::sin(2.0 * std::numbers::pi * hertz * t));
    }
    return samples;
}

/// The brightest channel value in the 5 × 5 pixels around `at` of `image`.
int brightestAround(const platform::Image& image, Point at)
{
    // The result is the largest of the red, green and blue values of 25 pixels, and alpha is left
    // out. Looking at a patch instead of one pixel lets a caller probe something thin, such as the
    // tone arm, without having to hit it to the exact pixel after rounding.
    int brightest = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const std::uint32_t pixel = image.pixelAt(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
            brightest = std::max({brightest, int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)});
        }
    return brightest;
}

/// Reaches the slot of the process's one audio controller, which the root's meter link asks.
struct SharedAudioControllerSlot : QBAudioController {
    // Deriving from QBAudioController gives this struct access to `sharedSlot()`. The fixture
    // fills the slot before it builds the root and sets it to null first thing when it takes the
    // engine down, so that the slot does not go on naming a controller whose graph has been
    // stopped.
    static void set(platform::Ref<QBAudioController> controller) { sharedSlot() = std::move(controller); }
};

// Base fixture of the window tests. The X server belongs to the whole suite, while the engine, the
// window and the root are made anew by `startWithTwoTracks`, which a test calls after setting its
// device profile. The model, the defaults and the theme are shared by the whole process, so a test
// that changes them has to put them back itself.
class MainScreenWindowTest : public qbtest::XServerTest {
public:
    // The X screen is exactly as large as the window at scale 1. googletest calls this once for
    // each suite, and a fixture that inherits it without its own version gets a server of the same
    // size; fixtures that need another size declare their own pair of functions.
    static void SetUpTestSuite() { startServer(1280, 800); }
    static void TearDownTestSuite() { stopServer(); }

protected:
    void TearDown() override
    {
        // The host goes first, so that no real window is left showing the decks while they are
        // emptied. It is null after a test that drew off screen, and resetting it then does
        // nothing.
        host.reset();
        // `controller` doubles as the sign that the engine was made. If a test stopped before that
        // point there is no graph to stop and the rest is skipped.
        if (controller) {
            SharedAudioControllerSlot::set(nullptr);
            // The decks live in the shared model and outlast the test. Without this the next test
            // would begin with these songs still loaded. The graph is stopped after that, and the
            // shared graph is disposed of last, once the fixture has given up its own reference to
            // the controller.
            qbtest::emptySharedDecks();
            controller->stopGraph();
            controller = nullptr;
            DJGraph::disposeSharedDJGraph();
        }
    }
    static void turnFor(int milliseconds)
    {
        // The condition is simply that the time has passed, so the events and redraws of the
        // window are handled during the wait, which a plain sleep would not allow. The limit given
        // to `turnUntil` is a second longer than the wait, so that the condition and not the limit
        // ends it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        turnUntil([&] { return std::chrono::steady_clock::now() >= end; }, std::chrono::milliseconds(milliseconds + 1000));
    }
    /// The engine as the program starts it, the main screen in a window, and a track on each
    /// deck, analysed.
    void startWithTwoTracks(bool onScreen = true)
    {
        DJModel& model = DJModel::sharedDJModel();
        QBMidiModel::applicationMidiModel();
        DJTThemeManager::sharedManager().restoreTheme();
        // Every deck's tools closed, in both looks, as on a first start.
        for (const std::int32_t deck : {1, 2})
            for (const std::string& key : {DJTTurntableViewController::toolsOpenKey(deck), DJTWaveformViewController::toolsOpenKey(deck)}) {
                // The key may sit in the application's state as well as in the defaults, so it is
                // taken out of both. Two decks with two looks make four keys. One that stayed
                // behind could bring up an open tools sheet, which lies over the buttons that the
                // tests click.
                DJTApplicationStateController::applicationUserInfo()->removeObjectForKey(key);
                platform::Defaults::standard().removeObjectForKey(key);
            }
        controller = make<DJTAudioController>(model);
        // The slot is filled before `init` and before the root is made below, because the root
        // looks for the controller there.
        SharedAudioControllerSlot::set(controller);
        controller->init();
        // Nothing reads this member again. Holding the reference keeps the factory alive for the
        // whole test, while the songs set further down are being processed.
        analysis = make<DJProcessingFactory>(model);
        window = make<QBTWindow>(Rect{0, 0, 1280, 800});
        root = make<DJTMainViewController>();
        window->addSubview(root->view());
        root->view()->setFrame(window->bounds());
        if (onScreen) {
            host = std::make_unique<platform::WindowHost>(window);
            // The handler has to be in place before `show`, since it stands for the first
            // appearance of the screen, and it is that appearance which starts the engine waited
            // for below. Set later, it would miss the first show.
            host->setFirstShowHandler([this] {
                root->viewWillAppear(false);
                root->viewDidAppear(false);
            });
            host->show();
            // An exposed window with at least one presented frame is the earliest state in which a
            // mouse press can reach the controls and a grab from the server can show them. Nothing
            // after this point checks again that the window is up.
            ASSERT_TRUE(turnUntil([&] { return host->isExposed() && host->framesPresented() > 0; }));
        } else {
            // Without a host nothing gives the window its scale or tells the root that it appears,
            // so both are done by hand. The scale comes from the current device profile, which
            // means that the test must have set its override before calling this method.
            window->setScale(platform::DeviceProfile::current().screenScale);
            root->viewWillAppear(false);
            root->viewDidAppear(false);
        }
        // The root's first appearance starts the engine.
        ASSERT_TRUE(turnUntil([&] { return model.audioSetupInitialized(); }, std::chrono::milliseconds(10000)));
        // The two tracks differ in tempo and pitch, so a deck that shows the other deck's song can
        // be told apart. The numbers matter to the tests: 120 BPM is what the tempo panel's test
        // expects on deck 1, and the length of 30 seconds makes a third of the song 10 seconds.
        const std::vector<float> first = generatedTrack(30, 120, 110), second = generatedTrack(30, 126, 165);
        for (const int number : {1, 2}) {
            auto song = make<qbtest::DeckTestTrack>();
            song->setAttribute(QBTrack::kNameKey, platform::Value(number == 1 ? "Swell at 120" : "Swell at 126"));
            song->setAttribute(QBTrack::kArtistKey, platform::Value("The Test Tones"));
            const auto& samples = number == 1 ? first : second;
            // The same samples go into both channels. The two decks need different file names, or
            // the second file would replace the first while deck 1 is still reading it.
            song->setURL(platform::URL::fileURL(files.writeWav(number == 1 ? "deck1.wav" : "deck2.wav", {samples, samples})));
            model.turntableNumber(number)->setSongTrack(song);
        }
        // A deck counts as analysed when its song has loaded and both waveform processors are idle
        // and hold a result. Being idle is not enough by itself, because a processor that has not
        // begun is idle too; the check for a non-empty result rules that case out.
        const auto analysed = [&](Turntable& deck) {
            const auto song = deck.song();
            if (!song || !song->loadingSuccess()) return false;
            const auto holder = song->processor(Song::kWaveInfo);
            const auto colours = song->processor(Song::kWaveColorsInfo);
            return holder && colours && !holder->isProcessing() && !holder->processedAnalyzeInfo().empty() &&
                   !colours->isProcessing() && !colours->processedAnalyzeInfo().empty();
        };
        // Both analyses run while the loop turns, and the limit of 90 seconds covers the two
        // together. Tests that read the strips right after this helper rely on the wait. It does
        // not cover the detected tempo, which the tempo panel's test waits for separately.
        ASSERT_TRUE(turnUntil([&] { return analysed(*model.turntable1()) && analysed(*model.turntable2()); },
                              std::chrono::milliseconds(90000)));
        // The origin is read once, after the window is up, and every click and grab is offset by
        // it. A test that moved the window would have to read it again. Drawn off screen there is
        // no window to ask, so `origin` is not set here.
        if (host) origin = client->originOf(host->nativeId());
    }
    DJTLandscapeViewController& screen() { return *root->landscapeViewController(); }
    /// Where a point of `view` is on the X screen.
    Point onScreen(const platform::View& view, Point point) const
    {
        // Converting to a null view gives coordinates in the window. Adding the origin makes them
        // X pixels, which holds as long as one point is one pixel; the fixture for the doubled
        // display has its own conversion for that reason.
        const Point inWindow = view.convertPointToView(point, nullptr);
        return {origin.x + inWindow.x, origin.y + inWindow.y};
    }
    Point centreOnScreen(const platform::View& view) const { return onScreen(view, {view.bounds().midX(), view.bounds().midY()}); }
    /// A drag with the left button through `points`, a few frames between each.
    void click(const platform::View& view);
    void drag(const std::vector<Point>& points)
    {
        // The list must not be empty: its first point takes the press and its last the release.
        // The points between are sent as separate moves with a wait after each, so that the view
        // sees a path and not one jump. Thirteen points take about 40 + 12 × 20 + 40 = 320
        // milliseconds.
        client->pressButton(points.front());
        turnFor(40);
        for (std::size_t i = 1; i < points.size(); ++i) {
            client->movePointer(points[i]);
            turnFor(20);
        }
        // The release happens where the last move ended, so letting go adds no distance to the
        // drag. The tests that compare a drag's length with the time it moves a deck depend on
        // this.
        client->releaseButton(points.back());
        turnFor(40);
    }

    // Members are destroyed in reverse order of declaration, so the folder with the audio files,
    // declared first, goes after the root, the window and the controller that may still refer to
    // the songs.
    qbtest::AudioFixtureFiles files;
    platform::Ref<DJTAudioController> controller;
    platform::Ref<DJProcessingFactory> analysis;
    platform::Ref<QBTWindow> window;
    platform::Ref<DJTMainViewController> root;
    // Null when the test asked for no window on the screen. Tests that resize the window, or ask
    // for its scale or its native handle, need the on-screen start.
    std::unique_ptr<platform::WindowHost> host;
    Point origin;
};

// The steps build on each other in one session. Deck 1 plays from the first click to the end,
// while deck 2 is stopped again early and then moved by hand. Each movement of deck 2 is measured
// against a time read just before it, so the checks do not depend on where the earlier steps left
// the record.
TEST_F(MainScreenWindowTest, ADJLoadsTwoTracksPlaysOneScratchesTheOtherAndSeesBothDecksMove)
{
    // The override lasts until the end of the test's scope and has to come before the screen is
    // built. At scale 1 a point of the window is one pixel of the grab, which the probes below
    // assume.
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    // A failed ASSERT leaves just the function it stands in. The wrapper turns a failure inside
    // the helper into the end of this test, which would otherwise go on with decks that were never
    // loaded.
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    DJModel& model = DJModel::sharedDJModel();
    Turntable& deck1 = *model.turntable1();
    Turntable& deck2 = *model.turntable2();

    // Play on deck 1, pressed with the mouse.
    DJTTurntableViewController& left = *screen().turntableViewController(1);
    client->pressButton(centreOnScreen(*left.viewWithTag(410)));
    turnFor(30);
    client->releaseButton(centreOnScreen(*left.viewWithTag(410)));
    // Both the playing state and the clock are checked: a deck that says it is playing while its
    // time stands still would pass the first condition and fail the second. The 2.5 seconds also
    // bring some of the swelling tone past the needle before the screen is probed.
    ASSERT_TRUE(turnUntil([&] { return deck1.isPlaying() && deck1.currentAudioTime() > 2.5f; }, std::chrono::milliseconds(10000)));
    EXPECT_FALSE(deck2.isPlaying());

    // The render thread, while the screen redraws with both decks playing: nothing allocated,
    // no lock waited for. Then deck 2 stops again, with its own play button.
    DJTTurntableViewController& right = *screen().turntableViewController(2);
    const auto pressPlay = [&](DJTTurntableViewController& deck) {
        client->pressButton(centreOnScreen(*deck.viewWithTag(410)));
        turnFor(30);
        client->releaseButton(centreOnScreen(*deck.viewWithTag(410)));
    };
    pressPlay(right);
    ASSERT_TRUE(turnUntil([&] { return deck2.isPlaying() && deck2.currentAudioTime() > 0.5f; }, std::chrono::milliseconds(10000)));
    {
        // Both counters live for this block alone, so they cover the one second of steady playing
        // and nothing else. Deck 2 has already played half a second by then, which keeps whatever
        // its start needs out of the count; the click that stops it comes after the block.
        const qbtest::AllocationCounter allocations;
        const qbtest::BlockingLockCounter locks;
        turnFor(1000);
        EXPECT_EQ(allocations.count(), 0u);
        EXPECT_EQ(locks.count(), 0u);
    }
    pressPlay(right);
    ASSERT_TRUE(turnUntil([&] { return !deck2.isPlaying(); }, std::chrono::milliseconds(5000)));
    // The deck reports that it has stopped before the screen need have caught up. The extra wait
    // gives the window time to redraw in the stopped state before it is grabbed.
    turnFor(300);

    const auto shot = client->grab({origin.x, origin.y, 1280, 800});
    ASSERT_TRUE(shot);
    qbtest::keepForInspection(*shot, "main-screen-1280x800.png");
    // The grab begins at the window's origin, so a point in window coordinates is already a pixel
    // position in the picture. Adding the origin here, as `onScreen` does for the mouse, would
    // count it twice.
    const auto inShot = [&](const platform::View& view, Point point) {
        const Point at = view.convertPointToView(point, nullptr);
        return at;
    };
    for (const int number : {1, 2}) {
        const DJScratchingInterface& turntable = *screen().turntableViewController(number)->turntableView();
        const Point centre = turntable.vinylCenter();
        // The record's label (the skin's accent) around the pin, whatever the record's angle.
        const std::uint32_t label = shot->pixelAt(int(inShot(turntable, {centre.x + 40, centre.y}).x), int(inShot(turntable, {centre.x + 40, centre.y}).y));
        // The lowest byte of a pixel is its blue channel, and it has to exceed 176. The
        // hexadecimal colour in the message shows what was there instead when the probe misses the
        // label.
        EXPECT_GT(int(label & 0xFF), 0xB0) << "deck " << number << " label " << qbtest::hexColor(label);
        // The tone arm, bright on the dark platter, a hundred points below its pivot.
        const auto& configs = *turntable.configs();
        // The needle's position is an angle in degrees measured from straight down, with y growing
        // downwards. At 0 the probe lies 100 points below the pivot; at 30 degrees it lies 50
        // points to the left and about 87 below.
        const double angle = turntable.needlePosition() * std::numbers::pi / 180.0;
        const Point arm{configs.needleCenter.x - std::sin(angle) * 100, configs.needleCenter.y + std::cos(angle) * 100};
        EXPECT_GT(brightestAround(*shot, inShot(turntable, arm)), 0xB0) << "deck " << number << " needle";
        // The strip: the red marker in its middle.
        const DJWaveFormView& strip = *screen().waveForm(number);
        const Point marker = inShot(strip, {strip.bounds().midX(), strip.bounds().midY()});
        const std::uint32_t red = shot->pixelAt(int(marker.x), int(marker.y));
        EXPECT_GT(int((red >> 16) & 0xFF), 0x60) << "deck " << number << " marker " << qbtest::hexColor(red);
        // Red must be more than three times green as well as above 96, so a bright white or grey
        // pixel does not pass for the marker. With a red of 192, for example, green may be 63 at
        // most.
        EXPECT_GT(int((red >> 16) & 0xFF), 3 * int((red >> 8) & 0xFF)) << "deck " << number << " marker " << qbtest::hexColor(red);
    }
    // Deck 1's meter lights while it plays (at its loudest of a few looks); deck 2's stays dark.
    const auto litIn = [&](const platform::Image& image, const DJTGLMeetering& meter) {
        // The count is of heights along the middle of the meter, one every two points, at which
        // something brighter than 144 is near. A meter 100 points high is probed at 2, 4 and so on
        // up to 98, so it can score 49 at most.
        int lit = 0;
        for (double y = 2; y < meter.bounds().height; y += 2)
            if (brightestAround(image, inShot(meter, {meter.bounds().midX(), y})) > 0x90) ++lit;
        return lit;
    };
    int loudest = 0, silent = 0;
    // The first and the last of the eight looks lie at least 7 × 150 = 1050 milliseconds apart.
    // The tone is below half of its loudness for one second at a time, so some look falls into its
    // louder part wherever in the swell the loop begins.
    for (int look = 0; look < 8; ++look) {
        const auto now = client->grab({origin.x, origin.y, 1280, 800});
        ASSERT_TRUE(now);
        loudest = std::max(loudest, litIn(*now, *screen().meetering(1)));
        silent = std::max(silent, litIn(*now, *screen().meetering(2)));
        turnFor(150);
    }
    // For deck 2 too the highest count of all looks is kept, so a single flash of its meter would
    // narrow the gap. Comparing the two decks, with a margin of five heights, avoids asking for
    // complete darkness on the stopped one.
    EXPECT_GT(loudest, silent + 5);

    // Deck 1's strip scrolls and its record turns between two grabs.
    const DJWaveFormView& strip1 = *screen().waveForm(1);
    const Point stripCorner = onScreen(strip1, {0, 0});
    // The grab takes a rectangle in the coordinates of the X screen, while the strip knows its
    // size in its own points. Both grabs use this one rectangle, so any difference between them
    // comes from what is drawn and not from the place.
    const Rect stripRect{stripCorner.x, stripCorner.y, strip1.bounds().width, strip1.bounds().height};
    const auto before = client->grab(stripRect);
    const double angleBefore = left.turntableView()->currentRotAngle();
    turnFor(600);
    const auto after = client->grab(stripRect);
    ASSERT_TRUE(before && after);
    // Every second pixel in both directions is compared, about a quarter of the strip. A pixel
    // counts as changed when it differs by more than a tolerance of 24, so slight variations in
    // shade are not taken for scrolling.
    int changed = 0;
    for (int y = 0; y < int(stripRect.height); y += 2)
        for (int x = 0; x < int(stripRect.width); x += 2)
            if (!qbtest::colorsNear(before->pixelAt(x, y), after->pixelAt(x, y), 24)) ++changed;
    EXPECT_GT(changed, 1000);
    // At 200 degrees a second the wait of 600 milliseconds turns the record by about 120 degrees,
    // and half of that is asked for. The check takes the angle as a value that keeps growing with
    // every turn, not one that starts again at 360.
    EXPECT_GT(left.turntableView()->currentRotAngle(), angleBefore + 60.0);   // 200 degrees a second

    // Deck 2, stopped: a quarter turn of its record, clockwise, moves it on by 0.45 s.
    const DJScratchingInterface& record = *right.turntableView();
    const float startTime = deck2.currentAudioTime();
    std::vector<Point> arc;
    // Thirteen points, 7.5 degrees apart, follow a circle of radius 110 round the pin. As y grows
    // downwards, a growing angle runs clockwise on the screen. At 200 degrees a second of music,
    // the 90 degrees are worth 90 / 200 = 0.45 seconds.
    for (int step = 0; step <= 12; ++step) {
        const double a = (step * 90.0 / 12.0) * std::numbers::pi / 180.0;
        arc.push_back(onScreen(record, {record.vinylCenter().x + 110 * std::cos(a), record.vinylCenter().y + 110 * std::sin(a)}));
    }
    drag(arc);
    // The time is read after a pause, so that a record still settling after the release has come
    // to rest. Reading it at once could catch the deck between two positions.
    turnFor(400);
    EXPECT_NEAR(deck2.currentAudioTime() - startTime, 0.45f, 0.12f);
    EXPECT_FALSE(deck2.isPlaying());

    // Deck 2's needle dragged inwards by a third of its sweep seeks a third of the song on.
    auto& arm = *right.turntableView();
    const float seekFrom = deck2.currentAudioTime();
    const Point tip = arm.needleClickableCenter();
    const Point pivot = arm.configs()->needleCenter;
    // A third of the sweep in radians. The range is given in degrees, and the whole of it stands
    // for the whole song, so the expected seek does not depend on where the needle is at the
    // start.
    const double turn = arm.configs()->needleRange.length / 3 * std::numbers::pi / 180.0;
    // The tip is rotated about the pivot by the usual formula. With y growing downwards, a
    // positive angle takes a tip hanging below the pivot to the left, the same sense in which the
    // needle's position was turned into a point for the probe above.
    const Point turned{pivot.x + (tip.x - pivot.x) * std::cos(turn) - (tip.y - pivot.y) * std::sin(turn),
                       pivot.y + (tip.x - pivot.x) * std::sin(turn) + (tip.y - pivot.y) * std::cos(turn)};
    // The point in the middle lies halfway along the straight line between the two ends, slightly
    // off the arc. It gives the drag one move on the way, so that the needle is seen to be dragged
    // and not just dropped at its goal.
    drag({onScreen(arm, tip), onScreen(arm, {(tip.x + turned.x) / 2, (tip.y + turned.y) / 2}), onScreen(arm, turned)});
    turnFor(300);
    const float third = deck2.song()->duration() / 3;
    // With the 30 second track the needle should land about 10 seconds further on, and anything
    // from 9.5 to 12 seconds is accepted. A mouse position in whole pixels is coarse on the
    // needle's short sweep, hence the wide bounds.
    EXPECT_GT(deck2.currentAudioTime(), seekFrom + third - 0.5f);
    EXPECT_LT(deck2.currentAudioTime(), seekFrom + third + 2.0f);

    // Deck 2's strip dragged 80 points to the left scratches it on: half the points moved, at
    // half a control step each, 0.0125 s a step, 0.25 s in all. The strip's own touches (slice
    // mode's regions) hear nothing of it.
    const DJWaveFormView& strip2 = *screen().waveForm(2);
    const float stripFrom = deck2.currentAudioTime();
    std::vector<Point> along;
    // Nine points, 10 apart, go from 40 right of the middle to 40 left of it, 80 points in all.
    // Half of them are 40 moves, at half a control step each 20 steps, and 20 × 0.0125 makes the
    // expected 0.25 seconds.
    for (int step = 0; step <= 8; ++step) along.push_back(onScreen(strip2, {strip2.bounds().midX() + 40 - 10 * step, strip2.bounds().midY()}));
    drag(along);
    turnFor(400);
    EXPECT_NEAR(deck2.currentAudioTime() - stripFrom, 0.25f, 0.08f);
    EXPECT_FALSE(deck2.isPlaying());
    // Pictures kept for inspection are optional: if the grab fails, none is written and the test
    // goes on. The grabs that the checks depend on are asserted instead.
    if (const auto last = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*last, "main-screen-after-scratch.png");

    // The deck-look button between the keys swaps both decks to their waveforms; deck 2's
    // waveform dragged 80 points up scratches it on by 0.25 s, as the strip does.
    const auto deckLook = screen().viewWithTag(DJTLandscapeViewController::kDeckLookTag);
    ASSERT_TRUE(deckLook);
    client->pressButton(centreOnScreen(*deckLook));
    turnFor(30);
    client->releaseButton(centreOnScreen(*deckLook));
    ASSERT_TRUE(turnUntil([&] { return screen().isShowingWaveformView(); }, std::chrono::milliseconds(3000)));
    // The state changes as soon as the button is handled, before the new look has come to rest.
    // The wait lets its layout finish, because the drag below is computed from the bounds and the
    // position of the tall waveform.
    turnFor(500);
    if (const auto look = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*look, "main-screen-waveform-look.png");
    const DJWaveFormView& tall = *screen().waveformViewController(2)->waveformView();
    const float tallFrom = deck2.currentAudioTime();
    std::vector<Point> upwards;
    // The path runs from 40 points below the middle to 40 above it. Its 80 points are the same
    // distance as on the strip, so the same 0.25 seconds are expected, with up taking the place of
    // left.
    for (int step = 0; step <= 8; ++step) upwards.push_back(onScreen(tall, {tall.bounds().midX(), tall.bounds().midY() + 40 - 10 * step}));
    drag(upwards);
    turnFor(400);
    EXPECT_NEAR(deck2.currentAudioTime() - tallFrom, 0.25f, 0.08f);
    // The same button switches back, so the session ends in the look in which it began.
    client->pressButton(centreOnScreen(*deckLook));
    turnFor(30);
    client->releaseButton(centreOnScreen(*deckLook));
    ASSERT_TRUE(turnUntil([&] { return !screen().isShowingWaveformView(); }, std::chrono::milliseconds(3000)));
}

}  // namespace mainscreenwindowtests

namespace mainscreenwindowtests {

/// Shows popovers in the test's window, as the application delegate does.
class ToolsPopoverPresenter final : public platform::Object, public QBTPopoverPresenter {
public:
    void presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(ContentFactory content, Rect rect, platform::View& view,
                                                                           std::uint64_t arrows, bool) override
    {
        // The popover already shown goes before the new content is made, so there is one at a
        // time. It goes even when the factory is empty or returns nothing, in which case no
        // popover is left at all.
        dismissPopover(false);
        const platform::Ref<platform::ViewController> shown = content ? content() : nullptr;
        if (!shown) return;
        popover = make<platform::PopoverController>(shown);
        popover->presentFromRect(rect, view, arrows, false);
    }
    platform::Ref<platform::PopoverController> currentPopoverController() const override { return popover; }
    void dismissPopover(bool animated) override
    {
        // The member is cleared along with the popover, so a null `popover` means that it was
        // closed through the presenter. The tests use that to see that a panel has closed itself
        // after a choice.
        if (popover) popover->dismiss(animated);
        popover = nullptr;
    }
    platform::Ref<platform::PopoverController> popover;
};

// One session through the four pages of deck 1's tools sheet, in the order of its toolbar. The
// fixture does not supply what binds the panels' controls to the model, so the test installs it
// first and takes it out at the end.
TEST_F(MainScreenWindowTest, ADJOpensDeckOnesToolsKillsTheLowsLoopsSetsACueAndSwitchesAnEffectOn)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    DJModel& model = DJModel::sharedDJModel();
    Turntable& deck1 = *model.turntable1();
    // The binder has to be in place before the sheet is opened, since the controls of the pages
    // work on the model through it. The reference is a local one, so the binder lasts as long as
    // the test.
    const auto binder = make<QBTMidiModelController>(model, QBMidiModel::applicationMidiModel());
    binder->installAsViewTreeBinder();
    // The shared model binder the application makes at launch, over the shared model.
    const auto previousModelBinder = QBSingletonController::sharedInstanceForClass(QBTModelBinder::staticClassInfo());
    const auto modelBinder = make<QBTModelBinder>(platform::Ref<platform::Object>(&model));
    QBSingletonController::registerSharedInstanceForClass(modelBinder, QBTModelBinder::staticClassInfo());
    const auto presenter = make<ToolsPopoverPresenter>();
    // The application's slot holds the presenter weakly. The local reference above is what keeps
    // it alive, and the slot is emptied before that reference goes.
    QBTPopoverPresenter::applicationPresenter() = platform::WeakInterface<QBTPopoverPresenter>(presenter.get());
    // Hides the fixture's own click with one that holds the button and waits afterwards a little
    // longer, 40 and 60 milliseconds in place of 30 each.
    const auto click = [&](const platform::View& view) {
        client->pressButton(centreOnScreen(view));
        turnFor(40);
        client->releaseButton(centreOnScreen(view));
        turnFor(60);
    };
    // Returns the picture, so it cannot use ASSERT, which needs a function that returns nothing. A
    // failed grab is recorded and an empty result handed back; a caller that reads pixels asserts
    // the result itself.
    const auto shoot = [&](const char* name) {
        const auto shot = client->grab({origin.x, origin.y, 1280, 800});
        EXPECT_TRUE(shot) << name;
        if (shot) qbtest::keepForInspection(*shot, name);
        return shot;
    };
    DJTLandscapeViewController& landscape = screen();
    click(*landscape.viewWithTag(DJTLandscapeViewController::kToolsButton1Tag));
    // The sheet is made on demand, so both conditions are needed before it is used: the screen
    // says that it shows the tools and the controller exists. The pause after it lets the sheet
    // slide up before its buttons are located.
    ASSERT_TRUE(turnUntil([&] { return landscape.isShowingTools(1) && landscape.toolsSheet(1); }));
    turnFor(500);
    DJTToolsSheetViewController& sheet = *landscape.toolsSheet(1);
    // Either the call changes the page to the first one, or that page was selected already. Both
    // leave the sheet where the next steps need it.
    ASSERT_TRUE(sheet.setSelectedToolNum(0, false) || sheet.selectedToolNum() == 0);
    turnFor(100);
    const auto eqShot = shoot("tools-eq-deck1.png");
    ASSERT_TRUE(eqShot);
    // The sheet's panel colour under deck 1, the record still above it.
    const Point panel = sheet.view()->convertPointToView({8, 60}, nullptr);
    const std::uint32_t panelPixel = eqShot->pixelAt(int(panel.x), int(panel.y));
    EXPECT_GT(int(panelPixel & 0xFF), int((panelPixel >> 16) & 0xFF)) << qbtest::hexColor(panelPixel);   // bluish
    EXPECT_LT(int(panelPixel & 0xFF), 0x60) << qbtest::hexColor(panelPixel);

    // The low band killed with the mouse, then a double click puts it back in the middle.
    auto& eq = static_cast<DJTEQToolViewController&>(*sheet.selectedToolViewController());
    const auto low = eq.slider(DJTEQToolViewController::kLowTag);
    ASSERT_NE(low, nullptr);
    const Point lowCentre = centreOnScreen(*low);
    drag({lowCentre, {lowCentre.x, lowCentre.y + 40}, {lowCentre.x, lowCentre.y + 100}});
    // The value is read from the model and not from the slider. A knob that moves without being
    // bound to the band would therefore fail the check.
    const auto lowValue = [&] { return model.valueForKeyPath(platform::KeyPath("turntable1.effects.lowEQ.currentValue")).toDouble(); };
    // The band runs from -1 (killed) through 0 (flat) to 1.
    ASSERT_TRUE(turnUntil([&] { return lowValue() < -0.99; })) << lowValue();
    shoot("tools-eq-low-killed.png");
    // Two clicks at the same spot, the second press about 40 milliseconds after the first, are
    // close enough to count as a double click. Both aim at the middle of the slider, although its
    // knob stands at the lower end at that moment.
    for (int time = 0; time < 2; ++time) {
        client->pressButton(centreOnScreen(*low));
        turnFor(20);
        client->releaseButton(centreOnScreen(*low));
        turnFor(20);
    }
    EXPECT_TRUE(turnUntil([&] { return std::abs(lowValue()) < 0.01; })) << lowValue();
    // The slider runs from 0 to 1 while the band runs from -1 to 1, so a flat band of 0 is the
    // slider's 0.5. Checking both shows that the reset reached the knob as well as the sound.
    EXPECT_FLOAT_EQ(low->value(), 0.5f);

    // Looping: deck 1 plays, the auto loop goes on from the looping page.
    client->pressButton(centreOnScreen(*landscape.turntableViewController(1)->viewWithTag(410)));
    turnFor(30);
    client->releaseButton(centreOnScreen(*landscape.turntableViewController(1)->viewWithTag(410)));
    ASSERT_TRUE(turnUntil([&] { return deck1.isPlaying() && deck1.currentAudioTime() > 1.0f; }, std::chrono::milliseconds(10000)));
    click(*sheet.toolbarButton(1));
    turnFor(300);
    // The cast is unchecked, so the page number is asserted before `looping` is used. The page is
    // a container with tools of its own, and the one with the auto loop is its first.
    auto& looping = static_cast<DJTToolsContainerViewController&>(*sheet.selectedToolViewController());
    ASSERT_EQ(sheet.selectedToolNum(), 1);
    looping.setSelectedToolNum(0, false);
    turnFor(100);
    // Tag numbers are local to a page. Tag 1 is the auto loop here, the first cue on the page
    // after it and the effect's title on the pad page, so each lookup has to start from the view
    // of the selected page and not from the window.
    click(*looping.selectedToolViewController()->view()->viewWithTag(1));
    EXPECT_TRUE(turnUntil([&] { return deck1.looping(); })) << "auto loop";
    turnFor(300);
    shoot("tools-loop-deck1.png");

    // A cue point set at the playing position.
    click(*sheet.toolbarButton(2));
    turnFor(300);
    ASSERT_EQ(sheet.selectedToolNum(), 2);
    click(*sheet.selectedToolViewController()->view()->viewWithTag(1));
    // The deck had passed one second of music before the loop was set, so a cue taken from its
    // position lies well beyond the start. A cue wrongly left at zero would not pass.
    EXPECT_TRUE(turnUntil([&] { return deck1.song() && deck1.song()->cuePoint(1) > 0.5f; })) << "cue 1";
    shoot("tools-cues-deck1.png");

    // Effects: the chooser from the pad page's title, an effect chosen, then switched on from
    // the manual page.
    click(*sheet.toolbarButton(3));
    turnFor(300);
    auto& effects = static_cast<DJTToolsContainerViewController&>(*sheet.selectedToolViewController());
    effects.setSelectedToolNum(0, false);
    turnFor(200);
    shoot("tools-fx-pad-deck1.png");
    click(*effects.selectedToolViewController()->view()->viewWithTag(1));
    ASSERT_TRUE(turnUntil([&] { return presenter->popover && presenter->popover->isPopoverVisible(); }));
    turnFor(300);
    shoot("effects-chooser.png");
    auto& navigation = static_cast<platform::NavigationController&>(*presenter->popover->contentViewController());
    auto& chooser = static_cast<DJTEffectsPanelController&>(*navigation.topViewController());
    const auto& table = chooser.tableView();
    // The favourites' segment, with none yet: the placeholder in the user's language.
    FXPackManager& packs = FXPackManager::sharedInstance();
    // The list of favourites is shared by the process, so it is remembered before it is emptied.
    // It goes back as soon as the placeholder has been checked, before an effect is chosen.
    const std::vector<std::string> savedFavourites = packs.favoriteTypes();
    packs.setFavoriteTypes({});
    const auto& segments = *chooser.fxSectionSegmentedControl();
    // A segment is clicked in the middle of its share of the control's width. With four segments
    // over 320 points, for example, each is 80 wide and index 3 is clicked at 280.
    const auto segment = [&](std::int64_t index) {
        const double width = segments.bounds().width / static_cast<double>(segments.numberOfSegments());
        const Point point = onScreen(segments, {width * (static_cast<double>(index) + 0.5), segments.bounds().midY()});
        client->pressButton(point);
        turnFor(40);
        client->releaseButton(point);
        turnFor(40);
    };
    segment(3);
    ASSERT_EQ(chooser.selectedSection(), DJTEffectsPanelController::kFavoritesSection);
    EXPECT_FALSE(chooser.favoritesPlaceholderView()->isHidden());
    EXPECT_TRUE(table->isHidden());
    const auto& placeholder = static_cast<platform::Label&>(*chooser.favoritesPlaceholderView()->subviews().front());
    EXPECT_EQ(placeholder.text(), platform::LocalizedStrings::main().localizedString(DJTEffectsPanelController::kFavoritesPlaceholderKey));
    turnFor(200);
    shoot("effects-chooser-favourites-empty.png");
    segment(0);
    ASSERT_EQ(chooser.selectedSection(), 0);
    packs.setFavoriteTypes(savedFavourites);
    // The click below goes to the third row, index 2, so the section needs three rows at least.
    ASSERT_GE(table->numberOfRowsInSection(0), 3);
    // The table, hidden while the favourites were empty, makes its rows at its next layout.
    ASSERT_TRUE(turnUntil([&] { return table->cellForRowAtIndexPath({0, 2}) != nullptr; }));
    const std::string before = deck1.fx1()->type();
    click(*table->cellForRowAtIndexPath({0, 2}));
    // The choice has to do two things: change the type in deck 1's first slot and close the
    // popover. The presenter clears its member when it is asked to dismiss, so the null also shows
    // that the chooser closed through the presenter.
    EXPECT_TRUE(turnUntil([&] { return deck1.fx1()->type() != before && !presenter->popover; })) << deck1.fx1()->type();
    const std::string chosen = deck1.fx1()->type();
    const auto& title = static_cast<platform::Button&>(*effects.selectedToolViewController()->view()->viewWithTag(1));
    // The button shows the name meant for display, while the slot holds the type's identifier. The
    // expected text is therefore made with the same transformer and not compared with the type
    // itself.
    EXPECT_EQ(title.currentTitle(), FXNameTransformer::displayNameForType(chosen));
    effects.setSelectedToolNum(2, false);
    turnFor(200);
    const auto onOff = effects.selectedToolViewController()->view()->viewWithTag(8);
    ASSERT_NE(onOff, nullptr);
    click(*onOff);
    EXPECT_TRUE(turnUntil([&] { return deck1.fx1()->enabled(); })) << "fx1 on";
    turnFor(300);
    shoot("tools-fx-manual-on.png");
    EXPECT_EQ(deck1.fx1()->type(), chosen);
    click(*onOff);
    EXPECT_TRUE(turnUntil([&] { return !deck1.fx1()->enabled(); }));

    // What was installed for the whole process is taken out again, because the presenter and the
    // two binders end with this scope. The model binder first lets go of the objects it bound;
    // then the one that was registered before takes its place.
    QBTPopoverPresenter::applicationPresenter() = nullptr;
    QBMidiModelBinding::installBinder({});
    modelBinder->unbindObjects();
    QBSingletonController::registerSharedInstanceForClass(previousModelBinder, QBTModelBinder::staticClassInfo());
}

}  // namespace mainscreenwindowtests

namespace mainscreenwindowtests {

// No X window takes part: the window draws itself into a picture of its own. There is no button to
// click either, so the deck is started through the model, and no origin to add to the probes.
TEST_F(MainScreenWindowTest, AtScale2TheScreenIsDrawnAtTwicePixelsWithTheSameLayout)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(2.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks(false));
    Turntable& deck1 = *DJModel::sharedDJModel().turntable1();
    deck1.setIsPlaying(true);
    ASSERT_TRUE(turnUntil([&] { return deck1.currentAudioTime() > 2.5f; }, std::chrono::milliseconds(10000)));
    // The frame is drawn first and the picture taken from it, so the snapshot shows the state
    // after 2.5 seconds of music and not an earlier one.
    window->drawFrame();
    const auto shot = window->snapshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixelWidth(), 2560);
    EXPECT_EQ(shot->pixelHeight(), 1600);
    qbtest::keepForInspection(*shot, "main-screen-1280x800@2x.png");
    for (const int number : {1, 2}) {
        const DJScratchingInterface& turntable = *screen().turntableViewController(number)->turntableView();
        const Point centre = turntable.vinylCenter();
        const Point label = turntable.convertPointToView({centre.x + 40, centre.y}, nullptr);
        // The layout is still computed in points, so the probes are the same as at scale 1 and are
        // doubled just when they become pixels. A label 400 points from the left is read at pixel
        // 800.
        const std::uint32_t pixel = shot->pixelAt(int(label.x * 2), int(label.y * 2));
        EXPECT_GT(int(pixel & 0xFF), 0xB0) << "deck " << number << " label " << qbtest::hexColor(pixel);
        const DJWaveFormView& strip = *screen().waveForm(number);
        const Point marker = strip.convertPointToView({strip.bounds().midX(), strip.bounds().midY()}, nullptr);
        const std::uint32_t red = shot->pixelAt(int(marker.x * 2), int(marker.y * 2));
        EXPECT_GT(int((red >> 16) & 0xFF), 3 * int((red >> 8) & 0xFF)) << "deck " << number << " marker " << qbtest::hexColor(red);
    }
}

/// The main screen in a real window on a display scaled by two (QT_SCALE_FACTOR=2, read by the
/// application made for the suite): a point of the window is two pixels of the screen.
class MainScreenAtScale2WindowTest : public MainScreenWindowTest {
public:
    static void SetUpTestSuite()
    {
        ::setenv("QT_SCALE_FACTOR", "2", 1);
        // The variable is set before the server and its application start, since it is read when
        // the application is made. The screen is twice as large each way, so the window of 1280 by
        // 800 points fits in its 2560 by 1600 pixels.
        startServer(2560, 1600);
    }
    static void TearDownTestSuite()
    {
        // Taken down in the opposite order: the application ends while the variable still stands,
        // and then the variable goes, so that a suite that runs later starts at the normal scale.
        stopServer();
        ::unsetenv("QT_SCALE_FACTOR");
    }

protected:
    /// Where a point of `view` is on the X screen, in its pixels.
    Point pixelOnScreen(const platform::View& view, Point point) const
    {
        const Point inWindow = view.convertPointToView(point, nullptr);
        // The origin is already in pixels, so just the position within the window is doubled. With
        // the window at 0, 0 the point 100, 50 becomes pixel 200, 100. The base fixture's
        // conversion would put the mouse at half the distance.
        return {origin.x + 2 * inWindow.x, origin.y + 2 * inWindow.y};
    }
};

/// How many pixels of `area` (pixels) differ between `shown` and `expected` by more than
/// `tolerance` in some colour channel.
int pixelsThatDiffer(const platform::Image& shown, const platform::Image& expected, const Rect& area, int tolerance)
{
    // Both pixels are made opaque before they are compared, so a difference in alpha alone does
    // not count. The edges are cut to whole pixels and the far ones are left out: an area from
    // 10.5 to 30.5 covers the columns 10 to 29.
    int differing = 0;
    for (int y = int(area.y); y < int(area.maxY()); ++y)
        for (int x = int(area.x); x < int(area.maxX()); ++x)
            if (!qbtest::colorsNear(shown.pixelAt(x, y) | 0xFF000000u, expected.pixelAt(x, y) | 0xFF000000u, tolerance))
                ++differing;
    return differing;
}

// Frame after frame only what changed is repainted, area by area; on a scaled display every
// area must still land where it belongs, so that the window shows what drawing it whole shows.
TEST_F(MainScreenAtScale2WindowTest, TheWindowShowsEveryControlWhileTheDecksTurnAsTheScreenDrawnWhole)
{
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    // The scale comes from the window's display here and not from a device profile, and this test
    // sets no override. If the environment variable had no effect, the test would stop here and
    // not misplace every click.
    ASSERT_DOUBLE_EQ(host->scale(), 2.0);
    Turntable& deck1 = *DJModel::sharedDJModel().turntable1();
    DJTTurntableViewController& left = *screen().turntableViewController(1);
    DJTTurntableViewController& right = *screen().turntableViewController(2);
    const platform::View& play = *left.viewWithTag(410);
    const Point playCentre = pixelOnScreen(play, {play.bounds().midX(), play.bounds().midY()});
    client->pressButton(playCentre);
    turnFor(40);
    client->releaseButton(playCentre);
    // Three seconds of playing give the window many partial repaints on top of one another. An
    // area drawn in the wrong place has had time to leave its mark by then.
    ASSERT_TRUE(turnUntil([&] { return deck1.isPlaying() && deck1.currentAudioTime() > 3.0f; }, std::chrono::milliseconds(20000)));

    // The grab has to come before the full redraw is asked for. It holds what the partial repaints
    // added up to; after a full redraw the two pictures would agree no matter how those had gone.
    const auto shown = client->grab({origin.x, origin.y, 2560, 1600});
    ASSERT_TRUE(shown);
    qbtest::keepForInspection(*shown, "main-screen-real-window-1280x800@2x.png");
    window->setNeedsFullRedraw();
    window->drawFrame();
    const auto whole = window->snapshot();
    ASSERT_EQ(whole->pixelWidth(), 2560);
    // The controls that stand still while deck 1 plays: BPM, tempo slider, KEY, CUE, PLAY, SYNC.
    for (DJTTurntableViewController* deck : {&left, &right})
        for (const int tag : {401, 403, 410, 411, 412, 414}) {
            const platform::View& control = *deck->viewWithTag(tag);
            const Rect inWindow = control.convertRectToView(control.bounds(), nullptr);
            const Rect pixels{2 * inWindow.x, 2 * inWindow.y, 2 * inWindow.width, 2 * inWindow.height};
            // Up to two percent of a control's pixels may differ by more than 24. A control of 100
            // by 60 points covers 200 × 120 = 24,000 pixels, so 480 are allowed, enough for slight
            // differences at edges but not for a missing or shifted control.
            const int differing = pixelsThatDiffer(*shown, *whole, pixels, 24);
            EXPECT_LE(differing, int(pixels.width * pixels.height / 50))
                << control.accessibilityLabel() << ": " << differing << " of " << pixels.width * pixels.height << " pixels";
        }
}

/// What the application delegate does for the panels: one popover at a time, and the
/// binders that bind the panels' controls to the control model and the model.
class PanelPresenter final : public platform::Object, public QBTPopoverPresenter {
public:
    PanelPresenter()
    {
        DJModel& model = DJModel::sharedDJModel();
        // Making the object installs the two binders at once, while becoming the application's
        // presenter waits for `install`. Controls made from then on are bound to the model, so a
        // test creates the presenter before it opens a panel.
        midiModelController = make<QBTMidiModelController>(model, QBMidiModel::applicationMidiModel());
        midiModelController->installAsViewTreeBinder();
        modelBinder = make<QBTModelBinder>(platform::retained(static_cast<platform::Object*>(&model)));
        QBSingletonController::registerSharedInstanceForClass(modelBinder, QBTModelBinder::staticClassInfo());
    }
    /// Installs itself as the application's presenter, once a reference holds it.
    void install() { QBTPopoverPresenter::applicationPresenter() = platform::WeakInterface<QBTPopoverPresenter>(this); }
    ~PanelPresenter() override
    {
        // The presenter is a local reference in the tests and ends with their scope, before the
        // fixture takes the engine down. The slot and the view tree binder are cleared here, so
        // neither refers to an object that is gone.
        QBTPopoverPresenter::applicationPresenter() = nullptr;
        QBMidiModelBinding::installBinder({});
        // The model binder stays the process's, as the application's does.
    }
    void presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(ContentFactory content, Rect rect, platform::View& view,
                                                                           std::uint64_t directions, bool) override
    {
        // An older popover is closed before the factory runs, and a factory that is empty or
        // yields nothing leaves none open. `popover` is thus either the one on show or null.
        dismissPopover(false);
        const auto controller = content ? content() : nullptr;
        if (!controller) return;
        popover = make<platform::PopoverController>(controller);
        popover->presentFromRect(rect, view, directions, false);
    }
    platform::Ref<platform::PopoverController> currentPopoverController() const override { return popover; }
    void dismissPopover(bool animated) override
    {
        if (popover) popover->dismiss(animated);
        popover = nullptr;
    }

    platform::Ref<QBTMidiModelController> midiModelController;
    platform::Ref<QBTModelBinder> modelBinder;
    platform::Ref<platform::PopoverController> popover;
};

/// Where a view shows on the X screen: its window's frame offset by the window's origin.
Rect screenRectOf(const platform::View& view, Point origin)
{
    // The conversion carries any scaling between the view and the window into the result, so the
    // size is the one shown and not the view's own. The docked layout needs this: it is laid out
    // 768 points wide and shown 800 wide. One window point is taken as one pixel.
    const Rect inWindow = view.convertRectToView(view.bounds(), nullptr);
    return {origin.x + inWindow.x, origin.y + inWindow.y, inWindow.width, inWindow.height};
}

TEST_F(MainScreenWindowTest, TheKeyPanelOpensFromTheKeyDisplayAndItsKeyLockActsOnTheDeck)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    const auto presenter = make<PanelPresenter>();
    presenter->install();
    Turntable& deck1 = *DJModel::sharedDJModel().turntable1();
    // The lock starts from a known state, so the click below has to turn it on. Had it been on
    // already, the wait for it would end without the button having done anything.
    deck1.setPreservesPitch(false);
    // The key displays show while keys are detected.
    platform::Defaults& defaults = platform::Defaults::standard();
    // The setting outlives the test, so its value is kept and put back at the end. The short wait
    // after switching it on gives the key displays time to come up before one is clicked.
    const platform::Value detecting = defaults.objectForKey("DJKeyDetectorEnabled");
    defaults.setBoolForKey(true, "DJKeyDetectorEnabled");
    turnFor(100);

    const auto& display = screen().keyDisplay(1);
    client->pressButton(centreOnScreen(*display));
    turnFor(40);
    client->releaseButton(centreOnScreen(*display));
    ASSERT_TRUE(turnUntil([&] { return presenter->popover && presenter->popover->isPopoverVisible(); }));
    // The cast gives null for any other kind of panel, so the assertion also checks that the right
    // one opened. This panel is the popover's content itself, with no navigation controller round
    // it as in the effects chooser.
    const auto panel = platform::dynamicRefCast<DJTKeyPanelViewController>(presenter->popover->contentViewController());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->turntableNumber(), 1);
    // The popover is as large as the panel's controls.
    EXPECT_EQ(presenter->popover->popoverFrame().size(), panel->view()->bounds().size());

    const auto keyLock = panel->view()->viewWithTag(DJTKeyPanelViewController::kKeyLockTag);
    const Point lock = centreOnScreen(*keyLock);
    client->pressButton(lock);
    turnFor(40);
    client->releaseButton(lock);
    // The deck is checked first and the button after it. The click changes the deck, and the
    // button lights from the deck's value, so it may follow a little later.
    ASSERT_TRUE(turnUntil([&] { return deck1.preservesPitch(); }));
    // The button shows the deck's key lock through its binding.
    ASSERT_TRUE(turnUntil([&] { return static_cast<platform::Control&>(*keyLock).isSelected(); }));
    turnFor(100);
    if (const auto shot = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*shot, "key-panel.png");
    presenter->dismissPopover(false);
    deck1.setPreservesPitch(false);

    // Deck 2's KEY button beside its transport opens deck 2's key panel.
    const Point key2 = centreOnScreen(*screen().turntableViewController(2)->viewWithTag(414));
    client->pressButton(key2);
    turnFor(40);
    client->releaseButton(key2);
    ASSERT_TRUE(turnUntil([&] { return presenter->popover && presenter->popover->isPopoverVisible(); }));
    const auto panel2 = platform::dynamicRefCast<DJTKeyPanelViewController>(presenter->popover->contentViewController());
    ASSERT_TRUE(panel2);
    // The panel must belong to the deck whose button was pressed. Having opened deck 1's panel
    // before shows that the number is not simply left over from the first one.
    EXPECT_EQ(panel2->turntableNumber(), 2);
    presenter->dismissPopover(false);
    defaults.setObjectForKey(detecting, "DJKeyDetectorEnabled");
}

TEST_F(MainScreenWindowTest, TheBPMPanelOfAnAnalysed120BPMTrackOffersHalfTheTempoAndItsTapButton)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    const auto presenter = make<PanelPresenter>();
    presenter->install();
    Turntable& deck1 = *DJModel::sharedDJModel().turntable1();
    // The fixture waits for the waveforms and not for the tempo, so the detected tempo gets a wait
    // of its own. The panel's contents below are checked for a track whose tempo is known.
    ASSERT_TRUE(turnUntil([&] { return std::abs(deck1.song()->bpm() - 120.0f) < 0.5f; }, std::chrono::milliseconds(30000)));

    // A click on deck 1's BPM label opens its panel.
    const auto label = screen().turntableViewController(1)->viewWithTag(401);
    ASSERT_TRUE(platform::dynamicRefCast<DJTBPMLabel>(label));
    const Point bpmLabel = centreOnScreen(*label);
    client->pressButton(bpmLabel);
    turnFor(40);
    client->releaseButton(bpmLabel);
    ASSERT_TRUE(turnUntil([&] { return presenter->popover && presenter->popover->isPopoverVisible(); }));
    const auto opened = platform::dynamicRefCast<DJTBPMPanelViewController>(presenter->popover->contentViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->turntableNumber(), 1);
    platform::View& panel = *presenter->popover->contentViewController()->view();
    std::vector<std::int64_t> tags;
    for (const auto& subview : panel.subviews()) tags.push_back(subview->tag());
    // The tempo is taken from the song instead of assuming exactly 120, since the detection may be
    // off by a fraction. The text and the halved value are both compared with half of this number.
    const float bpm = deck1.song()->bpm();
    const bool analysed = DJBpmSavingUtils::analyzedBpmIsEqualToModelBpmOfTurntable(deck1);
    ASSERT_TRUE(analysed);
    // The whole list is compared, in the order of the subviews, so a further button would fail the
    // test as much as a missing one. Tag 1 is the button that halves the tempo and tag 11 the
    // label with the halved value.
    EXPECT_EQ(tags, (std::vector<std::int64_t>{3, 1, 11}));
    const auto* half = dynamic_cast<platform::Label*>(panel.viewWithTag(11).get());
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->text(), DJTBPMPanelViewController::bpmText(bpm * 0.5f));
    EXPECT_DOUBLE_EQ(panel.bounds().width, 96.0 * 2 + 1);
    turnFor(100);
    if (const auto shot = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*shot, "bpm-panel.png");

    // Halving through the window gives the deck half its tempo, and the panel closes.
    const Point halve = centreOnScreen(*panel.viewWithTag(1));
    client->pressButton(halve);
    turnFor(40);
    client->releaseButton(halve);
    ASSERT_TRUE(turnUntil([&] { return std::abs(deck1.song()->bpm() - bpm * 0.5f) < 0.01f; }));
    EXPECT_TRUE(turnUntil([&] { return !presenter->popover; }));
    // Halving changed the song's tempo away from the analysed one. It is put back at the end, so
    // that the change does not stay with the track.
    DJBpmSavingUtils::restoreAnaylzedBpmOfTuntable(deck1, DJUserDataLibrary::sharedUserDataLibrary());
}

// In the waveform look each deck's BEAT button opens its downbeat panel, and SLIP the same
// panel, in the small popover pointing down at the button.
TEST_F(MainScreenWindowTest, TheWaveformLookOpensEachDecksDownbeatPanelFromItsButtons)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    // Both decks' tools closed: an open sheet lies over the buttons.
    for (const std::int32_t number : {1, 2})
        if (const auto deck = DJModel::sharedDJModel().turntableNumber(number); deck && deck->view())
            deck->view()->state()->setShowTools(false);
    const auto presenter = make<PanelPresenter>();
    presenter->install();
    // This click does not wait after the release, because every use of it is followed by a wait
    // for the state it should bring about.
    const auto click = [this](const platform::View& view) {
        const Point at = centreOnScreen(view);
        client->pressButton(at);
        turnFor(40);
        client->releaseButton(at);
    };
    const auto deckLook = screen().viewWithTag(DJTLandscapeViewController::kDeckLookTag);
    ASSERT_TRUE(deckLook);
    click(*deckLook);
    ASSERT_TRUE(turnUntil([&] { return screen().isShowingWaveformView(); }, std::chrono::milliseconds(3000)));
    // The look is laid out and drawn before its buttons are clicked.
    turnFor(500);

    // One button of each deck is tried: BEAT on deck 1 and SLIP on deck 2. That covers both decks
    // and both variants of the panel in two rounds. A null picture name means that no grab is kept
    // for that round.
    const struct {
        std::int32_t deck;
        std::int64_t button;
        const char* shot;
    } openers[] = {{1, DJTWaveformViewController::kDownbeatTag, "downbeat-panel.png"}, {2, DJTWaveformViewController::kSlipModeTag, nullptr}};
    for (const auto& opener : openers) {
        // Adds the deck's number to any failure in this round, as the same assertions run for both
        // openers.
        SCOPED_TRACE(opener.deck);
        const auto button = screen().waveformViewController(opener.deck)->viewWithTag(opener.button);
        ASSERT_TRUE(button);
        click(*button);
        ASSERT_TRUE(turnUntil([&] { return presenter->popover && presenter->popover->isPopoverVisible(); }));
        const auto panel = platform::dynamicRefCast<DJTDownbeatPanelViewController>(presenter->popover->contentViewController());
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->turntableNumber(), opener.deck);
        // SLIP opens the variant with every control, slip mode among them; BEAT the one without.
        const bool fromSlip = opener.button == DJTWaveformViewController::kSlipModeTag;
        EXPECT_EQ(panel->offersEveryControl(), fromSlip);
        EXPECT_EQ(static_cast<bool>(panel->view()->viewWithTag(DJTDownbeatPanelViewController::kSlipTag)), fromSlip);
        EXPECT_TRUE(panel->view()->viewWithTag(DJTDownbeatPanelViewController::kDetailModeTag));
        // The panel hangs above its button.
        const Rect shown = presenter->popover->popoverFrame();
        // The popover's frame is in window coordinates, while the helper returns a place on the X
        // screen. Taking off the origin brings both into the same system before they are compared.
        EXPECT_LT(shown.maxY(), centreOnScreen(*button).y - origin.y);
        turnFor(100);
        if (opener.shot)
            if (const auto shot = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*shot, opener.shot);
        presenter->dismissPopover(false);
    }
    click(*deckLook);
    ASSERT_TRUE(turnUntil([&] { return !screen().isShowingWaveformView(); }, std::chrono::milliseconds(3000)));
}

TEST_F(MainScreenWindowTest, TheSamplerButtonSlidesBothDecksOutAndAPadPlaysItsSample)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    const auto presenter = make<PanelPresenter>();
    presenter->install();
    DJModel& model = DJModel::sharedDJModel();
    const platform::Ref<SamplePlayer> first = model.sampler()->playerNumber(1);
    // A sample of the built-in pack, which the build synthesizes.
    first->setFilePath("Samples/1 Essentials/Horn.wav");
    // The colour is set through the player before the sampler is opened. The pad has to show it
    // later, which proves that it reads its player and not a value of its own.
    first->setColorIndex(3);
    ASSERT_TRUE(turnUntil([&] { return first->loadingSuccess(); }));

    const auto deck1 = screen().turntableViewController(1)->view();
    // The resting place is remembered, so that closing the sampler can be checked to return the
    // deck to exactly this position.
    const double restX = deck1->frame().x;
    const auto button = screen().viewWithTag(DJTLandscapeViewController::kSamplerButtonTag);
    client->pressButton(centreOnScreen(*button));
    turnFor(30);
    client->releaseButton(centreOnScreen(*button));
    ASSERT_TRUE(turnUntil([&] { return screen().isShowingSamplerOnSide(0) && screen().isShowingSamplerOnSide(1); }));
    EXPECT_TRUE(model.sampler()->isShowing());
    // Deck 1 has to be completely off the left side: its right edge lies less than a point inside
    // the window.
    EXPECT_LT(deck1->frame().maxX(), 1.0);
    const auto sampler = screen().samplerViewController();
    ASSERT_TRUE(sampler);
    // The pads stand centred under the decks.
    const auto pads = sampler->view()->viewWithTag(DJTSamplerViewController::kPadAreaTag);
    EXPECT_NEAR(pads->frame().midX(), sampler->view()->bounds().midX(), 0.5);

    const auto pad = sampler->view()->viewWithTag(DJTSamplerViewController::kFirstPadTag);
    client->pressButton(centreOnScreen(*pad));
    turnFor(30);
    client->releaseButton(centreOnScreen(*pad));
    ASSERT_TRUE(turnUntil([&] { return first->playing(); }));
    EXPECT_EQ(static_cast<DJTSampleButton&>(*pad).color(), 3);
    EXPECT_EQ(static_cast<DJTSampleButton&>(*pad).title(), first->name());
    turnFor(150);
    if (const auto shot = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*shot, "sampler-open.png");

    client->pressButton(centreOnScreen(*button));
    turnFor(30);
    client->releaseButton(centreOnScreen(*button));
    // The sampler's view leaves its parent when the closing slide is over, so its missing parent
    // is the sign that the decks are back. The model's flag and the deck's place are checked after
    // that.
    ASSERT_TRUE(turnUntil([&] { return !sampler->view()->superview(); }));
    EXPECT_FALSE(model.sampler()->isShowing());
    EXPECT_DOUBLE_EQ(deck1->frame().x, restX);
    // The sampler belongs to the shared model, so the first pad is emptied again for the tests
    // that follow.
    first->setFilePath("");
}

/// A click of the left button at the middle of `view`.
void MainScreenWindowTest::click(const platform::View& view)
{
    // The first wait holds the button down long enough for the press to be handled on its own, and
    // the second lets the release take effect before the caller looks at the result. A change that
    // needs longer, such as a slide, still has to be waited for.
    client->pressButton(centreOnScreen(view));
    turnFor(30);
    client->releaseButton(centreOnScreen(view));
    turnFor(30);
}

TEST_F(MainScreenWindowTest, ADJLoadsAPresetOntoThePadsAndChoosesAnotherSampleAndColourForOnePad)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    const auto presenter = make<PanelPresenter>();
    presenter->install();
    DJModel& model = DJModel::sharedDJModel();
    click(*screen().viewWithTag(DJTLandscapeViewController::kSamplerButtonTag));
    ASSERT_TRUE(turnUntil([&] { return screen().isShowingSamplerOnSide(0); }));
    const auto sampler = screen().samplerViewController();
    platform::View& pads = *sampler->view();

    // The presets open from their button and list the built-in pack first.
    click(*pads.viewWithTag(DJTSamplerViewController::kPresetsButtonTag));
    ASSERT_TRUE(turnUntil([&] { return presenter->popover && presenter->popover->isPopoverVisible(); }));
    const auto navigation = platform::dynamicRefCast<platform::NavigationController>(presenter->popover->contentViewController());
    ASSERT_TRUE(navigation);
    const auto presets = platform::dynamicRefCast<DJTSamplerPresetsViewController>(navigation->topViewController());
    ASSERT_TRUE(presets);
    // The table makes its cells when it is laid out, which is later than the popover becoming
    // visible. Until then the lookup gives null.
    ASSERT_TRUE(turnUntil([&] { return static_cast<bool>(presets->tableView()->cellForRowAtIndexPath({0, 0})); }));
    const auto firstPreset = presets->tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(firstPreset);
    EXPECT_EQ(firstPreset->textLabel()->text(), "Essentials");
    turnFor(100);
    if (const auto shot = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*shot, "sampler-presets.png");
    click(*firstPreset);
    const platform::Ref<SamplePlayer> first = model.sampler()->playerNumber(1);
    // Choosing a preset loads its samples while the loop turns, so both the load and the name are
    // waited for. The pad follows its player, which is why its title and colour get a wait of
    // their own.
    ASSERT_TRUE(turnUntil([&] { return first->loadingSuccess() && first->name() == "Kick"; }));
    auto& pad = static_cast<DJTSampleButton&>(*pads.viewWithTag(DJTSamplerViewController::kFirstPadTag));
    EXPECT_TRUE(turnUntil([&] { return pad.title() == "Kick" && pad.color() == 1; }));
    presenter->dismissPopover(false);

    // EDIT shows the pads' edit buttons; the first opens the pad's own samples.
    click(*pads.viewWithTag(DJTSamplerViewController::kEditButtonTag));
    const auto edit = pads.viewWithTag(DJTSamplerViewController::kFirstEditTag);
    // The edit buttons fade in. The click waits until the first is fully opaque, so that it goes
    // to the button and not to the pad beneath.
    ASSERT_TRUE(turnUntil([&] { return edit->alpha() == 1.0; }));
    click(*edit);
    ASSERT_TRUE(turnUntil([&] { return presenter->popover && presenter->popover->isPopoverVisible(); }));
    const auto library = platform::dynamicRefCast<DJTSampleLibraryViewController>(
        platform::dynamicRefCast<platform::NavigationController>(presenter->popover->contentViewController())->topViewController());
    ASSERT_TRUE(library);
    EXPECT_EQ(library->playerNumber(), 1);
    // The only pack is listed at once, the pad's sample with its mark.
    ASSERT_TRUE(library->collection());
    // Of the rows in view: the pad's sample carries the mark, another one is chosen.
    ASSERT_TRUE(turnUntil([&] { return !library->tableView()->indexPathsForVisibleRows().empty(); }));
    // Minus one stands for a row that was not found. The mark is part of the text, a check mark
    // and a space in front of the name, so "Horn" matches the sample just as long as it is not the
    // chosen one.
    std::int64_t marked = -1, horn = -1;
    for (const platform::IndexPath& path : library->tableView()->indexPathsForVisibleRows()) {
        const std::string text = library->tableView()->cellForRowAtIndexPath(path)->textLabel()->text();
        if (text == "\u2713 Kick") marked = path.row;
        if (text == "Horn") horn = path.row;
    }
    EXPECT_GE(marked, 0);
    ASSERT_GE(horn, 0);
    click(*library->tableView()->cellForRowAtIndexPath({0, horn}));
    ASSERT_TRUE(turnUntil([&] { return first->name() == "Horn"; }));
    // The cell is fetched anew at each look, because the table may replace it when the mark moves
    // from one row to another.
    EXPECT_TRUE(turnUntil([&] {
        const auto cell = library->tableView()->cellForRowAtIndexPath({0, horn});
        return cell && cell->textLabel()->text() == "\u2713 Horn";
    }));
    const auto colors = library->view()->viewWithTag(DJTSampleLibraryViewController::kColorsTag);
    // The colour is looked up inside the strip of colours and not in the whole panel, so the tag
    // just has to be unique among the colours. The new colour must reach both the player and the
    // pad on the screen.
    click(*colors->viewWithTag(6));
    ASSERT_TRUE(turnUntil([&] { return first->colorIndex() == 6 && pad.color() == 6; }));
    turnFor(100);
    if (const auto shot = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*shot, "sample-library.png");
    presenter->dismissPopover(false);
    screen().showSamplerAnimated(false, false);
    // The preset filled more than the first pad, and all of them belong to the shared model. Every
    // player is emptied, not just the one the test looked at.
    for (std::int32_t number = 1; number <= Sampler::kPlayerCount; ++number) model.sampler()->playerNumber(number)->setFilePath("");
}

TEST_F(MainScreenWindowTest, ADragFromTheSamplerButtonPushesOneDeckAsideAndATapClosesTheSampler)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    // Whether the sampler shows is kept in the shared model. It is cleared before the screen is
    // built, so that the screen starts with both decks in place.
    DJModel::sharedDJModel().sampler()->setIsShowing(false);
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    const auto presenter = make<PanelPresenter>();
    presenter->install();
    const auto button = screen().viewWithTag(DJTLandscapeViewController::kSamplerButtonTag);
    const auto deck2 = screen().turntableViewController(2)->view();
    const double restX = deck2->frame().x;
    // A drag to the right past a third of a deck, still moving when let go: deck 2 goes, deck 1 stays.
    const Point from = centreOnScreen(*button);
    client->pressButton(from);
    turnFor(40);
    // Eight moves of 30 points with short waits between them make a drag of 240 points. The
    // release comes at the last position right after the last move, so the pointer is still fast
    // when the button goes up.
    for (int step = 1; step <= 8; ++step) {
        client->movePointer({from.x + 30.0 * step, from.y});
        turnFor(10);
    }
    client->releaseButton({from.x + 240.0, from.y});
    ASSERT_TRUE(turnUntil([&] { return screen().isShowingSamplerOnSide(1); }));
    EXPECT_FALSE(screen().isShowingSamplerOnSide(0));
    EXPECT_TRUE(static_cast<platform::Control&>(*button).isSelected());
    // The window is 1280 points wide, so deck 2 is out once its left edge is within a point of the
    // right border.
    ASSERT_TRUE(turnUntil([&] { return deck2->frame().x >= 1279.0; }));
    const auto sampler = screen().samplerViewController();
    const auto pads = sampler->view()->viewWithTag(DJTSamplerViewController::kPadAreaTag);
    // The pads stand in deck 2's half.
    EXPECT_GE(pads->frame().x, sampler->view()->bounds().midX() - 1.0);
    turnFor(500);   // the slide settles on screen
    if (const auto shot = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*shot, "sampler-one-side.png");
    click(*button);
    // The tap on the same button closes the side that the drag had opened, and the sampler leaves
    // the screen when deck 2 is back. The place and the model's flag are checked after the slide
    // is over.
    ASSERT_TRUE(turnUntil([&] { return !sampler->view()->superview(); }));
    EXPECT_DOUBLE_EQ(deck2->frame().x, restX);
    EXPECT_FALSE(DJModel::sharedDJModel().sampler()->isShowing());
}

}  // namespace mainscreenwindowtests

namespace mainscreenwindowtests {

/// A controller plugged in over an in-process MIDI service: the source and destination of one
/// USB device with `usbID`, driven by the built-in generic mapping when `mapped`, in the
/// registry of devices until it is pulled out. Its device settings are kept in a folder of its own.
class FakeController {
public:
    /// With `mappingFile`, that mapping drives it instead of the built-in one.
    FakeController(std::uint32_t usbID, bool mapped, const std::string& mappingFile = {})
    {
        // The store is replaced before the device is made, so that the device finds its settings
        // in the temporary folder and does not touch those of the user running the tests.
        platform::MidiDevicePropertyStore::setSharedStore(
            make<platform::MidiDevicePropertyStore>(folder.pathOf("MIDI Devices.plist"), platform::Defaults::standard(), "com.corvandine.quib"));
        platform::MidiEndpointDescription in;
        in.displayName = "Fake Controller ";
        in.isSoftwarePort = false;
        in.deviceIdentity = "usb:fake";
        in.usbVendorProduct = usbID;
        backend->addEndpoint(in);
        // The destination is a copy of the source with just its direction changed. Name, identity
        // and USB number agree, so both ends describe the same piece of hardware.
        platform::MidiEndpointDescription out = in;
        out.direction = platform::MidiEndpointDirection::destination;
        backend->addEndpoint(out);
        manager = make<platform::MidiEndpointManager>(backend);
        // The manager has to be started before its lists are read. The device is made from the
        // first source and the first destination, which are the two endpoints added above.
        EXPECT_TRUE(manager->start().ok());
        device = make<QBMidiDevice>(manager->sources().front(), manager->destinations().front(), DJModel::sharedDJModel());
        if (mapped)
            device->setConfiguration(QBMidiConfiguration::withConfigFile(
                mappingFile.empty() ? QBMidiConfiguration::bundleConfigFiles().front() : mappingFile));
        // Registering comes last, when the device already has its mapping. The screens react to
        // the registration at once: the tests look for the new bar or the docked layout right
        // after the constructor, without turning the loop.
        QBMidiController::sharedMidiController().addMidiDevice(device);
    }
    ~FakeController() { pullOut(); }
    FakeController(const FakeController&) = delete;
    FakeController& operator=(const FakeController&) = delete;
    void pullOut()
    {
        // A second call does nothing. A test may pull the controller out itself, and the
        // destructor calls this again at the end of the scope.
        if (!device) return;
        // The device leaves the registry first, so that the screens let go of it while it is still
        // whole. Then it is destroyed, the manager is released, and the store in the temporary
        // folder stops being the shared one.
        QBMidiController::sharedMidiController().removeMidiDevice(*device);
        device->destroy();
        device = nullptr;
        manager = nullptr;
        platform::MidiDevicePropertyStore::setSharedStore(nullptr);
    }

    // Declared first and so destroyed last: the folder with the settings is still there while the
    // device, the manager and the service go.
    qbtest::TemporaryFolder folder;
    std::shared_ptr<platform::LoopbackMidiBackend> backend = std::make_shared<platform::LoopbackMidiBackend>();
    platform::Ref<platform::MidiEndpointManager> manager;
    platform::Ref<QBMidiDevice> device;
};

class ControllerWindowTest : public MainScreenWindowTest {
protected:
    void SetUp() override
    {
        MainScreenWindowTest::SetUp();
        // The bar controller exists before the screen and before any controller is plugged in, so
        // it is there to react when a device is registered.
        barController = make<DJTMidiBarController>();
    }
    void TearDown() override
    {
        // Released before the base fixture empties the decks and stops the engine, the reverse of
        // the order in which they were made.
        barController = nullptr;
        MainScreenWindowTest::TearDown();
    }
    void clickAt(Point point)
    {
        client->pressButton(point);
        turnFor(40);
        client->releaseButton(point);
        turnFor(40);
    }
    void shoot(const std::string& name)
    {
        turnFor(150);
        if (const auto shot = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*shot, name);
    }
    /// The panel at the top of the popover's navigation controller, as `Panel`.
    template <class Panel>
    static platform::Ref<Panel> shownPanel(const PanelPresenter& presenter)
    {
        // Each step may find nothing: no popover, a content that is not a navigation controller,
        // or another kind of panel on top. All of these give null, which the tests assert against.
        if (!presenter.popover) return nullptr;
        const auto navigation = platform::dynamicRefCast<platform::NavigationController>(presenter.popover->contentViewController());
        return navigation ? platform::dynamicRefCast<Panel>(navigation->topViewController()) : nullptr;
    }
    platform::Ref<DJTMidiBarController> barController;
};

TEST_F(MainScreenWindowTest, APullFromTheScreenEdgeBringsAPushedOutDeckBackWithItsShadow)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    DJModel::sharedDJModel().sampler()->setIsShowing(false);
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    const auto presenter = make<PanelPresenter>();
    presenter->install();
    const auto deck1 = screen().turntableViewController(1)->view();
    const auto deck2 = screen().turntableViewController(2)->view();
    const double rest1 = deck1->frame().x, rest2 = deck2->frame().x;
    // Starts at a height of 500 in the window and moves sideways in equal steps; a negative step
    // goes left. With `release` false the button stays down, so that the state in mid-drag can be
    // checked, and the caller has to let go itself.
    const auto pull = [&](double fromX, double step, int steps, bool release) {
        const Point from{origin.x + fromX, origin.y + 500.0};
        client->pressButton(from);
        turnFor(40);
        for (int i = 1; i <= steps; ++i) {
            client->movePointer({from.x + step * i, from.y});
            turnFor(15);
        }
        if (release) client->releaseButton({from.x + step * steps, from.y});
    };

    // On a closed side an edge pull does not begin.
    pull(1279.0, -30.0, 6, true);
    EXPECT_FALSE(screen().isPanningSamplerOnSide(1));
    EXPECT_DOUBLE_EQ(deck2->frame().x, rest2);

    // Both sides open; deck 2 pulled back in from the right edge leaves the pads in deck 1's half.
    click(*screen().viewWithTag(DJTLandscapeViewController::kSamplerButtonTag));
    ASSERT_TRUE(turnUntil([&] { return screen().isShowingSamplerOnSide(0) && screen().isShowingSamplerOnSide(1); }));
    turnFor(200);
    pull(1279.0, -40.0, 10, true);
    // Both conditions are needed: the side must count as closed and the pull must have ended. The
    // deck may still be sliding after that, so its place is waited for separately.
    ASSERT_TRUE(turnUntil([&] { return !screen().isShowingSamplerOnSide(1) && !screen().isPanningSamplerOnSide(1); }));
    EXPECT_TRUE(screen().isShowingSamplerOnSide(0));
    ASSERT_TRUE(turnUntil([&] { return std::abs(deck2->frame().x - rest2) < 0.5; }));
    const auto sampler = screen().samplerViewController();
    const auto pads = sampler->view()->viewWithTag(DJTSamplerViewController::kPadAreaTag);
    EXPECT_LE(pads->frame().maxX(), sampler->view()->bounds().midX() + 1.0);
    turnFor(300);
    if (const auto shot = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*shot, "sampler-edge-pull-deck2-back.png");

    // Deck 1 pulled in from the left edge: while it moves it casts its shadow over the pads.
    pull(1.0, 40.0, 6, false);
    ASSERT_TRUE(screen().isPanningSamplerOnSide(0));
    EXPECT_GT(deck1->frame().x, rest1 - deck1->frame().width);
    // The shadow belongs to the moving deck alone. Deck 2, which is back at rest, has none, and
    // deck 1 loses its own once it has arrived.
    EXPECT_FLOAT_EQ(deck1->layer()->shadowOpacity(), 0.5f);
    EXPECT_TRUE(deck1->layer()->shouldRasterize());
    EXPECT_FLOAT_EQ(deck2->layer()->shadowOpacity(), 0.0f);
    if (const auto shot = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*shot, "sampler-edge-pull-deck1-shadow.png");
    // A last move to 300 and the release shortly after it finish the pull. With both decks back in
    // place the sampler has nothing left to show and is taken off the screen.
    client->movePointer({origin.x + 300.0, origin.y + 500.0});
    turnFor(15);
    client->releaseButton({origin.x + 300.0, origin.y + 500.0});
    ASSERT_TRUE(turnUntil([&] { return !sampler->view()->superview(); }));
    EXPECT_DOUBLE_EQ(deck1->frame().x, rest1);
    EXPECT_FLOAT_EQ(deck1->layer()->shadowOpacity(), 0.0f);
    EXPECT_FALSE(deck1->layer()->shouldRasterize());
    EXPECT_FALSE(DJModel::sharedDJModel().sampler()->isShowing());
    EXPECT_FALSE(screen().isShowingSampler());
}

TEST_F(ControllerWindowTest, AControllerWithABarOfItsOwnGetsItUnderTheDecksAndItsButtonsOpenTheirPanels)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    const auto presenter = make<PanelPresenter>();
    presenter->install();
    DJModel& model = DJModel::sharedDJModel();
    // The curve is set to a known value before the controller comes. The settings panel changes it
    // to another one below, and pulling the controller out has to bring this one back.
    model.mixer()->setMasterCrossfadeStyle(0);
    const auto decks = screen().viewWithTag(DJTLandscapeViewController::kTurntableContainerTag);
    const double decksBottom = decks->frame().maxY();

    // A three-slot controller with its built-in mapping.
    FakeController controller(0x26AD8EB6, true);
    // The bar is there as soon as the controller is registered. The cast checks that this device
    // gets the bar made for it and not a general one.
    const auto bar = platform::dynamicRefCast<DJTMidiBar3FXViewController>(screen().bottomBarViewController());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->device(), controller.device);
    EXPECT_TRUE(screen().viewWithTag(DJTLandscapeViewController::kBottomBarPlaceholderTag)->isHidden());
    const Rect barFrame = bar->view()->frame();
    EXPECT_DOUBLE_EQ(barFrame.maxY(), screen().view()->bounds().height);
    EXPECT_DOUBLE_EQ(barFrame.height, DJTLandscapeViewController::kBottomBarHeight);
    // The decks make room for it.
    EXPECT_LE(decks->frame().maxY(), barFrame.y);
    shoot("midibar-3fx.png");

    // Reset on deck 2 flattens deck 2's bands and filter, not deck 1's.
    for (const int number : {1, 2})
        for (const char* key : {"lowEQ", "midEQ", "highEQ", "filter"}) model.turntableNumber(number)->effect(key)->setCurrentValue(0.2f);
    clickAt(centreOnScreen(*bar->view()->viewWithTag(2)));
    for (const char* key : {"lowEQ", "midEQ", "highEQ", "filter"}) {
        EXPECT_TRUE(model.turntable2()->effect(key)->isReset()) << key;
        // Deck 1's bands were set to the same 0.2 and must still have it, so a reset that ignores
        // the deck would show here. They are put back right after the check.
        EXPECT_FLOAT_EQ(model.turntable1()->effect(key)->currentValue(), 0.2f) << key;
        model.turntable1()->effect(key)->reset();
    }

    // Deck 2's third effects button opens that slot's chooser with its parameters.
    clickAt(centreOnScreen(*bar->view()->viewWithTag(DJTMidiBarViewController::effectsButtonTag(2, 3))));
    ASSERT_TRUE(turnUntil([&] { return presenter->popover && presenter->popover->isPopoverVisible(); }));
    const auto effects = shownPanel<DJTEffectsPanelController>(*presenter);
    ASSERT_TRUE(effects);
    // The very same effect object is expected, not just an equal type, so the panel is tied to the
    // third slot of deck 2 and to no other.
    EXPECT_EQ(effects->fx(), model.turntable2()->fxNumber(3));
    EXPECT_TRUE(effects->showParameters());
    shoot("midibar-effects-deck2-slot3.png");
    presenter->dismissPopover(false);

    // Deck 1's loop button: the lengths of deck 1.
    clickAt(centreOnScreen(*bar->view()->viewWithTag(DJTMidiBarViewController::loopButtonTag(1))));
    ASSERT_TRUE(turnUntil([&] { return presenter->popover && presenter->popover->isPopoverVisible(); }));
    const auto loops = shownPanel<DJTLoopDurationPanelController>(*presenter);
    ASSERT_TRUE(loops);
    EXPECT_EQ(loops->turntable(), model.turntable1());
    shoot("midibar-loop-deck1.png");
    presenter->dismissPopover(false);

    // The controller settings: a curve chosen moves the check mark.
    clickAt(centreOnScreen(*bar->view()->viewWithTag(DJTMidiBarViewController::kSettingsTag)));
    ASSERT_TRUE(turnUntil([&] { return presenter->popover && presenter->popover->isPopoverVisible(); }));
    const auto settings = shownPanel<DJTMidiBarSettingsPanelController>(*presenter);
    ASSERT_TRUE(settings);
    const auto table = settings->tableView();
    ASSERT_TRUE(turnUntil([&] { return table->cellForRowAtIndexPath({1, 1}) != nullptr; }));
    clickAt(centreOnScreen(*table->cellForRowAtIndexPath({1, 1})));
    // The number of the curve is not the number of its row: the second row of this section stands
    // for style 3.
    EXPECT_EQ(model.mixer()->masterCrossfadeStyle(), 3);
    ASSERT_TRUE(turnUntil([&] {
        const auto cell = table->cellForRowAtIndexPath({1, 1});
        return cell && cell->accessoryType() == platform::CellAccessory::checkmark;
    }));
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 2})->accessoryType(), platform::CellAccessory::none);
    shoot("midibar-controller-settings.png");
    presenter->dismissPopover(false);

    // Pulled out: the normal bottom bar and the curve from before the controller came.
    controller.pullOut();
    EXPECT_FALSE(screen().bottomBarViewController());
    EXPECT_FALSE(bar->view()->superview());
    // The value is the 0 from before the controller was plugged in and not the 3 chosen in its
    // panel, so the choice lasted only as long as the controller was there.
    EXPECT_EQ(model.mixer()->masterCrossfadeStyle(), 0);
    EXPECT_DOUBLE_EQ(decks->frame().maxY(), decksBottom);
    model.mixer()->setMasterCrossfadeStyle(1);
}

TEST_F(ControllerWindowTest, TheDockingControllerSwapsTheWindowToTheDockedLayoutAndBackWhileTheMusicPlays)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    const auto presenter = make<PanelPresenter>();
    presenter->install();
    Turntable& deck1 = *DJModel::sharedDJModel().turntable1();
    deck1.setIsPlaying(true);
    ASSERT_TRUE(turnUntil([&] { return deck1.isPlaying(); }));
    const auto landscape = root->landscapeViewController();

    // Making the device is what starts the swap. The mode has already changed on the next line,
    // while the fade between the layouts is still running, so the test can look at the transition
    // in progress.
    FakeController dock(QBTMainViewController::kDockingControllerUSBID, true);
    ASSERT_TRUE(root->portraitMidiMode());
    EXPECT_TRUE(root->isAnimatingViewTransition());
    const auto transition = root->portraitMidiTransitionViewController();
    ASSERT_TRUE(transition);
    // The docked layout's root stands in the window in place of the main root, and fades in.
    EXPECT_EQ(window->subviews().front(), transition->view());
    EXPECT_FALSE(root->view()->superview());
    const auto docked = root->portraitMidiViewController();
    EXPECT_TRUE(docked->view()->layer()->hasAnimations());
    ASSERT_TRUE(turnUntil([&] { return !root->isAnimatingViewTransition(); }, std::chrono::milliseconds(3000)));
    EXPECT_DOUBLE_EQ(docked->view()->alpha(), 1.0);
    EXPECT_FALSE(landscape->view()->superview());
    // A second request for the mode it is in changes nothing.
    root->setPortraitMidiMode(true);
    EXPECT_FALSE(root->isAnimatingViewTransition());
    turnFor(300);
    // Both decks side by side, deck 1 playing on.
    const Rect deck1Frame = screenRectOf(*docked->turntableView(1), origin);
    EXPECT_GT(deck1Frame.width, 100.0);
    // The window's middle is at 640. Deck 1 has to end there and deck 2 to begin there, each with
    // a point of slack for rounding.
    EXPECT_LT(deck1Frame.maxX(), origin.x + 641.0);
    EXPECT_GT(screenRectOf(*docked->turntableView(2), origin).x, origin.x + 639.0);
    ASSERT_TRUE(docked->effectsViewController()->toolsSheet(1));
    ASSERT_TRUE(docked->effectsViewController()->toolsSheet(2));
    EXPECT_TRUE(deck1.isPlaying());
    shoot("docked-layout.png");

    // The sampler comes out from behind the effects area.
    clickAt(centreOnScreen(*docked->viewWithTag(DJTPortraitMidiViewController::kSamplerButtonTag)));
    ASSERT_TRUE(docked->isShowingSampler());
    ASSERT_TRUE(turnUntil(
        [&] {
            // The effects area has slid completely out of its container when its top is at the
            // container's lower edge. The check for running animations comes on top, since a
            // view's frame may already be the final one while its layer is still moving.
            const auto effects = docked->effectsViewController()->view();
            return effects->frame().y >= docked->bottomContainerView()->bounds().height && !effects->layer()->hasAnimations();
        },
        std::chrono::milliseconds(2000)));
    EXPECT_TRUE(DJModel::sharedDJModel().sampler()->isShowing());
    shoot("docked-layout-sampler.png");
    clickAt(centreOnScreen(*docked->viewWithTag(DJTPortraitMidiViewController::kSamplerButtonTag)));
    ASSERT_TRUE(turnUntil([&] { return !docked->isShowingSampler(); }, std::chrono::milliseconds(2000)));

    // Pulled out: the main root and the landscape screen again, the music still playing.
    dock.pullOut();
    EXPECT_TRUE(root->isAnimatingViewTransition());
    ASSERT_TRUE(turnUntil([&] { return !root->isAnimatingViewTransition(); }, std::chrono::milliseconds(3000)));
    EXPECT_FALSE(root->portraitMidiMode());
    EXPECT_FALSE(root->portraitMidiTransitionViewController());
    EXPECT_EQ(window->subviews().front(), root->view());
    EXPECT_DOUBLE_EQ(root->view()->alpha(), 1.0);
    // The swap has to be undone as a whole: the main root is in the window again, the landscape
    // view is under its content view and the docked view has no parent. The music is checked last,
    // as it must not notice any of this.
    EXPECT_EQ(landscape->view()->superview(), root->contentView());
    EXPECT_FALSE(docked->view()->superview());
    EXPECT_TRUE(deck1.isPlaying());
    shoot("docked-back-to-landscape.png");
    deck1.setIsPlaying(false);
}

/// The built-in generic mapping with a logo, written to `path`.
void writeMappingWithLogo(const std::string& path, const std::string& logo)
{
    // The mapping is read, given one more key and written as XML, so apart from the logo it
    // behaves like the built-in one. The assertions end just this function, which is why the
    // caller wraps the call.
    const auto builtIn = platform::PropertyList::readFile(QBMidiConfiguration::bundleConfigFiles().front());
    ASSERT_TRUE(builtIn.ok() && builtIn.value().isDictionary());
    platform::ValueDictionary mapping = builtIn.value().asDictionary();
    mapping["logoImage"] = platform::Value(logo);
    ASSERT_TRUE(platform::PropertyList::writeFile(platform::Value(std::move(mapping)), path, platform::PropertyList::Format::xml).ok());
}

/// With a mapping of the built-in one's controls that names a logo, in a folder of its own.
class LogoWindowTest : public ControllerWindowTest {
protected:
    void SetUp() override
    {
        ControllerWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(writeMappingWithLogo(mappingFile, "now-playing"));
    }
    // Declared before `mappingFile`, whose initial value is a path in this folder. Members are
    // initialized in the order of their declaration, so the two must not change places.
    qbtest::TemporaryFolder mappings;
    const std::string mappingFile = mappings.pathOf("Logo Controller.quibMidiMapping");
};

TEST_F(LogoWindowTest, AControllerWhoseMappingHasALogoShowsItZoomingInOverTheDimmedScreenAndFadingAway)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    // In this test `host` is the root's layer and hides the window host of the fixture. The number
    // of layers before the controller comes is also the index at which the backdrop will appear.
    const auto host = root->view()->layer();
    const std::size_t layersBefore = host->sublayers().size();

    FakeController controller(0x12340001, true, mappingFile);
    // On a later turn, the backdrop and the logo on top of the whole screen.
    ASSERT_TRUE(turnUntil([&] { return host->sublayers().size() == layersBefore + 2; }, std::chrono::seconds(60)));
    const auto backdrop = host->sublayers()[layersBefore];
    const auto logo = host->sublayers().back();
    ASSERT_TRUE(logo->contents());
    const platform::Size size = logo->contents()->size();
    EXPECT_EQ(backdrop->frame(), root->view()->bounds());
    // It grows from the left edge of the wide window towards the middle.
    EXPECT_TRUE(logo->hasAnimations());
    // The presentation gives the values as the animation shows them at this moment, while the
    // layer's own properties need not. An opacity of 0.3 means that the logo is on its way but not
    // yet complete.
    ASSERT_TRUE(turnUntil([&] { return logo->presentation(platform::RunLoop::main().now()).opacity >= 0.3; }, std::chrono::seconds(60)));
    const platform::LayerPresentation growing = logo->presentation(platform::RunLoop::main().now());
    // On a slow machine the logo may have reached its full size before this look. The position on
    // the way is then not checked, so that the test does not fail because of timing.
    if (growing.bounds.width < size.width) {
        EXPECT_LT(growing.position.x, root->view()->bounds().midX());
        if (const auto shot = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*shot, "logo-zooming-in.png");
    }
    // Then it stands at full size in the middle over the darkened screen.
    ASSERT_TRUE(turnUntil([&] { return !logo->hasAnimations() && !backdrop->hasAnimations(); }, std::chrono::seconds(60)));
    // The logo is centred on 640, 400 at the size of its image. An image of 300 by 200 would stand
    // at 490, 300.
    EXPECT_EQ(logo->frame(), (Rect{640 - size.width / 2, 400 - size.height / 2, size.width, size.height}));
    EXPECT_FLOAT_EQ(logo->opacity(), 1.0f);
    EXPECT_FLOAT_EQ(backdrop->opacity(), 1.0f);
    if (const auto shot = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*shot, "logo-shown.png");
    // And both go after fading out.
    ASSERT_TRUE(turnUntil([&] { return !logo->superlayer() && !backdrop->superlayer(); }, std::chrono::seconds(60)));
    EXPECT_FLOAT_EQ(logo->opacity(), 0.0f);
    EXPECT_EQ(host->sublayers().size(), layersBefore);
    turnFor(100);
    if (const auto shot = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*shot, "logo-gone.png");
}

TEST_F(LogoWindowTest, TheDockingControllersLogoComesDownFromTheTopOverTheDockedLayout)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());

    FakeController dock(QBTMainViewController::kDockingControllerUSBID, true, mappingFile);
    ASSERT_TRUE(root->portraitMidiMode());
    const auto host = root->portraitMidiTransitionViewController()->view()->layer();
    // Over the docked layout's root, which the window shows now; the docked layout keeps to the
    // upside-down portrait orientation, so the logo comes from the top edge, its sides swapped
    // into a box it is fitted in.
    ASSERT_TRUE(turnUntil([&] { return !host->sublayers().empty() && host->sublayers().back()->contents(); }, std::chrono::seconds(60)));
    const auto logo = host->sublayers().back();
    const platform::Size size = logo->contents()->size();
    EXPECT_EQ(logo->contentsGravity(), platform::ContentMode::scaleAspectFit);
    EXPECT_LT(logo->presentation(platform::RunLoop::main().now()).position.y, 400.0);
    ASSERT_TRUE(turnUntil([&] { return !root->isAnimatingViewTransition() && !logo->hasAnimations(); }, std::chrono::seconds(60)));
    // Width and height change places in the frame. An image 300 wide and 200 high gets a box 200
    // wide and 300 high, with its corner at 540, 250, and is fitted into it without being
    // distorted.
    EXPECT_EQ(logo->frame(), (Rect{640 - size.height / 2, 400 - size.width / 2, size.height, size.width}));
    if (const auto shot = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*shot, "logo-over-docked-layout.png");
    ASSERT_TRUE(turnUntil([&] { return !logo->superlayer(); }, std::chrono::seconds(60)));
}

}  // namespace mainscreenwindowtests

namespace mainscreenwindowtests {

/// On a screen tall enough for a window turned upright.
class PortraitWindowTest : public MainScreenWindowTest {
public:
    // Both the wide window of 1280 by 800 and the upright one of 800 by 1280 fit on a square
    // screen of 1400, so turning the window does not push it over an edge.
    static void SetUpTestSuite() { startServer(1400, 1400); }
    static void TearDownTestSuite() { stopServer(); }

protected:
    /// Resizes the window and waits for the layouts to have swapped and faded.
    bool resizeTo(platform::Size size, bool portrait)
    {
        host->resize(size);
        // The wait covers both the choice of the layout and the end of the fade. If it runs out,
        // the method returns false at once; otherwise it waits 200 milliseconds more for the
        // screen to settle and returns true.
        return turnUntil([&] { return root->isShowingPortraitView() == portrait && !root->isAnimatingViewTransition(); }) &&
               (turnFor(200), true);
    }
    void click(const platform::View& view)
    {
        client->pressButton(centreOnScreen(view));
        turnFor(30);
        client->releaseButton(centreOnScreen(view));
        turnFor(30);
    }
    /// Once a docking controller came: the docked layout in the upright window, its swap done.
    void waitForDockedLayoutUpright(platform::Ref<DJTPortraitMidiViewController>& docked)
    {
        // The layout is handed back through the parameter because ASSERT needs a function without
        // a result. The caller wraps the call, so that it does not go on with an empty reference.
        ASSERT_TRUE(root->portraitMidiMode());
        ASSERT_TRUE(turnUntil([&] { return !root->isAnimatingViewTransition(); }, std::chrono::milliseconds(3000)));
        docked = root->portraitMidiViewController();
        ASSERT_TRUE(turnUntil([&] { return docked->view()->frame().size() == platform::Size{800, 1280}; }));
    }
};

TEST_F(PortraitWindowTest, TheDockedLayoutFillsAnUprightWindowAndADockDuringARotationWaitsForTheNextChange)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    ASSERT_TRUE(resizeTo({800, 1280}, true));

    // Docked while the window turns wide: the swap animating, the request is dropped.
    host->resize({1280, 800});
    // The window must be seen turning before the controller is plugged in, as the test is about a
    // request that arrives during the swap. Once the fade is over, the landscape layout stands and
    // the docked one has not come.
    ASSERT_TRUE(turnUntil([&] { return root->isAnimatingViewTransition(); }));
    FakeController dock(QBTMainViewController::kDockingControllerUSBID, true);
    EXPECT_FALSE(root->portraitMidiMode());
    ASSERT_TRUE(turnUntil([&] { return !root->isAnimatingViewTransition(); }));
    EXPECT_FALSE(root->isShowingPortraitView());
    // The next change of the devices brings the docked layout.
    platform::NotificationCenter::defaultCenter().post(QBMidiDevice::kConfigurationChangedNotification, dock.device.get());
    EXPECT_TRUE(root->portraitMidiMode());
    ASSERT_TRUE(turnUntil([&] { return !root->isAnimatingViewTransition(); }, std::chrono::milliseconds(3000)));

    // Upright, the docked layout fills the window: both decks side by side over the effects area.
    host->resize({800, 1280});
    const auto docked = root->portraitMidiViewController();
    // The docked layout answers to neither the portrait nor the landscape state, so `resizeTo`
    // does not fit here. The size of its view tells when it has followed the window.
    ASSERT_TRUE(turnUntil([&] { return docked->view()->frame().size() == platform::Size{800, 1280}; }));
    turnFor(300);
    const Rect deck1 = screenRectOf(*docked->turntableView(1), origin), deck2 = screenRectOf(*docked->turntableView(2), origin);
    EXPECT_LE(deck1.maxX(), deck2.x);
    EXPECT_GT(deck1.width, 200.0);
    EXPECT_LE(deck1.maxY(), screenRectOf(*docked->bottomContainerView(), origin).y);
    if (const auto shot = client->grab({origin.x, origin.y, 800, 1280})) qbtest::keepForInspection(*shot, "docked-layout-upright.png");

    // Undocked upright: the portrait layout, which suits the window now.
    dock.pullOut();
    ASSERT_TRUE(turnUntil([&] { return !root->isAnimatingViewTransition(); }, std::chrono::milliseconds(3000)));
    EXPECT_FALSE(root->portraitMidiMode());
    EXPECT_TRUE(root->isShowingPortraitView());
    EXPECT_EQ(root->portraitViewController()->view()->superview(), root->contentView());
    EXPECT_FALSE(root->landscapeViewController()->view()->superview());
}

TEST_F(PortraitWindowTest, TheDockedLayoutSwitchesItsLookShowsPickupsAndKeyLockAndLetsAHiddenSamplerGoWhenMemoryIsShort)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    // The look is remembered in the application's state, and an earlier test may have left the
    // waveforms there. It is set before the screens are built, so that the record players come up
    // first.
    DJTApplicationStateController::applicationUserInfo()->setObjectForKey(platform::Value(false), "DJTShowingWaveformView");
    const auto presenter = make<PanelPresenter>();
    presenter->install();
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    ASSERT_TRUE(resizeTo({800, 1280}, true));
    FakeController dock(QBTMainViewController::kDockingControllerUSBID, true);
    platform::Ref<DJTPortraitMidiViewController> docked;
    ASSERT_NO_FATAL_FAILURE(waitForDockedLayoutUpright(docked));
    DJModel& model = DJModel::sharedDJModel();
    Turntable& deck1 = *model.turntable1();
    using Screen = DJTPortraitMidiViewController;
    EXPECT_TRUE(docked->isShowingTurntables());
    EXPECT_FALSE(docked->isShowingWaveformView());
    // The record players' strips stand 60 points in from the sides, 280 wide, in the layout's
    // 768 points (which the root scales to the window's 800 pixels).
    const double width = docked->view()->bounds().width, scale = width / 768.0, pixels = 800.0 / width;
    EXPECT_DOUBLE_EQ(width, 768.0);
    EXPECT_NEAR(docked->waveForm(1)->frame().x, 60 * scale, 0.5);
    EXPECT_NEAR(docked->waveForm(2)->frame().maxX(), width - 60 * scale, 0.5);

    // The pick-up indicators show where deck 1's tempo and channel fader stand.
    const auto tempoPickup = platform::dynamicRefCast<platform::Slider>(docked->viewWithTag(Screen::kTempoPickupTag));
    const auto volumePickup = platform::dynamicRefCast<platform::Slider>(docked->viewWithTag(Screen::kVolumePickupTag));
    ASSERT_TRUE(tempoPickup && volumePickup);
    EXPECT_NEAR(screenRectOf(*tempoPickup, origin).width, Screen::kPickupSize.width * pixels, 0.5);
    EXPECT_NEAR(screenRectOf(*tempoPickup, origin).height, Screen::kPickupSize.height * pixels, 0.5);
    const float savedVolume = model.mixer()->volumeEffectForChannel(1)->currentValue();
    // The value is set through the control model, as a controller's fader would do it, and the
    // indicator has to follow. The effect's own value was saved above and goes back at the end.
    DJTControlModelValue::setFraction("mixer.lineVolume1", 0.25);
    ASSERT_TRUE(turnUntil([&] { return std::abs(volumePickup->value() - 0.25f) < 0.02f; }));
    // The tempo's fader has a dead zone round the middle: its indicator shows which side it stands.
    DJTControlModelValue::setFraction("turntable1.speed", 0.75);
    ASSERT_TRUE(turnUntil([&] { return tempoPickup->value() > 0.6f; })) << tempoPickup->value();
    DJTControlModelValue::setFraction("turntable1.speed", 0.25);
    ASSERT_TRUE(turnUntil([&] { return tempoPickup->value() < 0.4f; })) << tempoPickup->value();
    EXPECT_FALSE(tempoPickup->isUserInteractionEnabled()) << "an indicator only shows";

    // Deck 1's key lock, clicked, locks the key and lights.
    const bool keyLocked = deck1.preservesPitch();
    const auto keyLock = platform::dynamicRefCast<platform::Button>(docked->viewWithTag(Screen::kKeyLockButtonTag));
    ASSERT_TRUE(keyLock);
    EXPECT_EQ(keyLock->superview(), docked->viewWithTag(Screen::kKeyLockAreaTag));
    click(*keyLock);
    // The lock is compared with its state before the click, so the check works whether it began on
    // or off. The button must also agree with the deck, which shows that it lights from the deck's
    // value.
    ASSERT_TRUE(turnUntil([&] { return deck1.preservesPitch() != keyLocked && keyLock->isSelected() == deck1.preservesPitch(); }));
    turnFor(300);
    if (const auto shot = client->grab({origin.x, origin.y, 800, 1280})) qbtest::keepForInspection(*shot, "docked-upright-turntables.png");

    // The look button: both looks stand while the record players slide away, then the
    // waveform look alone, with the strips 20 points in and 320 wide.
    click(*docked->viewWithTag(Screen::kLookButtonTag));
    EXPECT_TRUE(docked->isShowingWaveformView());
    // This is checked right after the click, while the switch is still running. Waiting first
    // would let the record players leave, and the overlap could no longer be seen.
    EXPECT_TRUE(docked->isShowingTurntables() && docked->isShowingWaveformLook()) << "both looks while the switch animates";
    ASSERT_TRUE(turnUntil([&] { return !docked->isShowingTurntables(); }, std::chrono::milliseconds(2000)));
    ASSERT_TRUE(docked->waveformViewController(1) && docked->waveformViewController(2));
    EXPECT_FALSE(docked->turntableViewController(1)->view()->superview());
    const Rect look1 = screenRectOf(*docked->waveformViewController(1)->view(), origin);
    const Rect look2 = screenRectOf(*docked->waveformViewController(2)->view(), origin);
    EXPECT_LE(look1.maxX(), origin.x + 400.5);
    EXPECT_GE(look2.x, origin.x + 399.5);
    EXPECT_LE(look1.maxY(), screenRectOf(*docked->bottomContainerView(), origin).y + 0.5);
    EXPECT_GT(look1.width, 200.0);
    EXPECT_DOUBLE_EQ(docked->viewWithTag(Screen::kTurntableLookControlsTag)->alpha(), 0.0);
    EXPECT_NEAR(docked->waveForm(1)->frame().x, 20 * scale, 0.5);
    EXPECT_NEAR(docked->waveForm(1)->frame().width, 320 * scale, 0.5);
    EXPECT_TRUE(docked->waveForm(1)->detailDisabled());
    EXPECT_TRUE(DJTApplicationStateController::applicationUserInfo()->objectForKey("DJTShowingWaveformView").toBool());
    turnFor(300);
    if (const auto shot = client->grab({origin.x, origin.y, 800, 1280})) qbtest::keepForInspection(*shot, "docked-upright-waveform.png");

    // And back to the record players.
    click(*docked->viewWithTag(Screen::kLookButtonTag));
    ASSERT_TRUE(turnUntil([&] { return !docked->isShowingWaveformLook(); }, std::chrono::milliseconds(2000)));
    EXPECT_TRUE(docked->isShowingTurntables());
    EXPECT_TRUE(docked->turntableView(1)->window());
    EXPECT_DOUBLE_EQ(docked->viewWithTag(Screen::kTurntableLookControlsTag)->alpha(), 1.0);
    EXPECT_NEAR(docked->waveForm(1)->frame().x, 60 * scale, 0.5);
    EXPECT_FALSE(docked->waveForm(1)->detailDisabled());

    // Short of memory: a shown sampler stays, a hidden one goes and comes back when asked for.
    click(*docked->viewWithTag(Screen::kSamplerButtonTag));
    ASSERT_TRUE(docked->isShowingSampler());
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationDidReceiveMemoryWarningNotification);
    EXPECT_TRUE(docked->samplerViewController());
    click(*docked->viewWithTag(Screen::kSamplerButtonTag));
    ASSERT_TRUE(turnUntil([&] { return !docked->isShowingSampler(); }, std::chrono::milliseconds(2000)));
    // The sampler counts as closed before it has finished sliding away. The pause lets it settle,
    // so that the warning below finds it truly hidden.
    turnFor(500);
    ASSERT_TRUE(docked->samplerViewController());
    // The reference is weak so that the test itself does not keep the panel alive. With an
    // ordinary reference the check that it has been destroyed could not succeed.
    const platform::Weak<DJTSamplerViewController> released(docked->samplerViewController());
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationDidReceiveMemoryWarningNotification);
    EXPECT_FALSE(docked->samplerViewController());
    EXPECT_FALSE(released.lock()) << "nothing else holds the released panel";
    // The button works again after the release, because the sampler is made anew when it is asked
    // for. It is closed afterwards, so that the layout ends as it began.
    click(*docked->viewWithTag(Screen::kSamplerButtonTag));
    EXPECT_TRUE(docked->isShowingSampler());
    click(*docked->viewWithTag(Screen::kSamplerButtonTag));
    ASSERT_TRUE(turnUntil([&] { return !docked->isShowingSampler(); }, std::chrono::milliseconds(2000)));

    if (deck1.preservesPitch() != keyLocked) click(*keyLock);
    model.mixer()->volumeEffectForChannel(1)->setCurrentValue(savedVolume);
    DJTControlModelValue::setFraction("turntable1.speed", 0.5);
}

// Each deck's key place in the docked layout: the key display while keys are detected, the
// deck's tempo change while key detection is off, switched as the setting changes.
TEST_F(PortraitWindowTest, TheDockedLayoutShowsEachDecksKeyOrWithoutKeyDetectionItsTempoChange)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    platform::Defaults& defaults = platform::Defaults::standard();
    const platform::Value detecting = defaults.objectForKey("DJKeyDetectorEnabled");
    defaults.setBoolForKey(true, "DJKeyDetectorEnabled");
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    ASSERT_TRUE(resizeTo({800, 1280}, true));
    FakeController dock(QBTMainViewController::kDockingControllerUSBID, true);
    platform::Ref<DJTPortraitMidiViewController> docked;
    ASSERT_NO_FATAL_FAILURE(waitForDockedLayoutUpright(docked));
    // Docked, the window's turns leave the layout alone.
    EXPECT_FALSE(root->shouldAutorotate());
    EXPECT_FALSE(root->shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation::landscapeLeft));
    using Screen = DJTPortraitMidiViewController;
    // A view of deck 2 has the tag of its counterpart on deck 1 plus 100. One constant for each
    // kind of view is enough for both decks.
    const auto tag = [](std::int64_t deck1Tag, std::int32_t deck) { return deck1Tag + (deck == 2 ? 100 : 0); };
    // A view counts as shown when it exists, is not hidden itself and is in a window. The last
    // part matters for views that are kept but taken out of the layout.
    const auto shows = [&](std::int64_t deck1Tag, std::int32_t deck) {
        const auto view = docked->viewWithTag(tag(deck1Tag, deck));
        return view && !view->isHidden() && view->window();
    };
    for (const std::int32_t deck : {1, 2}) {
        ASSERT_TRUE(turnUntil([&] { return shows(Screen::kKeyDetectionOnTag, deck) && !shows(Screen::kKeyDetectionOffTag, deck); })) << deck;
        EXPECT_EQ(docked->viewWithTag(tag(Screen::kKeyDisplayTag, deck))->superview(), docked->viewWithTag(tag(Screen::kKeyDetectionOnTag, deck)));
    }
    turnFor(300);
    if (const auto shot = client->grab({origin.x, origin.y, 800, 1280})) qbtest::keepForInspection(*shot, "docked-upright-key-detection-on.png");

    // Keys off, deck 2 sped up by 4 %: each place reads its deck's tempo change.
    const float savedSpeed = DJModel::sharedDJModel().turntable2()->masterSpeed();
    // A speed of 1.04 is four percent above normal, so the label reads "+4.0%". It is set before
    // key detection is switched off, so the label has to show the current value when it appears
    // and not wait for the next change.
    DJModel::sharedDJModel().turntable2()->setMasterSpeedAdjustingBoundsIfNeeded(1.04f);
    defaults.setBoolForKey(false, "DJKeyDetectorEnabled");
    const auto change = [&](std::int32_t deck) {
        return static_cast<platform::Label&>(*docked->viewWithTag(tag(Screen::kTempoChangeLabelTag, deck))).text();
    };
    ASSERT_TRUE(turnUntil([&] { return shows(Screen::kKeyDetectionOffTag, 1) && shows(Screen::kKeyDetectionOffTag, 2); }));
    EXPECT_FALSE(shows(Screen::kKeyDetectionOnTag, 1));
    EXPECT_FALSE(shows(Screen::kKeyDetectionOnTag, 2));
    ASSERT_TRUE(turnUntil([&] { return change(2) == "+4.0%"; })) << change(2);
    // Deck 1's speed was not touched. Its label proves that each place reads its own deck.
    EXPECT_EQ(change(1), "+0.0%");
    // The two views share one place.
    EXPECT_EQ(docked->viewWithTag(Screen::kKeyDetectionOffTag)->frame(), docked->viewWithTag(Screen::kKeyDetectionOnTag)->frame());
    turnFor(300);
    if (const auto shot = client->grab({origin.x, origin.y, 800, 1280})) qbtest::keepForInspection(*shot, "docked-upright-key-detection-off.png");

    // On again: the key displays come back.
    defaults.setBoolForKey(true, "DJKeyDetectorEnabled");
    ASSERT_TRUE(turnUntil([&] { return shows(Screen::kKeyDetectionOnTag, 1) && shows(Screen::kKeyDetectionOnTag, 2); }));
    EXPECT_FALSE(shows(Screen::kKeyDetectionOffTag, 1));
    DJModel::sharedDJModel().turntable2()->setMasterSpeedAdjustingBoundsIfNeeded(savedSpeed);
    defaults.setObjectForKey(detecting, "DJKeyDetectorEnabled");
}

TEST_F(PortraitWindowTest, AWindowTurnedUprightShowsOneDeckAtATimeWhileTheMusicPlaysOn)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    DJModel& model = DJModel::sharedDJModel();
    Turntable& deck1 = *model.turntable1();
    Turntable& deck2 = *model.turntable2();
    // Deck 2 is the one started, although the upright window shows deck 1 first. The music that
    // has to go on is therefore that of a deck which is out of sight after the turn.
    deck2.setIsPlaying(true);
    ASSERT_TRUE(turnUntil([&] { return deck2.currentAudioTime() > 1.0f; }, std::chrono::milliseconds(10000)));

    // Upright: the portrait layout, deck 1 on screen; the engine was not started again.
    ASSERT_TRUE(resizeTo({800, 1280}, true));
    const auto portrait = root->portraitViewController();
    EXPECT_EQ(root->landscapeViewController()->view()->superview(), nullptr);
    EXPECT_EQ(portrait->currentDeckViewController(), portrait->deckViewController(1));
    const float playedOn = deck2.currentAudioTime();
    turnFor(500);
    EXPECT_TRUE(deck2.isPlaying());
    // Half a second passes and at least 0.2 seconds of music are asked for. Had the engine been
    // started again or the deck reloaded, the time would have stood still or gone back.
    EXPECT_GT(deck2.currentAudioTime(), playedOn + 0.2f);

    // Deck 1's play button, pressed with the mouse, starts deck 1 and no other.
    auto& left = static_cast<DJTPortraitDeckViewController&>(*portrait->deckViewController(1));
    click(*left.turntableViewController()->viewWithTag(410));
    ASSERT_TRUE(turnUntil([&] { return deck1.isPlaying() && deck1.currentAudioTime() > 1.0f; }, std::chrono::milliseconds(10000)));
    turnFor(300);
    const auto shot = client->grab({origin.x, origin.y, 800, 1280});
    ASSERT_TRUE(shot);
    qbtest::keepForInspection(*shot, "portrait-800x1280-deck1.png");
    // Takes the picture as an argument because the two decks are probed in two grabs, each while
    // its deck is on screen. The places are the label and the red marker, as in the wide layout.
    const auto probeDeck = [&](const platform::Image& image, DJTPortraitDeckViewController& deck) {
        const DJScratchingInterface& turntable = *deck.turntableViewController()->turntableView();
        const Point label = turntable.convertPointToView({turntable.vinylCenter().x + 40, turntable.vinylCenter().y}, nullptr);
        const std::uint32_t pixel = image.pixelAt(int(label.x), int(label.y));
        EXPECT_GT(int(pixel & 0xFF), 0xB0) << "deck " << deck.turntableNumber() << " label " << qbtest::hexColor(pixel);
        const DJWaveFormView& strip = *deck.turntableWaveForm();
        const Point marker = strip.convertPointToView({strip.bounds().midX(), strip.bounds().midY()}, nullptr);
        const std::uint32_t red = image.pixelAt(int(marker.x), int(marker.y));
        EXPECT_GT(int((red >> 16) & 0xFF), 3 * int((red >> 8) & 0xFF)) << "deck " << deck.turntableNumber() << " marker " << qbtest::hexColor(red);
    };
    probeDeck(*shot, left);

    // The deck 2 button slides to deck 2, whose record is where deck 1's was.
    click(*portrait->turntable2Button());
    // The current deck may change before the slide is over, so the end of the animation is waited
    // for as well. Otherwise the probes could hit a deck that is still moving.
    ASSERT_TRUE(turnUntil([&] { return portrait->currentDeckViewController() == portrait->deckViewController(2) &&
                                       !portrait->isAnimatingDeckContainer(); }));
    turnFor(300);
    auto& right = static_cast<DJTPortraitDeckViewController&>(*portrait->deckViewController(2));
    // The left edge of deck 2's view is at the left edge of the window, so the page has slid in
    // completely and fills the place where deck 1 was.
    EXPECT_EQ(right.view()->convertPointToView({0, 0}, nullptr).x, 0.0);
    const auto second = client->grab({origin.x, origin.y, 800, 1280});
    ASSERT_TRUE(second);
    qbtest::keepForInspection(*second, "portrait-800x1280-deck2.png");
    probeDeck(*second, right);

    // Back to wide: the landscape screen again, both decks still playing.
    ASSERT_TRUE(resizeTo({1280, 800}, false));
    EXPECT_EQ(portrait->view()->superview(), nullptr);
    EXPECT_TRUE(deck1.isPlaying());
    EXPECT_TRUE(deck2.isPlaying());
    if (const auto wide = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*wide, "landscape-after-portrait.png");
}

}  // namespace mainscreenwindowtests

namespace mainscreenwindowtests {

// A screen reader finds the mixer's and the top bar's controls by name and kind, and hears the
// crossfader move under the mouse and the deck-look button light up.
TEST_F(MainScreenWindowTest, AScreenReaderReadsTheMixerAndTheTopBarAndHearsTheirChanges)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    // The title is given just so that the window can be found among Qt's top-level windows, from
    // which its accessible interface is then asked.
    host->setTitle("quib read aloud");
    QWindow* shown = nullptr;
    for (QWindow* each : QGuiApplication::topLevelWindows())
        if (each->title() == "quib read aloud") shown = each;
    ASSERT_NE(shown, nullptr);
    // The catcher is made before anything is moved, so the changes below are heard from the first
    // one on. It has to live until the last announcement has been checked.
    const qbtest::AnnouncementCatcher catcher;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(shown);
    ASSERT_NE(accessible, nullptr);
    std::map<QString, QAccessible::Role> named;
    // Only the window's direct children are collected, so every control has to be offered right
    // under the window. If two elements had the same name, the map would keep the first.
    for (int i = 0; i < accessible->childCount(); ++i)
        if (QAccessibleInterface* element = accessible->child(i)) named.emplace(element->text(QAccessible::Name), element->role());
    // A selection from both sides of the mixer and from the top bar. Elements that are not listed
    // do not matter; a listed one must exist under exactly this name and have this role.
    const struct {
        const char* name;
        QAccessible::Role role;
    } expected[] = {
        {"Left gain", QAccessible::Slider},        {"Right high EQ", QAccessible::Slider},  {"Left mid EQ", QAccessible::Slider},
        {"Right low EQ", QAccessible::Slider},     {"Left filter", QAccessible::Slider},    {"Right channel fader", QAccessible::Slider},
        {"Crossfader", QAccessible::Slider},       {"Waveform look", QAccessible::Button},  {"Left key", QAccessible::Button},
        {"Right level", QAccessible::Graphic},     {"Sampler", QAccessible::Button},        {"Settings", QAccessible::Button},
        {"Recordings", QAccessible::Button},       {"Automix", QAccessible::Button},        {"History", QAccessible::Button},
        {"Info", QAccessible::Button},             {"Left tools", QAccessible::Button},     {"Right tools", QAccessible::Button},
        {"Left track", QAccessible::StaticText},   {"Right time left", QAccessible::StaticText},
    };
    for (const auto& each : expected) {
        const auto found = named.find(each.name);
        ASSERT_NE(found, named.end()) << each.name;
        EXPECT_EQ(found->second, each.role) << each.name;
    }

    // The crossfader dragged from its knob towards deck 2.
    const auto crossfader = platform::dynamicRefCast<platform::Slider>(screen().viewWithTag(DJTLandscapeViewController::kCrossfaderTag));
    ASSERT_TRUE(crossfader);
    const Point knob = centreOnScreen(*crossfader);
    // The crossfader starts in the middle, at 0.5, so its knob is at the centre of the slider. The
    // drag takes it 50 points to the right, which has to bring it above 0.55.
    drag({knob, {knob.x + 20, knob.y}, {knob.x + 50, knob.y}});
    const auto moved = qbtest::AnnouncementCatcher::heardFor("Crossfader");
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.back().type, QAccessible::ValueChanged);
    EXPECT_GT(moved.back().value.toDouble(), 0.55);
    // The last announcement has to carry the value at which the slider stopped. One made too
    // early, or with a value from before the last move, would differ.
    EXPECT_DOUBLE_EQ(moved.back().value.toDouble(), double(crossfader->value()));

    const auto deckLook = screen().viewWithTag(DJTLandscapeViewController::kDeckLookTag);
    click(*deckLook);
    ASSERT_TRUE(screen().isShowingWaveformView());
    const auto lit = qbtest::AnnouncementCatcher::heardFor("Waveform look");
    ASSERT_FALSE(lit.empty());
    EXPECT_EQ(lit.back().type, QAccessible::StateChanged);
    // The flag names which part of the state has changed. The button must announce that it was
    // checked or unchecked, not just that something about it is different.
    EXPECT_TRUE(lit.back().changed.checked);
    click(*deckLook);
    EXPECT_FALSE(screen().isShowingWaveformView());
}

}  // namespace mainscreenwindowtests
