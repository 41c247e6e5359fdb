#pragma once
#include "Classes/decks/DeckTestSettings.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/DJTAudioController.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include "Support/AudioFixtureFiles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QBTrack;
class Turntable;
namespace platform {
class FileAudioDevice;
}

namespace qbtest {

/// The engine as the program builds it — a model and its audio controller, set up by the main
/// window's notification — rendering offline into the stepped `file` device, one 512-frame
/// block at a time on the test thread. The main loop runs on a manual clock that each block
/// moves by its duration, so the model's timers (sync, transitions, automix) run at audio
/// time. Between blocks the decks' feeders are given the time to carry out what the last
/// block asked of them and to stay ahead, and a load in progress is waited for, so a loaded
/// machine renders the same audio as an idle one. Test thread (the main thread).
class OfflineDeckChain {
public:
    static constexpr double kSampleRateHz = 44100.0;
    static constexpr std::uint32_t kBlockFrames = 512;

    OfflineDeckChain();
    ~OfflineDeckChain();
    OfflineDeckChain(const OfflineDeckChain&) = delete;
    OfflineDeckChain& operator=(const OfflineDeckChain&) = delete;

    /// Writes `samples` as a stereo WAV named `name` (both channels alike); its path.
    std::string writeTrack(const std::string& name, const std::vector<float>& samples) const;
    /// A file track over the file at `path`, as the library makes one.
    static platform::Ref<QBTrack> fileTrack(const std::string& path);
    /// Loads `track` on deck `number` and waits until it loaded (true) or failed; then gives
    /// its song `beats` at `bpm` when there are any, as an analysis would.
    bool load(std::int32_t number, const platform::Ref<QBTrack>& track, const std::vector<double>& beats = {},
              double bpm = 0.0);

    /// Moves the output to a new stepped file device; the decks that play go on.
    void startRender();
    /// Renders `seconds` (rounded up to whole blocks), calling `afterBlock` after each.
    void render(double seconds, const std::function<void()>& afterBlock = {});
    /// Seconds rendered since startRender().
    double renderedSeconds() const noexcept { return double(m_blocks) * kBlockFrames / kSampleRateHz; }
    /// Ends the render and answers its four channels (main pair, cue pair).
    std::vector<std::vector<float>> finishRender();

    Turntable& deck(std::int32_t number) const;
    /// Turns the main loop without moving the clock until `done` (true) or a long time-out.
    bool waitUntil(const std::function<bool()>& done);

    SettingsScope settings{{{"DJAutoPlay", platform::Value(false)},
                            {"DJAutoJumpToStart", platform::Value(false)},
                            {"QBLimiterEnabled", platform::Value(true)},
                            {"DJTSplitOutput", platform::Value(false)}}};
    AudioFixtureFiles files;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    platform::RunLoopDriver driver{platform::RunLoop::main(), clock};
    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::Ref<DJTAudioController> controller = platform::make<DJTAudioController>(*model);

private:
    /// Waits for loads in progress and for each loaded deck's feeder to have run a whole round
    /// after the last block and to hold a few blocks ahead (or the file's end).
    void keepDecksFed();

    platform::FileAudioDevice* m_device = nullptr;   // the output unit owns it
    std::string m_path;
    std::uint64_t m_blocks = 0;
    int m_renders = 0;
};

}  // namespace qbtest
