/*
 * Runs the audio engine as a whole, from the model's values to the samples at the output, and
 * checks its reactions to sound cards, interruptions and the application's state. The level tests
 * set key paths on the model, render both decks into a file and measure each deck's tone per
 * channel. The route tests replace the ports of fake cards and wait in the main loop, since the
 * engine follows on another thread. Application notifications, in contrast, are expected to have
 * taken effect when posting them returns. Where a test gives the output unit a device of its own,
 * the graph is stopped first.
 */
#include "Classes/model/DJTAudioController.h"

#include "Classes/DJAudioUnits/DJGraph.h"
#include "Classes/QBFilePlayer/QBAudioBuffer.h"
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Classes/audio/DJTResampler.h"
#include "Classes/model/QB3BandEQBinding.h"
#include "Classes/audio/QBLimiter.h"
#include "Classes/audio/QBMainMixer.h"
#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/decks/DeckTestSettings.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/audio/QBAudioTurntable.h"
#include "Classes/decks/QBScratchingController.h"
#include "Classes/decks/Song.h"
#include "Classes/effects/FX.h"
#include "Classes/effects/QBFXContainer.h"
#include "Classes/effects/QBFilter.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBMidiTurntable.h"
#include "Classes/model/DJModel.h"
#include "Platform/Audio/AudioSession.h"
#include "Platform/Audio/FileAudioDevice.h"
#include "Platform/Audio/OutputProcessor.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ApplicationNotifications.h"

#include "Support/AllocationCounter.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/DecodedAudio.h"
#include "Support/FakeAudioBackend.h"
#include "Support/MainLoopWaiter.h"
#include "Support/SignalProbe.h"
#include "Support/WatchedOutputDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>

namespace {

using platform::Value;
using qbtest::MainLoopWaiter;

// Each deck has its own tone, so a single rendered channel shows how loud either deck is in it.
constexpr double kTone1 = 440.0;    // deck 1
constexpr double kTone2 = 1000.0;   // deck 2
constexpr float kAmplitude = 0.4f;
constexpr std::uint64_t kRenderFrames = 16384;
// This is 0.2 s at 44.1 kHz: 88 periods of 440 Hz and 200 of 1000 Hz, so neither tone leaks into
// the measurement of the other.
constexpr std::size_t kMeasuredFrames = 8820;   // whole periods of both tones

/// Makes a control model the application's scratching-controller source while it lives.
class ScratchingSourceScope {
public:
    // The source is kept as a bare pointer and must outlive this scope; the one in force before is
    // remembered and put back at the end.
    explicit ScratchingSourceScope(ScratchingControllerSource& source) : m_previous(ScratchingControllerSource::application())
    {
        ScratchingControllerSource::setApplication(&source);
    }
    ~ScratchingSourceScope() { ScratchingControllerSource::setApplication(m_previous); }
    // A copy would put the previous source back a second time, possibly while another scope is in
    // force.
    ScratchingSourceScope(const ScratchingSourceScope&) = delete;
    ScratchingSourceScope& operator=(const ScratchingSourceScope&) = delete;

private:
    ScratchingControllerSource* const m_previous;
};

/// The engine as the program builds it: a model and its control model, the audio controller
/// set up by the main window's notification, two decks loaded with tones through the model.
class AudioEngineFixture : public ::testing::Test {
protected:
    AudioEngineFixture()
    {
        {
            // Kept for the tests of what setting up says, and written out after as before.
            const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
            // The notification comes last: the controller sets up the engine in answer to it, so
            // it must be initialised by then, on a model that is ready.
            model->init();
            controller->init();
            platform::NotificationCenter::defaultCenter().post(std::string(QBApplicationDidShowMainWindow), nullptr);
            setUpLog = log.lines();
        }
        // Written after the capture has ended, or the lines would be captured again instead of
        // reaching the log.
        for (const std::string& line : setUpLog) platform::logLine(line);
    }
    ~AudioEngineFixture() override
    {
        // The graph is shared by the whole process. It is disposed of once the controller has been
        // let go, so that the next test does not inherit its units.
        controller = nullptr;
        DJGraph::disposeSharedDJGraph();
    }

    bool loadTone(std::int32_t number, double frequency)
    {
        // Five seconds, 220500 frames, leave plenty beyond the 16384 that one render plays.
        const std::size_t frames = 5 * 44100;
        const std::vector<float> tone = qbtest::SignalProbe::sine(frequency, frames, kAmplitude);
        auto track = platform::make<qbtest::DeckTestTrack>();
        track->setURL(platform::URL::fileURL(files.writeWav("deck" + std::to_string(number) + ".wav", {tone, tone})));
        Turntable& deck = *model->turntableNumber(number);
        deck.setSongTrack(track);
        QBAudioFilePlayer& player = controller->turntableNumber(number)->player();
        // Waits for two things in turn: the song reports success in the model, and then the
        // player's buffer holds enough frames.
        return MainLoopWaiter::runUntil([&] { return deck.song() && deck.song()->loadingSuccess(); }) &&
               MainLoopWaiter::runUntil([&] {
                   // Asks for 20480 frames, one render and 4096 in reserve, so that a render that
                   // does not wait for the clock cannot outrun the reading thread.
                   if (player.audioBuffer().nextFileReadPosition(false) >= std::int64_t(kRenderFrames) + 4096) return true;
                   player.wakeupReadThreadAndBlock(true);
                   return false;
               });
    }
    bool loadBothDecks() { return loadTone(1, kTone1) && loadTone(2, kTone2); }
    void playBothDecks()
    {
        for (std::int32_t number = 1; number <= 2; ++number) model->turntableNumber(number)->setIsPlaying(true);
    }

    /// Plays both decks into a file from their start; the four channels written.
    std::vector<std::vector<float>> renderToFile()
    {
        // Playing starts the graph: the decks start first, then the output moves to the file.
        playBothDecks();
        controller->stopGraph();
        const std::string path = files.folder().pathOf("out.wav");
        auto device = std::make_unique<platform::FileAudioDevice>(path, platform::FileDevicePacing::stepped);
        // The output unit takes ownership below; this reference is how the test still reaches the
        // device.
        platform::FileAudioDevice& file = *device;
        EXPECT_TRUE(controller->outputAudioUnit()->setDevice(std::move(device)).ok());
        EXPECT_TRUE(controller->startGraph());
        // With 512 frames a buffer this would be 32 blocks. The buffer size has to divide 16384
        // evenly, or the length checked below would come out short.
        EXPECT_TRUE(file.renderBlocks(kRenderFrames / file.framesPerBuffer()).ok());
        // Stopping completes the file, so it has to come before the file is read.
        controller->stopGraph();
        auto channels = qbtest::DecodedAudio::readFile(path);
        EXPECT_EQ(channels.size(), 4u);
        EXPECT_TRUE(!channels.empty() && channels[0].size() == kRenderFrames);
        return channels;
    }
    static double level(const std::vector<float>& channel, double frequency)
    {
        // Measures the last 8820 frames; in a render of 16384 these begin at frame 7564, after the
        // start of playback.
        return qbtest::SignalProbe::toneAmplitude(channel, frequency, channel.size() - kMeasuredFrames, kMeasuredFrames);
    }

    // Members are built from top to bottom, and that order matters: the settings are in force
    // before the model exists, and the model, the control model and the scratching source are
    // there before the controller. They are destroyed in reverse, so the settings go last.
    qbtest::SettingsScope settings{{{"DJAutoPlay", Value(false)},
                                    {"DJAutoJumpToStart", Value(false)},
                                    {"QBLimiterEnabled", Value(true)},
                                    {"DJTSplitOutput", Value(false)}}};
    qbtest::AudioFixtureFiles files;
    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::Ref<QBMidiModel> midiModel = platform::make<QBMidiModel>(*model);
    ScratchingSourceScope scratchingSource{*midiModel};
    platform::Ref<DJTAudioController> controller = platform::make<DJTAudioController>(*model);
    std::vector<std::string> setUpLog;
};

TEST_F(AudioEngineFixture, TheMainWindowSetsUpTheEngine)
{
    EXPECT_TRUE(model->audioSetupInitialized());
    EXPECT_TRUE(controller->isGraphRunning());
    ASSERT_TRUE(controller->turntable1() && controller->turntable2());
    ASSERT_TRUE(controller->mixer() && controller->limiter() && controller->outputAudioUnit());
    EXPECT_TRUE(controller->limiter()->enabled());
    EXPECT_EQ(controller->turntableForModelTurntable(*model->turntable2()), controller->turntable2());
    // Decks are numbered 1 and 2; another number gives null rather than one of the two.
    EXPECT_EQ(controller->turntableNumber(3), nullptr);
    // The recorder takes its sound from the matrix mixer, which is why the recordings contain the
    // mix.
    EXPECT_EQ(controller->recordingAU(), controller->mainMatrixMixer()->audioUnit());
    // The bindings pushed the model's mixer into the main mixer.
    EXPECT_FLOAT_EQ(controller->mixer()->masterCrossfade(), model->mixer()->masterCrossfade());
    EXPECT_EQ(controller->mixer()->masterCrossfadeStyle(), model->mixer()->masterCrossfadeStyle());
}

// A slot model without a type asks for no effect: set up silently, while a name that builds
// nothing is still reported.
TEST_F(AudioEngineFixture, ASlotWithoutATypeBuildsNoEffectAndAnUnknownTypeIsReported)
{
    const auto failures = [](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.starts_with("Failed to initialize FX"); });
    };
    // Looks at the lines kept by the fixture, as the effects were built in its constructor.
    EXPECT_EQ(failures(setUpLog), 0);
    for (std::int32_t number = 1; number <= 2; ++number) {
        const QBFXContainer& container = controller->turntableNumber(number)->fxContainer();
        for (std::int32_t slot = 1; slot <= 4; ++slot) {
            const platform::Ref<FX> slotModel = model->turntableNumber(number)->fxNumber(slot);
            ASSERT_TRUE(slotModel);
            // Slots count from 1 and the container from 0. An effect has to exist exactly where
            // the model names a type, so both a lost and an unwanted effect fail here.
            EXPECT_EQ(container.fxAtIndex(std::size_t(slot - 1)) != nullptr, !slotModel->type().empty())
                << "deck " << number << " slot " << slot << " type '" << slotModel->type() << "'";
        }
    }

    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    // The change reaches the container within this call, so the result and the log line can be
    // checked at once.
    model->turntable1()->fx2()->setType("NoSuchEffect");
    EXPECT_EQ(controller->turntable1()->fxContainer().fx2(), nullptr);
    EXPECT_EQ(log.count("Failed to initialize FX: NoSuchEffect"), 1u);
    model->turntable1()->fx2()->setType("");
    // Clearing the type must add no second line: the count stays at the one for the unknown name.
    EXPECT_EQ(failures(log.lines()), 1);
}

TEST_F(AudioEngineFixture, TheDecksEqualiserAndFilterFollowTheModel)
{
    model->setValueForKeyPath(Value(-12.0f), platform::KeyPath("turntable1.effects.lowEQ.currentValue"));
    model->setValueForKeyPath(Value(4.0f), platform::KeyPath("turntable2.effects.highEQ.currentValue"));
    model->setValueForKeyPath(Value(0.25f), platform::KeyPath("turntable2.effects.filter.currentValue"));
    // The values are read without waiting, since a change in the model arrives at the audio side
    // before the call returns.
    EXPECT_FLOAT_EQ(controller->eqBinding(1)->lowGain(), -12.0f);
    EXPECT_FLOAT_EQ(controller->eqBinding(2)->highGain(), 4.0f);
    ASSERT_NE(controller->turntable2()->filter(), nullptr);
    EXPECT_NE(controller->turntable2()->filter()->lowPassFilter(), nullptr);   // a stage that filters
    EXPECT_FLOAT_EQ(controller->turntable2()->filter()->parameterValue(), 0.25f);
}

// One mixer position with the amplitude expected for each deck's tone on each of the four
// channels; the settings have a default, so rows that need none leave them out.
struct LevelCase {
    const char* name;
    std::vector<std::pair<const char*, Value>> model;   // key paths set before playing
    std::array<double, 4> deck1;                          // deck 1's tone on channels 0–3
    std::array<double, 4> deck2;
    std::vector<std::pair<const char*, Value>> settings = {};
};

class AudioEngineLevelTest : public AudioEngineFixture, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(AudioEngineLevelTest, ChannelsCarryTheMixersLevels)
{
    const LevelCase& c = GetParam();
    ASSERT_TRUE(loadBothDecks());
    // Settings and key paths are applied after the decks have loaded and before they play, so the
    // render begins with the mixer already in place.
    for (const auto& [key, value] : c.settings) settings.set(key, value);
    for (const auto& [path, value] : c.model) model->setValueForKeyPath(value, platform::KeyPath(path));
    const auto channels = renderToFile();
    ASSERT_EQ(channels.size(), 4u);
    // The factor is about 1.0116, so an expected 0.4 accepts anything from about 0.395 to 0.405.
    const double tolerance = std::pow(10.0, 0.1 / 20.0);   // ±0.1 dB
    for (std::size_t ch = 0; ch < 4; ++ch) {
        for (const auto& [frequency, expected] : {std::pair{kTone1, c.deck1[ch]}, std::pair{kTone2, c.deck2[ch]}}) {
            const double measured = level(channels[ch], frequency);
            // A ratio to zero means nothing, so silence is checked against a fixed limit, 80 dB
            // below full scale.
            if (expected == 0.0) EXPECT_LT(measured, 1e-4) << "channel " << ch << " tone " << frequency;
            else
                EXPECT_TRUE(measured / expected < tolerance && expected / measured < tolerance)
                    << "channel " << ch << " tone " << frequency << ": " << measured << " for " << expected;
        }
    }
}

constexpr double A = kAmplitude;
// The level of each deck at the middle of the constant-power curve: 0.4 times 0.7071, about 0.283.
const double kHalfPower = A * std::sqrt(0.5);
double cosOf(double angle) { return A * std::cos(float(angle)); }
double sinOf(double angle) { return A * std::sin(float(angle)); }
// Turns a fader position into an angle from 0 to a quarter turn, with a flat stretch around the
// middle that widens with the power. The power must be odd, so that 0 gives 0, 0.5 gives π/4 and 1
// gives π/2. For 0.75 and power 3: 0.5 cubed is 0.125, the angle is 1.125 · π/4 = 0.884, and the
// decks play at 0.634 and 0.773 of their level.
double flattened(double x, int power) { return (std::pow(2.0 * x - 1.0, power) + 1.0) * std::numbers::pi / 4.0; }

// Channels 0 and 1 carry the main mix, 2 and 3 the cue. The levels follow from the rows' values: a
// fader at 0.5 is cubed to 0.125; the linear curve at 0.25 gives the decks 0.75 and 0.25; the
// curve that is full in the middle gives deck 1 half its level at 0.75. A gain of 6 dB is a factor
// of 1.995, and a pan of -0.5 halves the right side only. With split output, the main mix is on
// channel 0 and the cue on channel 1.
INSTANTIATE_TEST_SUITE_P(
    Mixer, AudioEngineLevelTest,
    ::testing::Values(
        LevelCase{"FullMiddleByDefault", {}, {A, A, 0, 0}, {A, A, 0, 0}},
        LevelCase{"CrossfaderAtDeckOne", {{"mixer.masterCrossfade", Value(0.0f)}}, {A, A, 0, 0}, {0, 0, 0, 0}},
        LevelCase{"Linear", {{"mixer.masterCrossfadeStyle", Value(0)}, {"mixer.masterCrossfade", Value(0.25f)}},
                  {0.75 * A, 0.75 * A, 0, 0}, {0.25 * A, 0.25 * A, 0, 0}},
        LevelCase{"FullMiddle", {{"mixer.masterCrossfadeStyle", Value(1)}, {"mixer.masterCrossfade", Value(0.75f)}},
                  {0.5 * A, 0.5 * A, 0, 0}, {A, A, 0, 0}},
        LevelCase{"Cut", {{"mixer.masterCrossfadeStyle", Value(2)}, {"mixer.masterCrossfade", Value(1.0f)}},
                  {0, 0, 0, 0}, {A, A, 0, 0}},
        LevelCase{"ConstantPower", {{"mixer.masterCrossfadeStyle", Value(3)}, {"mixer.masterCrossfade", Value(0.5f)}},
                  {kHalfPower, kHalfPower, 0, 0}, {kHalfPower, kHalfPower, 0, 0}},
        LevelCase{"InverseConstantPower",
                  {{"mixer.masterCrossfadeStyle", Value(4)}, {"mixer.masterCrossfade", Value(0.5f)}},
                  {A - kHalfPower, A - kHalfPower, 0, 0}, {A - kHalfPower, A - kHalfPower, 0, 0}},
        LevelCase{"FlatMiddleCube", {{"mixer.masterCrossfadeStyle", Value(5)}, {"mixer.masterCrossfade", Value(0.75f)}},
                  {cosOf(flattened(0.75, 3)), cosOf(flattened(0.75, 3)), 0, 0},
                  {sinOf(flattened(0.75, 3)), sinOf(flattened(0.75, 3)), 0, 0}},
        LevelCase{"FlatMiddleSeventh", {{"mixer.masterCrossfadeStyle", Value(6)}, {"mixer.masterCrossfade", Value(0.9f)}},
                  {cosOf(flattened(0.9, 7)), cosOf(flattened(0.9, 7)), 0, 0},
                  {sinOf(flattened(0.9, 7)), sinOf(flattened(0.9, 7)), 0, 0}},
        LevelCase{"FlatMiddleEleventh",
                  {{"mixer.masterCrossfadeStyle", Value(7)}, {"mixer.masterCrossfade", Value(0.95f)}},
                  {cosOf(flattened(0.95, 11)), cosOf(flattened(0.95, 11)), 0, 0},
                  {sinOf(flattened(0.95, 11)), sinOf(flattened(0.95, 11)), 0, 0}},
        LevelCase{"FaderIsCubed", {{"mixer.volumeEffectChannel1.currentValue", Value(0.5f)}},
                  {0.125 * A, 0.125 * A, 0, 0}, {A, A, 0, 0}},
        LevelCase{"GainAndPan",
                  {{"mixer.masterCrossfade", Value(0.0f)},
                   {"turntable1.effects.gain.currentValue", Value(6.0f)},
                   {"turntable1.effects.pan.currentValue", Value(-0.5f)}},
                  {A * std::pow(10.0, 0.3), 0.5 * A * std::pow(10.0, 0.3), 0, 0}, {0, 0, 0, 0}},
        LevelCase{"PreCue", {{"mixer.isPrecueing1", Value(true)}}, {A, A, A, A}, {A, A, 0, 0}},
        LevelCase{"PreCueMix",
                  {{"mixer.isPrecueing2", Value(true)}, {"mixer.preCueMix", Value(0.25f)}},
                  {A, A, 0.125 * A, 0.125 * A}, {A, A, A, A}},
        LevelCase{"CueAndMainVolumes",
                  {{"mixer.isPrecueing1", Value(true)},
                   {"mixer.preCueVolume", Value(0.5f)},
                   {"mixer.masterVolume", Value(0.5f)}},
                  {0.125 * A, 0.125 * A, 0.125 * A, 0.125 * A}, {0.125 * A, 0.125 * A, 0, 0}},
        LevelCase{"SplitOutput",
                  {{"mixer.masterCrossfade", Value(0.0f)}, {"mixer.isPrecueing2", Value(true)}},
                  {A, 0, 0, 0}, {0, A, 0, 0}, {{"DJTSplitOutput", Value(true)}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioEngineFixture, QuittingStopsTheGraphAndFinishesTheFileOutputWithEveryFramePlayed)
{
    ASSERT_TRUE(loadBothDecks());
    model->turntableNumber(1)->setIsPlaying(true);
    controller->stopGraph();
    const std::string path = files.folder().pathOf("quit.wav");
    auto device = std::make_unique<platform::FileAudioDevice>(path);   // paced as a card plays
    platform::FileAudioDevice& file = *device;
    ASSERT_TRUE(controller->outputAudioUnit()->setDevice(std::move(device)).ok());
    ASSERT_TRUE(controller->startGraph());
    // This device plays at the pace of a real card, so the test waits until enough frames have
    // gone out.
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return file.framesWritten() >= kRenderFrames; }));
    EXPECT_FALSE(std::filesystem::exists(path));   // under its final name only once complete

    // Quitting is handled within this call: the graph, the device and the file are checked
    // straight after, without a turn of the main loop.
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillTerminateNotification);
    EXPECT_FALSE(controller->isGraphRunning());
    EXPECT_FALSE(file.isRunning());
    const auto channels = qbtest::DecodedAudio::readFile(path);
    ASSERT_EQ(channels.size(), 4u);
    // The file has to contain each frame the device took, including those still on their way when
    // the graph stopped.
    EXPECT_EQ(channels[0].size(), file.framesWritten());
    EXPECT_GT(level(channels[0], kTone1), 0.5 * kAmplitude);   // deck 1 plays at the crossfader's middle
    // Deck 2 is loaded but was never started, so its tone must be absent.
    EXPECT_LT(level(channels[0], kTone2), 1e-4);
}

TEST_F(AudioEngineFixture, AHandHoldingThePlatterStopsItsDeckThroughTheGraph)
{
    ASSERT_TRUE(loadBothDecks());
    QBScratchingController& scratching = midiModel->midiTurntableNumber(1)->scratchingController();
    // Brings both sides of the comparison to the same base type. With several base classes,
    // pointers to one object can differ in value depending on their type.
    const auto object = [](QBScratchingController& controller) { return static_cast<platform::Object*>(&controller); };
    EXPECT_EQ(model->turntable1()->scratchingRateDelegate().get(), object(scratching));
    EXPECT_EQ(controller->turntable1()->varispeedControl().rateDelegate().get(), object(scratching));
    EXPECT_EQ(model->turntable2()->scratchingRateDelegate().get(),
              object(midiModel->midiTurntableNumber(2)->scratchingController()));

    // The hand goes down before the render starts the decks, so deck 1 is held from its first
    // frame on.
    scratching.startScratching();   // the hand is down and does not move: rate 0
    ASSERT_EQ(scratching.scratchingStatus(), 1);
    const auto channels = renderToFile();
    scratching.endScratching();
    ASSERT_EQ(channels.size(), 4u);
    EXPECT_LT(level(channels[0], kTone1), 1e-4);
    // Deck 2 plays at its full level, which shows that the hand held one platter and did not stop
    // the graph.
    EXPECT_NEAR(level(channels[0], kTone2), kAmplitude, 0.01);
}

TEST_F(AudioEngineFixture, TheLimiterHoldsALoudMixBelowFullScale)
{
    ASSERT_TRUE(loadBothDecks());
    // 12 dB is a factor of 3.98: each tone reaches about 1.59, and the two together can peak near
    // 3.2, well above full scale.
    model->setValueForKeyPath(Value(12.0f), platform::KeyPath("turntable1.effects.gain.currentValue"));
    model->setValueForKeyPath(Value(12.0f), platform::KeyPath("turntable2.effects.gain.currentValue"));
    const auto channels = renderToFile();
    ASSERT_EQ(channels.size(), 4u);
    EXPECT_LE(qbtest::SignalProbe::peak(channels[0]), 1.0);
    // The lower bound makes sure that the mix was held near full scale and not simply turned down.
    EXPECT_GT(qbtest::SignalProbe::peak(channels[0]), 0.8);
}

TEST_F(AudioEngineFixture, TheLimiterSwitchedOffLeavesALoudMixAtTheMixersLevel)
{
    // Switched off on an engine that is already set up; the limiter has to follow the setting at
    // once, before the decks load.
    settings.set("QBLimiterEnabled", Value(false));
    ASSERT_FALSE(controller->limiter()->enabled());
    ASSERT_TRUE(loadBothDecks());
    model->setValueForKeyPath(Value(12.0f), platform::KeyPath("turntable1.effects.gain.currentValue"));
    model->setValueForKeyPath(Value(12.0f), platform::KeyPath("turntable2.effects.gain.currentValue"));
    const auto channels = renderToFile();
    ASSERT_EQ(channels.size(), 4u);
    EXPECT_GT(qbtest::SignalProbe::peak(channels[0]), 1.5);   // nothing held it at full scale
    // Without the limiter each tone keeps its full gain: 0.4 times 3.98, about 1.59.
    const double expected = kAmplitude * std::pow(10.0, 12.0 / 20.0);
    const double tolerance = std::pow(10.0, 0.1 / 20.0);   // ±0.1 dB
    for (const double frequency : {kTone1, kTone2}) {
        const double measured = level(channels[0], frequency);
        EXPECT_TRUE(measured / expected < tolerance && expected / measured < tolerance)
            << "tone " << frequency << ": " << measured << " for " << expected;
    }
}

// Changes nearly everything a user can change while a device thread renders, and checks that this
// thread neither allocates nor, where the build can watch it, makes a system call. The same
// changes run unwatched in three warm-up rounds first, so that work done only on first use is over
// by then.
TEST_F(AudioEngineFixture, TheRenderThreadMakesNoSystemCallWhileDecksPlayJumpScratchToggleKeyLockAndChangeEffects)
{
    ASSERT_TRUE(loadBothDecks());
    for (std::int32_t number = 1; number <= 2; ++number) model->turntableNumber(number)->setIsPlaying(true);
    controller->stopGraph();
    auto device = std::make_unique<qbtest::WatchedOutputDevice>(44100.0, 4, 128);
    qbtest::WatchedOutputDevice& watched = *device;
    ASSERT_TRUE(controller->outputAudioUnit()->setDevice(std::move(device)).ok());
    ASSERT_TRUE(controller->startGraph());

    // What the set does, once during the warm-up and then round after round while watched.
    const char* const effectTypes[] = {"BCDelay", "BCFlanger", "SVTempoGate"};
    auto changeEverything = [&](int round) {
        for (std::int32_t number = 1; number <= 2; ++number) {
            // Jumps to another place each round, from 0.25 up to 0.95 and round again after eight
            // rounds.
            model->turntableNumber(number)->setStartPosition(0.25f + 0.1f * float(round % 8));
            QBFXContainer& effects = controller->turntableNumber(number)->fxContainer();
            effects.setTypeForFX(effectTypes[round % 3], QBFXContainer::kFx1);
            // The slot may be empty, so the effect is checked first; it is on in even rounds and
            // off in odd ones.
            if (QBAbstractFX* fx = effects.fx1()) fx->setEnabled(round % 2 == 0);
            // Odd rounds put an effect in the second slot and even rounds empty it, so effects are
            // both added and removed while the thread renders.
            effects.setTypeForFX(round % 2 ? std::optional<std::string_view>("BCPhaser") : std::nullopt,
                                 QBFXContainer::kFx2);
        }
        // Steps through the whole travel in quarters: 0, 0.25, 0.5, 0.75 and 1.
        model->setValueForKeyPath(Value(float(round % 5) / 4.0f), platform::KeyPath("mixer.masterCrossfade"));
        model->setValueForKeyPath(Value(0.2f + 0.15f * float(round % 5)),
                                  platform::KeyPath("turntable2.effects.filter.currentValue"));
        model->setValueForKeyPath(Value(-6.0f * float(round % 3)), platform::KeyPath("turntable1.effects.lowEQ.currentValue"));
        // Deck 1 faster, its key lock on every other round; a hand on deck 2's platter every third.
        model->setValueForKeyPath(Value(1.04f), platform::KeyPath("turntable1.effects.tempo.currentValue"));
        model->setValueForKeyPath(Value(round % 2 == 0), platform::KeyPath("turntable1.preservesPitch"));
        QBScratchingController& hand = midiModel->midiTurntableNumber(2)->scratchingController();
        // The hand goes down in rounds 0, 3, 6 and so on and is lifted in the round after; the
        // third round of each group leaves the deck alone.
        if (round % 3 == 0) hand.startScratching();
        else if (hand.isScratching()) hand.endScratching();
    };
    auto runCycles = [&](std::uint64_t cycles, auto count) {
        // The target is counted from the moment of the call, so each use waits for further cycles
        // however many have passed.
        const std::uint64_t until = count() + cycles;
        return MainLoopWaiter::runUntil([&] { return count() >= until; }, std::chrono::seconds(60));
    };
    // Three rounds are the least that covers each of the three effect types once and both ends of
    // a scratch.
    for (int round = 0; round < 3; ++round) {
        changeEverything(round);
        ASSERT_TRUE(runCycles(100, [&] { return watched.renderCalls(); }));
    }

    watched.startWatching();
    // Lets one cycle end under the watch before the allocation counter is created.
    ASSERT_TRUE(runCycles(1, [&] { return watched.renderCalls(); }));
    const qbtest::AllocationCounter allocations;
    int stretchedRounds = 0;
    for (int round = 3; round < 15; ++round) {
        changeEverything(round);
        ASSERT_TRUE(runCycles(30, [&] { return watched.renderCalls(); }));
        // Adds 1 for each round that ends with deck 1 stretched in time. Without this count the
        // test could pass although the key lock never took part.
        stretchedRounds += controller->turntable1()->varispeedControl().resamplerStatus() == DJTResampler::timeStretching;
    }
    const bool wasWatching = watched.watching();
    watched.stopWatching();
    // Read before the graph is stopped, since stopping may allocate.
    const std::uint64_t allocated = allocations.count();
    controller->stopGraph();
    EXPECT_GT(stretchedRounds, 0);   // the key lock took part

    EXPECT_EQ(allocated, 0u);
    if (!qbtest::SystemCallWatcher::available()) return;   // the allocations are all this build can watch
    ASSERT_TRUE(wasWatching);
    // Twelve rounds of at least 30 cycles make 360 calls; fewer would mean that the watch missed
    // part of the run.
    EXPECT_GE(watched.watchedCalls(), 12u * 30u);
    EXPECT_EQ(watched.watcher().stretchesWithCalls(), 0u) << "first system call: " << watched.watcher().firstCall();
}

// Route handling on fake sound cards: the session plays to a speaker and headphones at first
// (the playback category: the headphones, the newest port), and each test plugs and pulls.
using platform::AudioPortInfo;
using platform::AudioPortType;
const AudioPortInfo kSpeaker = qbtest::port(AudioPortType::builtInSpeaker, "speaker");
const AudioPortInfo kPhones = qbtest::port(AudioPortType::headphones, "phones");
const AudioPortInfo kUSB = qbtest::port(AudioPortType::usbAudio, "usb");
// The last argument gives this port four channels, room for the main mix and the cue on one
// device.
const AudioPortInfo kInterface4 = qbtest::port(AudioPortType::usbAudio, "usb4", 4);
const AudioPortInfo kBluetooth = qbtest::port(AudioPortType::bluetooth, "bt");

struct FakeSoundCards {
    qbtest::FakeAudioSessionScope cards{{kSpeaker, kPhones}};
};

// The fake cards are the first base, so they are in place before the fixture's constructor sets up
// the engine, and they outlive it.
class AudioRouteTest : protected FakeSoundCards, public AudioEngineFixture {
protected:
    std::vector<std::int32_t> outputMap() const { return controller->outputAudioUnit()->channelMap(); }
    bool decksPlaying() const { return model->turntable1()->isPlaying() && model->turntable2()->isPlaying(); }
};

// A route before and after one change, and the channel map the engine has to arrive at.
struct PlugCase {
    const char* name;
    std::vector<AudioPortInfo> before;
    std::vector<AudioPortInfo> after;
    std::vector<std::int32_t> map;
};

class AudioRoutePlugTest : public AudioRouteTest, public ::testing::WithParamInterface<PlugCase> {};

TEST_P(AudioRoutePlugTest, HeadphonesMeetingAnInterfaceSwitchMultiRouteOnAndMapBothMixes)
{
    const PlugCase& c = GetParam();
    cards.replug(c.before);
    // Waits until the engine has seen the first route; otherwise both changes could reach it as
    // one and nothing would meet anything.
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return controller->outputPorts().size() == c.before.size(); }));
    cards.replug(c.after);
    // The switch and the map are awaited together, as the map follows later on the session thread.
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return controller->isMultiRouteAudioEnabled() && outputMap() == c.map; }))
        << "multi-route " << controller->isMultiRouteAudioEnabled();
    // The interface gets the main mix and the headphones the cue, whichever of the two was there
    // first.
    EXPECT_EQ(controller->channelMapMasterPortUID(), "usb");
    EXPECT_EQ(controller->channelMapMonitorPortUID(), "phones");
    EXPECT_EQ(controller->outputChannelPairCount(), 2u);
    EXPECT_TRUE(model->mixer()->preCueingPossible());   // four channels: the cue has its own pair
}

// The order of the ports decides the map. With the headphones first, their channels 0 and 1 are
// paired with the cue on 2 and 3, and the interface's channels 2 and 3 with the main mix on 0 and
// 1.
INSTANTIATE_TEST_SUITE_P(Routes, AudioRoutePlugTest,
                         ::testing::Values(PlugCase{"HeadphonesIntoAnInterface", {kUSB}, {kUSB, kPhones}, {0, 1, 2, 3}},
                                           PlugCase{"InterfaceIntoHeadphones", {kPhones}, {kPhones, kUSB}, {2, 3, 0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Split output set just before a four-channel interface arrives: either after the speaker
// alone, or in the one change that also sees the headphones leave.
struct InterfaceArrivalCase {
    const char* name;
    bool speakerAloneFirst;
};

class AudioRouteInterfaceArrivalTest : public AudioRouteTest, public ::testing::WithParamInterface<InterfaceArrivalCase> {};

TEST_P(AudioRouteInterfaceArrivalTest, AFourChannelInterfaceCarriesBothMixesAndSwitchesSplitOutputOff)
{
    // In this case the engine settles on the speaker before the interface arrives; in the other,
    // one change brings the interface and takes the headphones away.
    if (GetParam().speakerAloneFirst) {
        cards.replug({kSpeaker});
        ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return controller->channelMapMasterPortUID() == "speaker"; }));
    }
    settings.set("DJTSplitOutput", Value(true));
    cards.replug({kSpeaker, kInterface4});   // the newest port, and no headphones to meet it
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return outputMap() == std::vector<std::int32_t>{0, 1, 2, 3}; }))
        << ::testing::PrintToString(outputMap()) << (controller->isMultiRouteAudioEnabled() ? " multi-route" : "");
    // The engine has written the setting back itself: with four channels the cue has a pair of its
    // own and no longer needs half of the main one.
    EXPECT_FALSE(model->userDefaults()->boolForKey("DJTSplitOutput"));
    EXPECT_EQ(controller->channelMapMasterPortUID(), "usb4");
    // The cue uses the second pair of the same port, which begins at channel 2.
    EXPECT_EQ(controller->channelMapMonitorPortChannel(), 2u);
    // One port carries both mixes, so there is no need to join several.
    EXPECT_FALSE(controller->isMultiRouteAudioEnabled());
}

INSTANTIATE_TEST_SUITE_P(Routes, AudioRouteInterfaceArrivalTest,
                         ::testing::Values(InterfaceArrivalCase{"AfterTheSpeakerAlone", true},
                                           InterfaceArrivalCase{"AsTheHeadphonesLeave", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioRouteTest, SplitOutputOnAStereoPortMapsOnlyTheMaster)
{
    cards.replug({kSpeaker});
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return controller->outputPorts().size() == 1; }));
    settings.set("DJTSplitOutput", Value(true));
    // The map has two entries, as a stereo port has no channels for a second pair.
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return outputMap() == std::vector<std::int32_t>{0, 1}; }));
    // No port is named for the cue, yet cueing stays possible: main mix and cue share the one
    // stereo pair.
    EXPECT_TRUE(controller->channelMapMonitorPortUID().empty());
    EXPECT_TRUE(model->mixer()->preCueingPossible());
}

TEST_F(AudioRouteTest, AUserChoiceOfOnePairForBothMixesMovesTheCueToTheNextPair)
{
    cards.replug({kUSB});
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return controller->outputPorts().size() == 1; }));
    cards.replug({kUSB, kPhones});
    // The output follows the new route on the session thread, after the route names both ports.
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] {
        return controller->isMultiRouteAudioEnabled() && outputMap() == std::vector<std::int32_t>{0, 1, 2, 3};
    }));
    // The four setters only note the choice, which gives both mixes the same pair;
    // updateChannelMap then resolves the clash and applies the result.
    controller->setChannelMapMasterPortUID("phones");
    controller->setChannelMapMasterPortChannel(0);
    controller->setChannelMapMonitorPortUID("phones");
    controller->setChannelMapMonitorPortChannel(0);
    controller->updateChannelMap();
    // The main mix keeps the chosen headphones and the cue moves to the interface, the only other
    // pair.
    EXPECT_EQ(controller->channelMapMonitorPortUID(), "usb");
    EXPECT_EQ(outputMap(), (std::vector<std::int32_t>{2, 3, 0, 1}));
}

// What else is going on when the headphones are pulled, and whether the decks may play on.
struct UnplugCase {
    const char* name;
    bool recording;
    bool splitOutput;   // a cue output on the remaining port
    bool keepsPlaying;
};

class AudioRouteUnplugTest : public AudioRouteTest, public ::testing::WithParamInterface<UnplugCase> {};

TEST_P(AudioRouteUnplugTest, PullingTheHeadphonesPausesTheDecksUnlessACueOutputOrARecordingExists)
{
    const UnplugCase& c = GetParam();
    ASSERT_TRUE(loadBothDecks());
    settings.set("DJTSplitOutput", Value(c.splitOutput));
    // The recording starts before the decks play and before the pull, so the engine finds it
    // running when the route changes.
    if (c.recording) model->recorder()->setIsRecording(true);
    playBothDecks();
    ASSERT_TRUE(decksPlaying());
    cards.replug({kSpeaker});
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return controller->outputPorts().size() == 1; }));
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return decksPlaying() == c.keepsPlaying; }));
    // Ends the recording before the fixture is torn down; in the other cases there is nothing to
    // stop.
    model->recorder()->setIsRecording(false);
}

INSTANTIATE_TEST_SUITE_P(Routes, AudioRouteUnplugTest,
                         ::testing::Values(UnplugCase{"NothingElse", false, false, false},
                                           UnplugCase{"Recording", true, false, true},
                                           UnplugCase{"SplitCue", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioRouteTest, BluetoothAsksForLongerBuffers)
{
    cards.replug({kSpeaker, kPhones, kBluetooth});
    platform::AudioSession& session = platform::AudioSession::shared();
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] {
        // At 44.1 kHz, 1024 frames last about 23 ms and the usual 128 about 3 ms. The session
        // takes a duration, so the frames are divided by its current rate.
        return session.preferredIOBufferDuration() == 1024.0 / session.sampleRate();
    }));
    // Taking the wireless port away has to bring the short buffer back, or the longer delay would
    // stay for the rest of the set.
    cards.replug({kSpeaker, kPhones});
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return session.preferredIOBufferDuration() == 128.0 / session.sampleRate(); }));
}

TEST_F(AudioRouteTest, ACardFailingMidSetCostsOneLogLineAndTheEngineGoesOnWithTheSameDecks)
{
    ASSERT_TRUE(loadBothDecks());
    qbtest::ManualOutputDevice* failing = cards.hardware().lastOpened();
    ASSERT_NE(failing, nullptr);
    // Starts deck 1 away from the beginning, so that a position lost in the restart would show.
    model->turntable1()->setStartPosition(2.0f);
    playBothDecks();
    std::vector<float> pulled;
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] {
        // This device renders only when pulled, so the test drives it inside the wait until deck 1
        // has passed its starting point.
        failing->pull(pulled, 512);   // the card plays
        return model->turntable1()->currentAudioTime() >= 2.0f;
    }));
    // Keeps the address, the URL and the number of opened devices from before the failure, to
    // compare them with the engine afterwards.
    QBAudioTurntable* deck1 = controller->turntable1();
    const platform::URL url = deck1->songURL();
    const std::size_t opened = cards.hardware().openedDevices().size();
    platform::LogCapture log;
    failing->fail();
    // Until the reset has been handled: a device opened for another reason (a late notice of
    // the set-up's route) must not end the wait before it.
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] {
        return log.count("Media services were reset") >= 1 && cards.hardware().openedDevices().size() > opened &&
               controller->isGraphRunning() && decksPlaying();
    }));
    EXPECT_EQ(log.count("Media services were reset"), 1u);
    // The deck has to be the same object as before: other parts may hold on to it across a
    // restart.
    EXPECT_EQ(controller->turntable1(), deck1);
    EXPECT_EQ(deck1->songURL(), url);
    EXPECT_TRUE(deck1->player().fileLoaded());
    EXPECT_NEAR(model->turntable1()->currentAudioTime(), 2.0f, 0.5f);   // the position kept
}

TEST_F(AudioRouteTest, APortThatRefusesToOpenCostsOneLogLineAndTheEngineGoesOn)
{
    // The refusal is arranged before the port appears, so the first attempt to open it fails.
    cards.hardware().refuseToOpen("bt");
    platform::LogCapture log;
    cards.replug({kSpeaker, kPhones, kBluetooth});
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return log.count("could not be opened") >= 1; }));
    // The graph must be running although the newest port could not be used.
    EXPECT_TRUE(controller->isGraphRunning());
}

// A card that takes only its own rate or buffer, from the engine's first open on.
struct RefusalCase {
    const char* name;
    double rate;            // 0: takes the rate asked
    std::uint32_t frames;   // 0: takes the buffer asked
};

struct RefusingSoundCards {
    // Runs before the engine exists, so its very first attempt to open a card already meets the
    // refusal.
    explicit RefusingSoundCards(const RefusalCase& refusal) { cards.hardware().takeOnly(refusal.rate, refusal.frames); }
    platform::LogCapture log;   // every thread: the session thread reopens
    qbtest::FakeAudioSessionScope cards{{kSpeaker, kPhones}};
};

// The refusing cards come first among the bases, because the fixture's constructor opens a card as
// it sets up the engine.
class AudioRouteRefusalTest : protected RefusingSoundCards,
                              public AudioEngineFixture,
                              public ::testing::WithParamInterface<RefusalCase> {
protected:
    // GetParam is static, so it can be used here although the base it comes from is built last.
    AudioRouteRefusalTest() : RefusingSoundCards(GetParam()) {}

    /// Runs what the set-up and the last change set going to its end: the session thread's
    /// jobs, the handlers they post to the main thread and what those ask of the session.
    void settle()
    {
        // One round is not enough: a job can post a handler to the main thread, and that handler
        // can ask the session for another job. Six rounds let such a chain run out.
        for (int round = 0; round < 6; ++round) {
            // Two asked for: one periodic scan may come before the first.
            const std::size_t scans = cards.hardware().scans() + 2;
            platform::AudioSession::shared().rescan();
            platform::AudioSession::shared().rescan();
            // The scan count shows that the session thread has come past the jobs given to it
            // before, while the wait lets the main thread run its handlers.
            ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return cards.hardware().scans() >= scans; }));
        }
    }
    /// Whether the card the engine plays to now carries deck 1's tone at the rate it took.
    bool cardPlaysTheDecks()
    {
        qbtest::ManualOutputDevice* card = cards.hardware().lastOpened();
        if (!card) return false;
        std::vector<float> pulled;
        return MainLoopWaiter::runUntil([&] {
            // A pull that yields nothing is not a failure yet; the next look tries again until the
            // wait runs out.
            if (!card->pull(pulled, 4096)) return false;
            // The samples are interleaved, so the left channel is every channelCount-th one: with
            // four channels, the indices 0, 4, 8 and so on.
            std::vector<float> left(pulled.size() / card->channelCount());
            for (std::size_t i = 0; i < left.size(); ++i) left[i] = pulled[i * card->channelCount()];
            // Half the tone's amplitude, 0.2, is enough to tell a playing deck from silence
            // without depending on exact levels.
            return qbtest::SignalProbe::peak(left) > 0.5 * kAmplitude;
        });
    }
};

TEST_P(AudioRouteRefusalTest, ACardRefusingTheRateOrBufferCostsOneLogLineAndTheEngineGoesOn)
{
    const RefusalCase& c = GetParam();
    ASSERT_TRUE(loadBothDecks());
    playBothDecks();
    // Lets late work finish before counting, so that a second opening or a repeated log line would
    // be seen.
    settle();
    EXPECT_EQ(cards.hardware().openedDevices().size(), 1u);
    EXPECT_EQ(log.count("refuses"), 1u) << ::testing::PrintToString(log.lines());
    ASSERT_NE(cards.hardware().lastOpened(), nullptr);
    // A 0 in the case means that the card accepts what is asked, so the engine's own 44100 Hz and
    // 128 frames are expected there.
    EXPECT_EQ(cards.hardware().lastOpened()->sampleRate(), c.rate > 0 ? c.rate : 44100.0);
    EXPECT_EQ(cards.hardware().lastOpened()->framesPerBuffer(), c.frames > 0 ? c.frames : 128u);
    EXPECT_TRUE(controller->isGraphRunning());
    EXPECT_TRUE(cardPlaysTheDecks());

    // A new route is a real reopen: the card left is asked once, and refuses once.
    cards.replug({kSpeaker});
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return controller->channelMapMasterPortUID() == "speaker"; }));
    settle();
    // The totals grow by exactly one opened device and one log line, so the engine did not keep
    // asking the new card for what it refuses.
    EXPECT_EQ(cards.hardware().openedDevices().size(), 2u);
    EXPECT_EQ(log.count("refuses"), 2u) << ::testing::PrintToString(log.lines());
    playBothDecks();   // pulling the headphones paused them
    EXPECT_TRUE(cardPlaysTheDecks());
}

INSTANTIATE_TEST_SUITE_P(Routes, AudioRouteRefusalTest,
                         ::testing::Values(RefusalCase{"RateRefused", 48000.0, 0},
                                           RefusalCase{"BufferRefused", 0.0, 1024},
                                           RefusalCase{"BothRefused", 48000.0, 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioRouteTest, AnInterruptionStopsTheGraphAndItsEndWithResumeStartsItAgain)
{
    ASSERT_TRUE(controller->isGraphRunning());
    platform::AudioSession::shared().interrupt(platform::AudioSessionInterruptionType::began);
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return !controller->isGraphRunning(); }));
    EXPECT_TRUE(controller->sessionInterrupted());
    // Starting again depends on the resume option passed with the end of the interruption.
    platform::AudioSession::shared().interrupt(platform::AudioSessionInterruptionType::ended,
                                               platform::kAudioSessionInterruptionOptionShouldResume);
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return controller->isGraphRunning(); }));
    EXPECT_FALSE(controller->sessionInterrupted());
}

// The application's state: leaving and entering the active state, and the foreground.
void post(const std::string& name) { platform::NotificationCenter::defaultCenter().post(name); }

/// Marks library-wide analysis as running while it lives.
class LibraryAnalysisScope {
public:
    explicit LibraryAnalysisScope(bool running) { set(running); }
    // Writes false and not the former value, so the mark does not carry over into later tests; two
    // of these scopes must therefore not overlap.
    ~LibraryAnalysisScope() { set(false); }

private:
    static void set(bool running)
    {
        DJTApplicationStateController::applicationUserInfo()->setObjectForKey(
            Value(running), DJTApplicationStateController::kAnalyzeLibraryActiveKey);
    }
};

struct ResignCase {
    const char* name;
    bool deckPlays;
    bool analysing;
    bool graphRuns;   // after leaving the active state
};

class AudioActivationResignTest : public AudioRouteTest, public ::testing::WithParamInterface<ResignCase> {};

TEST_P(AudioActivationResignTest, LeavingTheActiveStateStopsTheGraphUnlessSomethingPlaysOrTheLibraryIsAnalysed)
{
    const ResignCase& c = GetParam();
    ASSERT_TRUE(loadTone(1, kTone1));
    if (c.deckPlays) model->turntable1()->setIsPlaying(true);
    // Set before the notification below, since the engine decides while it handles that
    // notification.
    const LibraryAnalysisScope analysis(c.analysing);
    ASSERT_TRUE(controller->isGraphRunning());
    post(platform::kApplicationWillResignActiveNotification);
    EXPECT_FALSE(controller->isApplicationActive());
    // The graph has a reason to go on only if a deck plays or the analysis runs; with neither it
    // stops within the call.
    EXPECT_EQ(controller->isGraphRunning(), c.graphRuns);
    // The rest concerns the end of the last deck, so the cases without a playing deck finish here.
    if (!c.deckPlays) return;
    model->turntable1()->setIsPlaying(false);   // the last deck stops while inactive
    EXPECT_FALSE(controller->isGraphRunning());
}

INSTANTIATE_TEST_SUITE_P(Activation, AudioActivationResignTest,
                         ::testing::Values(ResignCase{"NothingPlays", false, false, false},
                                           ResignCase{"ADeckPlays", true, false, true},
                                           ResignCase{"TheLibraryIsAnalysed", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A deck state and a crossfader position, which together decide whether anything can be heard.
struct InactiveTimerCase {
    const char* name;
    bool deckPlays;
    float crossfader;   // 0: deck 1's side
    bool graphRuns;     // after the timer
};

class AudioInactiveTimerTest : public AudioRouteTest, public ::testing::WithParamInterface<InactiveTimerCase> {};

TEST_P(AudioInactiveTimerTest, TheInactiveTimerStopsARunningGraphOnlyWhileNothingIsHeard)
{
    const InactiveTimerCase& c = GetParam();
    ASSERT_TRUE(loadTone(1, kTone1));
    // At 1.0 the crossfader silences deck 1, so it plays without being heard and must not keep the
    // graph running.
    model->setValueForKeyPath(Value(c.crossfader), platform::KeyPath("mixer.masterCrossfade"));
    if (c.deckPlays) model->turntable1()->setIsPlaying(true);
    ASSERT_TRUE(controller->isGraphRunning());
    // Calls the timer's handler directly, which saves waiting for the timer.
    controller->appInactiveTimer();
    EXPECT_EQ(controller->isGraphRunning(), c.graphRuns);
    // It never starts a stopped graph.
    controller->stopGraph();
    controller->appInactiveTimer();
    EXPECT_FALSE(controller->isGraphRunning());
}

INSTANTIATE_TEST_SUITE_P(Activation, AudioInactiveTimerTest,
                         ::testing::Values(InactiveTimerCase{"NothingPlays", false, 0.0f, false},
                                           InactiveTimerCase{"ADeckIsHeard", true, 0.0f, true},
                                           InactiveTimerCase{"ThePlayingDeckIsFadedOut", true, 1.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioRouteTest, StoppingTheLastDeckInFrontLeavesTheGraphRunning)
{
    ASSERT_TRUE(loadTone(1, kTone1));
    // Leaves the active state and returns, so the engine has to forget that it was inactive; while
    // inactive, the stop of the last deck would stop the graph.
    post(platform::kApplicationWillResignActiveNotification);
    post(platform::kApplicationDidActivateNotification);
    model->turntable1()->setIsPlaying(true);
    model->turntable1()->setIsPlaying(false);
    EXPECT_TRUE(controller->isApplicationActive());
    EXPECT_TRUE(controller->isGraphRunning());
}

// The notification is held by address, which lets the test tell below which of the two it has been
// given.
struct ActivationCase {
    const char* name;
    const std::string* notification;
    bool interrupted;   // an interruption stopped the graph before
    bool graphRuns;     // after the notification
};

class AudioActivationTest : public AudioRouteTest, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(AudioActivationTest, BecomingActiveStartsTheGraphUnlessAnInterruptionHoldsItAndTheForegroundAlways)
{
    const ActivationCase& c = GetParam();
    // No deck plays, so leaving the active state stops the graph and each case starts from the
    // same point.
    post(platform::kApplicationWillResignActiveNotification);
    ASSERT_FALSE(controller->isGraphRunning());
    if (c.interrupted) {
        // The graph is started again so that the interruption finds it running and is what stops
        // it.
        controller->startGraph();
        // Goes straight to the handler rather than through the session, so the effect is there
        // without waiting.
        controller->handleAudioSessionInterruptionTypeWithOptions(
            std::int32_t(platform::AudioSessionInterruptionType::began), 0);
        ASSERT_TRUE(controller->sessionInterrupted());
    }
    post(*c.notification);
    EXPECT_EQ(controller->isGraphRunning(), c.graphRuns);
    // Either notification clears the interruption, even where the graph stays stopped for now.
    EXPECT_FALSE(controller->sessionInterrupted());
    // Only becoming active sets up the timer that looks after the start; entering the foreground
    // does not.
    EXPECT_EQ(controller->hasGraphStartSafetyTimer(), c.notification == &platform::kApplicationDidActivateNotification);
    post(platform::kApplicationWillResignActiveNotification);
    // Leaving the active state has to cancel the timer, or it would start the graph again while
    // the application is inactive.
    EXPECT_FALSE(controller->hasGraphStartSafetyTimer());
}

INSTANTIATE_TEST_SUITE_P(
    Activation, AudioActivationTest,
    ::testing::Values(ActivationCase{"Active", &platform::kApplicationDidActivateNotification, false, true},
                      ActivationCase{"ActiveAfterAnInterruption", &platform::kApplicationDidActivateNotification, true, false},
                      ActivationCase{"Foreground", &platform::kApplicationWillEnterForegroundNotification, false, true},
                      ActivationCase{"ForegroundAfterAnInterruption", &platform::kApplicationWillEnterForegroundNotification,
                                     true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioRouteTest, AGraphFoundStoppedAfterBecomingActiveIsStartedAgain)
{
    // Sets up the timer whose work is tested here.
    post(platform::kApplicationDidActivateNotification);
    controller->stopGraph();   // as if the start had not taken
    platform::LogCapture log;
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return controller->isGraphRunning(); }, std::chrono::seconds(60)));
    // One restart is enough, and the timer is gone afterwards, so it does not go on checking.
    EXPECT_EQ(log.count("graph safety restart"), 1u);
    EXPECT_FALSE(controller->hasGraphStartSafetyTimer());
}

// A port, a deck state and whether becoming active should restart the graph to change its buffer.
struct BufferCase {
    const char* name;
    bool bluetooth;
    bool deckPlays;
    bool restarts;
};

class AudioActivationBufferTest : public AudioRouteTest, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(AudioActivationBufferTest, BecomingActiveWithALongBufferRestartsTheGraphWhileNothingIsHeard)
{
    const BufferCase& c = GetParam();
    ASSERT_TRUE(loadTone(1, kTone1));
    if (c.bluetooth) cards.replug({kSpeaker, kPhones, kBluetooth});
    platform::AudioSession& session = platform::AudioSession::shared();
    const double frames = c.bluetooth ? 1024.0 : 128.0;
    // Waits until the buffer is really in use and the graph runs again, so that the route change's
    // own reopening is not counted as the restart.
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] {
        return session.IOBufferDuration() == frames / session.sampleRate() && controller->isGraphRunning();
    }));
    if (c.deckPlays) model->turntable1()->setIsPlaying(true);
    // Requests to the hardware are counted from here: a restart shows as at least one more.
    const std::size_t opened = cards.hardware().requests().size();
    platform::LogCapture log;
    post(platform::kApplicationDidActivateNotification);
    EXPECT_TRUE(controller->isGraphRunning());
    // A long buffer is renewed only while nothing is heard, since a restart would interrupt a
    // playing deck; a short one needs no change.
    EXPECT_EQ(cards.hardware().requests().size() > opened, c.restarts);
    EXPECT_EQ(log.count("Changed buffer size: 1024"), c.restarts ? 1u : 0u);
    model->turntable1()->setIsPlaying(false);
}

INSTANTIATE_TEST_SUITE_P(Activation, AudioActivationBufferTest,
                         ::testing::Values(BufferCase{"Bluetooth", true, false, true},
                                           BufferCase{"BluetoothWhileADeckPlays", true, true, false},
                                           BufferCase{"ShortBuffer", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
