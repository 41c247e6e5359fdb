// The main screen in a real top-level window of an X server the test starts itself, as a DJ
// meets it: two generated tracks loaded, deck 1 started with its play button, deck 2 scratched
// by dragging its record and sought by dragging its needle, all with the mouse through the
// window; the screen read back from the server and probed where the decks, the needles, the
// meters and the strips are.
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/app/QBTWindow.h"
#include "Classes/iOS/decks/DJTGLMeetering.h"
#include "Classes/iOS/decks/DJTTurntableViewController.h"
#include "Classes/iOS/decks/DJTWaveformViewController.h"
#include "Classes/iOS/decks/DJWaveFormView.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTMainViewController.h"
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

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/WindowHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
    const auto frames = static_cast<std::size_t>(seconds * 44100);
    std::vector<double> beats;
    for (double beat = 0.0; beat < seconds; beat += 60.0 / bpm) beats.push_back(beat);
    std::vector<float> samples = qbtest::ClickTrack::render(beats, frames, 0.6f);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / 44100.0;
        const double swell = 0.5 - 0.5 * std::cos(std::numbers::pi * t);
        samples[i] += float(0.5 * swell * std::sin(2.0 * std::numbers::pi * hertz * t));
    }
    return samples;
}

/// The brightest channel value in the 5 × 5 pixels around `at` of `image`.
int brightestAround(const platform::Image& image, Point at)
{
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
    static void set(platform::Ref<QBAudioController> controller) { sharedSlot() = std::move(controller); }
};

class MainScreenWindowTest : public qbtest::XServerTest {
public:
    static void SetUpTestSuite() { startServer(1280, 800); }
    static void TearDownTestSuite() { stopServer(); }

protected:
    void TearDown() override
    {
        host.reset();
        if (controller) {
            SharedAudioControllerSlot::set(nullptr);
            qbtest::emptySharedDecks();
            controller->stopGraph();
            controller = nullptr;
            DJGraph::disposeSharedDJGraph();
        }
    }
    static void turnFor(int milliseconds)
    {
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
        controller = make<DJTAudioController>(model);
        SharedAudioControllerSlot::set(controller);
        controller->init();
        analysis = make<DJProcessingFactory>(model);
        window = make<QBTWindow>(Rect{0, 0, 1280, 800});
        root = make<DJTMainViewController>();
        window->addSubview(root->view());
        root->view()->setFrame(window->bounds());
        if (onScreen) {
            host = std::make_unique<platform::WindowHost>(window);
            host->setFirstShowHandler([this] {
                root->viewWillAppear(false);
                root->viewDidAppear(false);
            });
            host->show();
            ASSERT_TRUE(turnUntil([&] { return host->isExposed() && host->framesPresented() > 0; }));
        } else {
            window->setScale(platform::DeviceProfile::current().screenScale);
            root->viewWillAppear(false);
            root->viewDidAppear(false);
        }
        // The root's first appearance starts the engine.
        ASSERT_TRUE(turnUntil([&] { return model.audioSetupInitialized(); }, std::chrono::milliseconds(10000)));
        const std::vector<float> first = generatedTrack(30, 120, 110), second = generatedTrack(30, 126, 165);
        for (const int number : {1, 2}) {
            auto song = make<qbtest::DeckTestTrack>();
            song->setAttribute(QBTrack::kNameKey, platform::Value(number == 1 ? "Swell at 120" : "Swell at 126"));
            song->setAttribute(QBTrack::kArtistKey, platform::Value("The Test Tones"));
            const auto& samples = number == 1 ? first : second;
            song->setURL(platform::URL::fileURL(files.writeWav(number == 1 ? "deck1.wav" : "deck2.wav", {samples, samples})));
            model.turntableNumber(number)->setSongTrack(song);
        }
        const auto analysed = [&](Turntable& deck) {
            const auto song = deck.song();
            if (!song || !song->loadingSuccess()) return false;
            const auto holder = song->processor(Song::kWaveInfo);
            const auto colours = song->processor(Song::kWaveColorsInfo);
            return holder && colours && !holder->isProcessing() && !holder->processedAnalyzeInfo().empty() &&
                   !colours->isProcessing() && !colours->processedAnalyzeInfo().empty();
        };
        ASSERT_TRUE(turnUntil([&] { return analysed(*model.turntable1()) && analysed(*model.turntable2()); },
                              std::chrono::milliseconds(90000)));
        if (host) origin = client->originOf(host->nativeId());
    }
    DJTLandscapeViewController& screen() { return *root->landscapeViewController(); }
    /// Where a point of `view` is on the X screen.
    Point onScreen(const platform::View& view, Point point) const
    {
        const Point inWindow = view.convertPointToView(point, nullptr);
        return {origin.x + inWindow.x, origin.y + inWindow.y};
    }
    Point centreOnScreen(const platform::View& view) const { return onScreen(view, {view.bounds().midX(), view.bounds().midY()}); }
    /// A drag with the left button through `points`, a few frames between each.
    void drag(const std::vector<Point>& points)
    {
        client->pressButton(points.front());
        turnFor(40);
        for (std::size_t i = 1; i < points.size(); ++i) {
            client->movePointer(points[i]);
            turnFor(20);
        }
        client->releaseButton(points.back());
        turnFor(40);
    }

    qbtest::AudioFixtureFiles files;
    platform::Ref<DJTAudioController> controller;
    platform::Ref<DJProcessingFactory> analysis;
    platform::Ref<QBTWindow> window;
    platform::Ref<DJTMainViewController> root;
    std::unique_ptr<platform::WindowHost> host;
    Point origin;
};

TEST_F(MainScreenWindowTest, ADJLoadsTwoTracksPlaysOneScratchesTheOtherAndSeesBothDecksMove)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks());
    DJModel& model = DJModel::sharedDJModel();
    Turntable& deck1 = *model.turntable1();
    Turntable& deck2 = *model.turntable2();

    // Play on deck 1, pressed with the mouse.
    DJTTurntableViewController& left = *screen().turntableViewController(1);
    client->pressButton(centreOnScreen(*left.viewWithTag(410)));
    turnFor(30);
    client->releaseButton(centreOnScreen(*left.viewWithTag(410)));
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
        const qbtest::AllocationCounter allocations;
        const qbtest::BlockingLockCounter locks;
        turnFor(1000);
        EXPECT_EQ(allocations.count(), 0u);
        EXPECT_EQ(locks.count(), 0u);
    }
    pressPlay(right);
    ASSERT_TRUE(turnUntil([&] { return !deck2.isPlaying(); }, std::chrono::milliseconds(5000)));
    turnFor(300);

    const auto shot = client->grab({origin.x, origin.y, 1280, 800});
    ASSERT_TRUE(shot);
    qbtest::keepForInspection(*shot, "main-screen-1280x800.png");
    const auto inShot = [&](const platform::View& view, Point point) {
        const Point at = view.convertPointToView(point, nullptr);
        return at;
    };
    for (const int number : {1, 2}) {
        const DJScratchingInterface& turntable = *screen().turntableViewController(number)->turntableView();
        const Point centre = turntable.vinylCenter();
        // The record's label (the skin's accent) around the pin, whatever the record's angle.
        const std::uint32_t label = shot->pixelAt(int(inShot(turntable, {centre.x + 40, centre.y}).x), int(inShot(turntable, {centre.x + 40, centre.y}).y));
        EXPECT_GT(int(label & 0xFF), 0xB0) << "deck " << number << " label " << qbtest::hexColor(label);
        // The tone arm, bright on the dark platter, a hundred points below its pivot.
        const auto& configs = *turntable.configs();
        const double angle = turntable.needlePosition() * std::numbers::pi / 180.0;
        const Point arm{configs.needleCenter.x - std::sin(angle) * 100, configs.needleCenter.y + std::cos(angle) * 100};
        EXPECT_GT(brightestAround(*shot, inShot(turntable, arm)), 0xB0) << "deck " << number << " needle";
        // The strip: the red marker in its middle.
        const DJWaveFormView& strip = *screen().waveForm(number);
        const Point marker = inShot(strip, {strip.bounds().midX(), strip.bounds().midY()});
        const std::uint32_t red = shot->pixelAt(int(marker.x), int(marker.y));
        EXPECT_GT(int((red >> 16) & 0xFF), 0x60) << "deck " << number << " marker " << qbtest::hexColor(red);
        EXPECT_GT(int((red >> 16) & 0xFF), 3 * int((red >> 8) & 0xFF)) << "deck " << number << " marker " << qbtest::hexColor(red);
    }
    // Deck 1's meter lights while it plays (at its loudest of a few looks); deck 2's stays dark.
    const auto litIn = [&](const platform::Image& image, const DJTGLMeetering& meter) {
        int lit = 0;
        for (double y = 2; y < meter.bounds().height; y += 2)
            if (brightestAround(image, inShot(meter, {meter.bounds().midX(), y})) > 0x90) ++lit;
        return lit;
    };
    int loudest = 0, silent = 0;
    for (int look = 0; look < 8; ++look) {
        const auto now = client->grab({origin.x, origin.y, 1280, 800});
        ASSERT_TRUE(now);
        loudest = std::max(loudest, litIn(*now, *screen().meetering(1)));
        silent = std::max(silent, litIn(*now, *screen().meetering(2)));
        turnFor(150);
    }
    EXPECT_GT(loudest, silent + 5);

    // Deck 1's strip scrolls and its record turns between two grabs.
    const DJWaveFormView& strip1 = *screen().waveForm(1);
    const Point stripCorner = onScreen(strip1, {0, 0});
    const Rect stripRect{stripCorner.x, stripCorner.y, strip1.bounds().width, strip1.bounds().height};
    const auto before = client->grab(stripRect);
    const double angleBefore = left.turntableView()->currentRotAngle();
    turnFor(600);
    const auto after = client->grab(stripRect);
    ASSERT_TRUE(before && after);
    int changed = 0;
    for (int y = 0; y < int(stripRect.height); y += 2)
        for (int x = 0; x < int(stripRect.width); x += 2)
            if (!qbtest::colorsNear(before->pixelAt(x, y), after->pixelAt(x, y), 24)) ++changed;
    EXPECT_GT(changed, 1000);
    EXPECT_GT(left.turntableView()->currentRotAngle(), angleBefore + 60.0);   // 200 degrees a second

    // Deck 2, stopped: a quarter turn of its record, clockwise, moves it on by 0.45 s.
    const DJScratchingInterface& record = *right.turntableView();
    const float startTime = deck2.currentAudioTime();
    std::vector<Point> arc;
    for (int step = 0; step <= 12; ++step) {
        const double a = (step * 90.0 / 12.0) * std::numbers::pi / 180.0;
        arc.push_back(onScreen(record, {record.vinylCenter().x + 110 * std::cos(a), record.vinylCenter().y + 110 * std::sin(a)}));
    }
    drag(arc);
    turnFor(400);
    EXPECT_NEAR(deck2.currentAudioTime() - startTime, 0.45f, 0.12f);
    EXPECT_FALSE(deck2.isPlaying());

    // Deck 2's needle dragged inwards by a third of its sweep seeks a third of the song on.
    auto& arm = *right.turntableView();
    const float seekFrom = deck2.currentAudioTime();
    const Point tip = arm.needleClickableCenter();
    const Point pivot = arm.configs()->needleCenter;
    const double turn = arm.configs()->needleRange.length / 3 * std::numbers::pi / 180.0;
    const Point turned{pivot.x + (tip.x - pivot.x) * std::cos(turn) - (tip.y - pivot.y) * std::sin(turn),
                       pivot.y + (tip.x - pivot.x) * std::sin(turn) + (tip.y - pivot.y) * std::cos(turn)};
    drag({onScreen(arm, tip), onScreen(arm, {(tip.x + turned.x) / 2, (tip.y + turned.y) / 2}), onScreen(arm, turned)});
    turnFor(300);
    const float third = deck2.song()->duration() / 3;
    EXPECT_GT(deck2.currentAudioTime(), seekFrom + third - 0.5f);
    EXPECT_LT(deck2.currentAudioTime(), seekFrom + third + 2.0f);

    // Deck 2's strip dragged 80 points to the left scratches it on: half the points moved, at
    // half a control step each, 0.0125 s a step, 0.25 s in all. The strip's own touches (slice
    // mode's regions) hear nothing of it.
    const DJWaveFormView& strip2 = *screen().waveForm(2);
    const float stripFrom = deck2.currentAudioTime();
    std::vector<Point> along;
    for (int step = 0; step <= 8; ++step) along.push_back(onScreen(strip2, {strip2.bounds().midX() + 40 - 10 * step, strip2.bounds().midY()}));
    drag(along);
    turnFor(400);
    EXPECT_NEAR(deck2.currentAudioTime() - stripFrom, 0.25f, 0.08f);
    EXPECT_FALSE(deck2.isPlaying());
    if (const auto last = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*last, "main-screen-after-scratch.png");

    // The deck-look button between the keys swaps both decks to their waveforms; deck 2's
    // waveform dragged 80 points up scratches it on by 0.25 s, as the strip does.
    const auto deckLook = screen().viewWithTag(DJTLandscapeViewController::kDeckLookTag);
    ASSERT_TRUE(deckLook);
    client->pressButton(centreOnScreen(*deckLook));
    turnFor(30);
    client->releaseButton(centreOnScreen(*deckLook));
    ASSERT_TRUE(turnUntil([&] { return screen().isShowingWaveformView(); }, std::chrono::milliseconds(3000)));
    turnFor(500);
    if (const auto look = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*look, "main-screen-waveform-look.png");
    const DJWaveFormView& tall = *screen().waveformViewController(2)->waveformView();
    const float tallFrom = deck2.currentAudioTime();
    std::vector<Point> upwards;
    for (int step = 0; step <= 8; ++step) upwards.push_back(onScreen(tall, {tall.bounds().midX(), tall.bounds().midY() + 40 - 10 * step}));
    drag(upwards);
    turnFor(400);
    EXPECT_NEAR(deck2.currentAudioTime() - tallFrom, 0.25f, 0.08f);
    client->pressButton(centreOnScreen(*deckLook));
    turnFor(30);
    client->releaseButton(centreOnScreen(*deckLook));
    ASSERT_TRUE(turnUntil([&] { return !screen().isShowingWaveformView(); }, std::chrono::milliseconds(3000)));
}

}  // namespace mainscreenwindowtests

namespace mainscreenwindowtests {

TEST_F(MainScreenWindowTest, AtScale2TheScreenIsDrawnAtTwicePixelsWithTheSameLayout)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(2.0));
    ASSERT_NO_FATAL_FAILURE(startWithTwoTracks(false));
    Turntable& deck1 = *DJModel::sharedDJModel().turntable1();
    deck1.setIsPlaying(true);
    ASSERT_TRUE(turnUntil([&] { return deck1.currentAudioTime() > 2.5f; }, std::chrono::milliseconds(10000)));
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
        const std::uint32_t pixel = shot->pixelAt(int(label.x * 2), int(label.y * 2));
        EXPECT_GT(int(pixel & 0xFF), 0xB0) << "deck " << number << " label " << qbtest::hexColor(pixel);
        const DJWaveFormView& strip = *screen().waveForm(number);
        const Point marker = strip.convertPointToView({strip.bounds().midX(), strip.bounds().midY()}, nullptr);
        const std::uint32_t red = shot->pixelAt(int(marker.x * 2), int(marker.y * 2));
        EXPECT_GT(int((red >> 16) & 0xFF), 3 * int((red >> 8) & 0xFF)) << "deck " << number << " marker " << qbtest::hexColor(red);
    }
}

}  // namespace mainscreenwindowtests
