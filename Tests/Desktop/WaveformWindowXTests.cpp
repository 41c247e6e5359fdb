// A deck's waveform views in a real top-level window of an X server the test starts itself:
// a generated track loaded onto deck 1, analysed, playing through the null audio device; the
// screen, read back from the server, shows the strip moving under its marker.
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/decks/DJTGLMeetering.h"
#include "Classes/iOS/decks/DJWaveFormView.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/DJProcessingFactory.h"
#include "Classes/model/DJTAudioController.h"
#include "Classes/DJAudioUnits/DJGraph.h"
#include "XServerTest.h"

#include "Support/AudioFixtureFiles.h"
#include "Support/DeckViewFixtures.h"
#include "Support/ClickTrack.h"
#include "Support/MainLoopWaiter.h"
#include "Support/PixelProbe.h"
#include "Support/ScreenProfile.h"
#include "Support/SharedDecks.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/DisplayLink.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/WindowHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace waveformwindowtests {

using platform::make;
using platform::Rect;
using qbtest::MainLoopWaiter;

/// 20 s at 120 BPM: a click on every beat over a tone whose loudness swells and fades every
/// two seconds, so that the strip has a shape to move.
std::vector<float> generatedTrack()
{
    const std::size_t frames = 20 * 44100;
    std::vector<double> beats;
    for (double beat = 0.0; beat < 20.0; beat += 0.5) beats.push_back(beat);
    std::vector<float> samples = qbtest::ClickTrack::render(beats, frames, 0.6f);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / 44100.0;
        const double swell = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * t / 2.0);
        samples[i] += float(0.3 * swell * std::sin(2.0 * std::numbers::pi * 110.0 * t));
    }
    return samples;
}

class WaveformWindowTest : public qbtest::XServerTest {
public:
    static void SetUpTestSuite() { startServer(800, 400); }
    static void TearDownTestSuite() { stopServer(); }

protected:
    void TearDown() override
    {
        if (link) link->invalidate();
        if (controller) {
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

    qbtest::AudioFixtureFiles files;
    platform::Ref<DJTAudioController> controller;
    platform::Ref<platform::DisplayLink> link;
};

TEST_F(WaveformWindowTest, ALoadedTrackPlayingMovesItsStripUnderTheMarker)
{
    // The views drawn at the X screen's scale.
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    // The engine as the program starts it, over the shared model, with its analysis.
    DJModel& model = DJModel::sharedDJModel();
    QBMidiModel::applicationMidiModel();
    controller = make<DJTAudioController>(model);
    controller->init();
    const auto analysis = make<DJProcessingFactory>(model);
    platform::NotificationCenter::defaultCenter().post(std::string(QBApplicationDidShowMainWindow), nullptr);
    ASSERT_TRUE(turnUntil([&] { return model.audioSetupInitialized(); }, std::chrono::milliseconds(10000)));

    const std::vector<float> track = generatedTrack();
    auto song = make<qbtest::DeckTestTrack>();
    song->setURL(platform::URL::fileURL(files.writeWav("swell.wav", {track, track})));
    Turntable& deck = *model.turntable1();
    deck.setSongTrack(song);
    ASSERT_TRUE(turnUntil([&] { return deck.song() && deck.song()->loadingSuccess(); }, std::chrono::milliseconds(10000)));
    const auto analysed = [&] {
        const auto holder = deck.song()->processor(Song::kWaveInfo);
        const auto colours = deck.song()->processor(Song::kWaveColorsInfo);
        return holder && colours && !holder->isProcessing() && !holder->processedAnalyzeInfo().empty() &&
               !colours->isProcessing() && !colours->processedAnalyzeInfo().empty();
    };
    ASSERT_TRUE(turnUntil(analysed, std::chrono::milliseconds(60000)));

    // The deck's strips and its meter in a window, drawn by a display link.
    auto window = make<platform::Window>(Rect{0, 0, 640, 220});
    window->setBackgroundColor(platform::Color::white(0.12));
    auto detail = make<DJWaveFormView>(Rect{10, 10, 600, 120});
    auto overview = make<DJWaveFormView>(Rect{10, 150, 600, 60});
    auto meter = make<DJTGLMeetering>(Rect{616, 10, 20, 120});
    for (const platform::Ref<EAGLView>& view : {platform::Ref<EAGLView>(detail), platform::Ref<EAGLView>(overview), platform::Ref<EAGLView>(meter)}) {
        window->addSubview(view);
        view->awakeFromNib();
    }
    detail->setTypeForTurntableNr(1, 1);
    overview->setTypeForTurntableNr(2, 1);
    // The meter falls between the clicks and the swells: the test keeps the loudest it showed.
    float loudestMeter = 0.0f;
    link = platform::DisplayLink::make([&](platform::DisplayLink& frame) {
        if (frame.frameCount() % 4 == 0) controller->updateMeteringInModel();
        loudestMeter = std::max(loudestMeter, deck.leftMeter());
        meter->setLeftValue(deck.leftMeter());
        meter->setRightValue(deck.rightMeter());
        for (DJWaveFormView* strip : {detail.get(), overview.get()}) {
            strip->willDraw(&frame);
            strip->updateDrawing();
        }
        meter->updateDrawing();
        for (EAGLView* view : {static_cast<EAGLView*>(detail.get()), static_cast<EAGLView*>(overview.get()), static_cast<EAGLView*>(meter.get())})
            view->flush();
    });
    link->addToRunLoop(platform::RunLoop::main());

    platform::WindowHost host(window);
    host.show();
    ASSERT_TRUE(turnUntil([&] { return host.isExposed() && host.framesPresented() > 0; }));
    deck.setIsPlaying(true);
    ASSERT_TRUE(turnUntil([&] { return deck.currentAudioTime() > 2.0f; }, std::chrono::milliseconds(10000)));

    const platform::Point origin = client->originOf(host.nativeId());
    const Rect strip{origin.x + 10, origin.y + 10, 600, 120};
    const auto first = client->grab(strip);
    const float firstTime = deck.currentAudioTime();
    turnFor(700);
    const auto second = client->grab(strip);
    const float secondTime = deck.currentAudioTime();
    ASSERT_TRUE(first && second);
    if (const auto whole = client->grab({origin.x, origin.y, 640, 220})) qbtest::keepForInspection(*whole, "waveform-window.png");
    qbtest::keepForInspection(*first, "waveform-strip-1.png");
    qbtest::keepForInspection(*second, "waveform-strip-2.png");

    EXPECT_GT(secondTime, firstTime + 0.1f);
    // The red marker stays in the middle of the strip...
    for (const auto& grab : {first, second})
        EXPECT_TRUE(qbtest::colorsNear(grab->pixelAt(300, 60), 0xFFDC1014, 12)) << qbtest::hexColor(grab->pixelAt(300, 60));
    // ...while the waveform moves under it: many of the strip's pixels changed.
    int changed = 0;
    for (int y = 0; y < 120; y += 2)
        for (int x = 0; x < 600; x += 2)
            if (!qbtest::colorsNear(first->pixelAt(x, y), second->pixelAt(x, y), 24)) ++changed;
    EXPECT_GT(changed, 1000) << "between " << firstTime << " s and " << secondTime << " s";
    // The meter lights with the playing deck.
    EXPECT_GT(loudestMeter, 0.05f);
}

}  // namespace waveformwindowtests
