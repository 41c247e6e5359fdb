// Automix through the whole engine, rendered offline: three tone tracks from the play queue,
// two files among them that cannot be played, each transition in turn.
#include "Classes/core/Mixer.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/automix/QBRampController.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/decks/queue/QBQueueController.h"
#include "Classes/tracks/QBSongLoaderCommands.h"
#include "OfflineDeckChain.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"

#include "Support/SignalProbe.h"
#include "Support/ToneWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Ref;
using qbtest::ToneWindows;

constexpr double kTrackSeconds = 40.0;
constexpr float kToneAmplitude = 0.25f;
// Whole periods in a 10 ms window.
const std::vector<double> kTones{500.0, 700.0, 1100.0};
constexpr std::size_t kWindow = 441;
constexpr double kWindowSeconds = double(kWindow) / qbtest::OfflineDeckChain::kSampleRateHz;
constexpr double kQuietDb = -60.0;
// A track sounds when its tone lasts 0.1 s: the equaliser's steps as it sweeps put short
// sidebands of one tone beside the others.
constexpr std::size_t kShortestSound = 10;

/// The song loader as the program's loads a track it is handed, without the record flying in:
/// the deck takes the track and loads its file.
class DeckSongLoader : public platform::Object, public QBSongLoaderCommands {
public:
    bool copyAudioFile(const std::string&) override { return false; }
    void loadMediaObjectOnTurntableShowingErrors(const platform::Value& item, Turntable& deck, bool) override
    {
        if (const Ref<QBTrack> track(item.as<QBTrack>()); track) deck.setSongTrack(track);
    }
};

class AutomixRenderTest : public ::testing::TestWithParam<const char*> {
protected:
    AutomixRenderTest()
    {
        QBSongLoaderCommands::applicationLoader() = loader.get();
        ramp->setModel(chain.model.get());
        ramp->setTransitionClassName(GetParam());
        ramp->setCrossfadeDuration(3.0f);
        defaults->setBoolForKey(true, "QBQueueRemoveTrackWhenPlayed");
        defaults->setDoubleForKey(10.0, "DJAutomixVirtualOutPoint");
    }
    ~AutomixRenderTest() override
    {
        chain.model->setAutomix(false);
        ramp->stopRamping();
        QBSongLoaderCommands::applicationLoader() = nullptr;
    }

    Ref<QBTrack> toneTrack(const std::string& name, double hz)
    {
        const auto frames = std::size_t(kTrackSeconds * qbtest::OfflineDeckChain::kSampleRateHz);
        return qbtest::OfflineDeckChain::fileTrack(chain.writeTrack(name + ".wav", qbtest::SignalProbe::sine(hz, frames, kToneAmplitude)));
    }
    /// A track made while its file played; the file then went bad: `bytes` replace it, or
    /// with none it is gone.
    Ref<QBTrack> brokenTrack(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const Ref<QBTrack> track = toneTrack(name, 300.0);
        const std::string path = chain.files.folder().pathOf(name + ".wav");
        if (bytes.empty()) std::filesystem::remove(path);
        else chain.files.writeBytes(name + ".wav", bytes);
        return track;
    }

    qbtest::OfflineDeckChain chain;
    Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(chain.files.folder().pathOf("settings.plist"));
    Ref<DeckSongLoader> loader = platform::make<DeckSongLoader>();
    Ref<QBQueueController> queue = platform::make<QBQueueController>(*chain.model, *defaults, chain.files.folder().pathOf("Queue.plist"));
    Ref<QBRampController> ramp = platform::make<QBRampController>();
    Ref<QBAutomixController> automix = platform::make<QBAutomixController>(*chain.model, queue.get(), *ramp, *defaults);
};

TEST_P(AutomixRenderTest, PlaysTheQueueInOrderWithoutAGapSkippingWhatCannotPlayAndLetsTheLastTrackEnd)
{
    std::vector<Ref<QBTrack>> tracks{toneTrack("A", kTones[0]), brokenTrack("bad1", std::vector<std::uint8_t>(300, 0x5a)),
                                     toneTrack("B", kTones[1]), brokenTrack("bad2", {}), toneTrack("C", kTones[2])};
    for (const Ref<QBTrack>& track : tracks) {
        ASSERT_TRUE(track);
        queue->addTrack(*track);
    }
    platform::LogCapture log;
    ASSERT_TRUE(automix->toggleAutomix());

    // When the crossfader sweeps, and whether automix still runs once the last track is on air.
    std::vector<ToneWindows::Stretch> ramps;
    bool wasRamping = false;
    std::optional<bool> automixOnWhenTheLastTrackWentOnAir;
    chain.startRender();
    chain.render(3.0 * kTrackSeconds - 15.0, [&] {
        const double now = chain.renderedSeconds();
        if (ramp->isRamping() && !wasRamping) ramps.push_back({now, now});
        if (ramp->isRamping()) ramps.back().end = now;
        wasRamping = ramp->isRamping();
        const Ref<Turntable> active = automix->activeTurntable();
        const Ref<QBTrack> onAir = active ? active->songTrack() : nullptr;
        if (!automixOnWhenTheLastTrackWentOnAir && onAir && onAir->URL() == tracks[4]->URL() && !ramp->isRamping())
            automixOnWhenTheLastTrackWentOnAir = chain.model->automix();
    });
    const std::vector<std::vector<float>> channels = chain.finishRender();
    ASSERT_EQ(channels.size(), 4u);

    const std::vector<std::string> lines = log.lines();
    for (const char* bad : {"bad1.wav'", "bad2.wav'"}) {
        const auto reported = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with("Error opening file") && line.find(bad) != std::string::npos;
        });
        EXPECT_EQ(reported, 1) << bad << " in " << ::testing::PrintToString(lines);
    }
    EXPECT_EQ(automixOnWhenTheLastTrackWentOnAir, std::optional<bool>(false));
    EXPECT_FALSE(chain.model->automix());

    const auto present = ToneWindows::tonesPresent(channels[0], kTones, kWindow, kQuietDb, kShortestSound);
    std::vector<ToneWindows::Stretch> spans;
    for (std::size_t tone = 0; tone < kTones.size(); ++tone) spans.push_back(ToneWindows::span(present, tone, kWindow));
    for (std::size_t tone = 1; tone < kTones.size(); ++tone) {
        EXPECT_LT(spans[tone - 1].start, spans[tone].start) << "track " << tone;
        EXPECT_LT(spans[tone - 1].end, spans[tone].end) << "track " << tone;
    }
    // The last track plays to its end.
    EXPECT_NEAR(spans[2].length(), kTrackSeconds, 0.05);

    // No gap from the first track's start to the last one's end (the windows in which they
    // start and end are partly silent).
    const std::vector<double> levels = ToneWindows::levelsDb(channels[0], kWindow);
    const auto firstWindow = std::size_t(std::lround(spans[0].start / kWindowSeconds)) + 1;
    const auto lastWindow = std::size_t(std::lround(spans[2].end / kWindowSeconds)) - 1;
    ASSERT_LT(firstWindow, lastWindow);
    for (std::size_t window = firstWindow; window < lastWindow; ++window)
        ASSERT_GE(levels[window], kQuietDb) << "at " << double(window) * kWindowSeconds << " s";

    const std::vector<ToneWindows::Stretch> overlaps = ToneWindows::overlaps(present, kWindow);
    EXPECT_EQ(overlaps.size(), 2u);
    for (const ToneWindows::Stretch& overlap : overlaps) {
        EXPECT_LE(overlap.length(), 3.1) << "from " << overlap.start << " s";
        const bool inARamp = std::any_of(ramps.begin(), ramps.end(), [&](const ToneWindows::Stretch& r) {
            return r.start - 0.02 <= overlap.start && overlap.end <= r.end + 0.02;
        });
        EXPECT_TRUE(inARamp) << "overlap from " << overlap.start << " s to " << overlap.end << " s outside the crossfades";
    }
}

INSTANTIATE_TEST_SUITE_P(Transitions, AutomixRenderTest, ::testing::Values("DJTransition", "DJEQTransition"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
