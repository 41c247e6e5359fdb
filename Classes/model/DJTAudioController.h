#pragma once
#include "Classes/DJAudioUnits/DJNode.h"
#include "Classes/audio/DJTMatrixMixer.h"
#include "Classes/audio/DJTOutputChannelMap.h"
#include "Classes/audio/QBMainMixer.h"
#include "Classes/model/QBAudioController.h"
#include "Platform/Audio/AudioSessionPort.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class OutputProcessor;
class Timer;
}

/// The concrete audio controller: builds the engine when the main window first shows — the
/// graph (output unit ← matrix mixer ← a deck mixer per deck, plus the two sampler mixers),
/// the decks' chains, the limiter on the matrix output and the main mixer that sets the
/// matrix levels — binds the mixer model to the main mixer and the limiter, sets up the audio
/// session, starts the graph and tells the model that audio is set up. Matrix inputs: 0 deck 1,
/// 1 deck 2, 2 and 3 the samplers, 4 the preview and recording player; outputs 0–1 the main
/// mix, 2–3 the cue mix. One per process, made by the object factory; main thread.
class DJTAudioController final : public QBAudioController {
    QB_OBJECT(DJTAudioController)
public:
    static inline const platform::Key kMixer{"mixer"};
    static inline const platform::Key kMultiRouteAudioEnabled{"multiRouteAudioEnabled"};
    static inline const platform::Key kOutputPorts{"outputPorts"};
    static inline const platform::Key kChannelMapMasterPortUID{"channelMapMasterPortUID"};
    static inline const platform::Key kChannelMapMonitorPortUID{"channelMapMonitorPortUID"};
    static inline const platform::Key kChannelMapMasterPortChannel{"channelMapMasterPortChannel"};
    static inline const platform::Key kChannelMapMonitorPortChannel{"channelMapMonitorPortChannel"};
    /// Seconds after a reset before a graph that still does not run is rebuilt once more.
    static constexpr double kResetRetryDelay = 3.0;
    /// Seconds after becoming active before a graph found stopped is started again.
    static constexpr double kGraphSafetyStartDelay = 4.0;
    /// An I/O buffer longer than this was not the one the engine asked for, unless the route
    /// is Bluetooth: becoming active asks for it again.
    static constexpr double kLongestUsualIOBufferDuration = 0.006;
    /// Frames per slice of the graph's mixers.
    static constexpr std::uint32_t kMaximumFramesPerSlice = 4096;
    static constexpr std::uint32_t kMatrixInputBusCount = 5;
    static constexpr std::uint32_t kRecPlayerBus = 4;
    /// Matrix inputs of sampler 1 and sampler 2.
    static constexpr std::uint32_t kFirstSamplerBus = 2;
    /// Buses of each sampler mixer: six on a tablet, four on other devices.
    static std::uint32_t samplerBusCount();

    /// The one controller, made (and started) on first request.
    static platform::Ref<QBAudioController> sharedInstance();

    explicit DJTAudioController(DJModel& model);
    ~DJTAudioController() override;

    /// The set-up, run once when the main window first shows.
    void initializeAudioSetup() override;
    /// Builds the graph, or rebuilds it and hands the new units to the existing objects.
    void setupGraph();
    /// The mixer, limiter and split-output bindings; every one pushes at once but the master volume.
    void bindModelMixer();
    /// Follows the split-output setting and whether a deck plays.
    void startObserving();

    /// R: the decks' format. M: the matrix output's, with four channels.
    platform::StreamFormat renderFormat() const override { return customRenderChainFormat(); }
    static platform::StreamFormat mixerOutputRenderFormat() noexcept { return platform::StreamFormat::render(4); }
    void setRenderFormat(const platform::StreamFormat& format) override;
    void adjustMaximumFramesPerSliceForNodes(const std::vector<platform::Ref<DJNode>>& nodes);

    /// Amplitudes from the matrix's meters; 0 without a matrix.
    float currentMeteringValueForChannelOnBus(std::uint32_t channel, std::uint32_t bus) override;
    float currentMeteringValueForOutputChannel(std::uint32_t channel) override;
    /// The matrix mixer: the mix is recorded from its output.
    platform::AudioProcessor* recordingAU() override;
    /// The preview and recording player on matrix input 4, made on first request.
    platform::Ref<QBAudioFilePlayer> recPlayer() override;

    platform::Ref<QBMainMixer> mixer() const { return m_mainMixer; }
    platform::Ref<DJTMatrixMixer> mainMatrixMixer() const { return m_mainMatrixMixer; }
    platform::OutputProcessor* outputAudioUnit() const noexcept { return m_outputAudioUnit; }

    // The audio session's part of the set-up.
    void configureAudioSession();
    /// 128 frames at the hardware rate, 1,024 when the route is Bluetooth.
    void setIOBufferDuration();
    /// The route has more than three output channels: a cue output of its own.
    bool hasMultiChannelOutput() const;
    void updateMultiChannelOutput();
    /// The decks mix to mono with split output or a mono route.
    void updateMonoConversionEnabled();
    /// A cue output exists with split output or a multi-channel route.
    void updatePreCueingPossible();

    // Routes and channel maps (the audio-devices panel reads and sets these).
    static constexpr bool isMultiRouteAudioSupported() noexcept { return true; }
    /// The session plays to every output at once.
    bool isMultiRouteAudioEnabled() const;
    /// Sets the multi-route or the playback category; nothing when it is already so.
    void setMultiRouteAudioEnabled(bool enabled);
    /// Multi-route on exactly while headphones and an interface are both there (the previous
    /// route is not needed for that); then the output flags and the default map.
    void updateMultiChannelAudioWithPreviousRoute(const platform::AudioSessionRouteDescription* previous);
    /// The current route's ports, as port descriptions, in order.
    platform::ValueArray outputPorts() const;
    std::uint32_t outputChannelPairCount() const;
    /// The port of channel pair `index` and the pair's first channel; null past the last pair.
    platform::Ref<platform::AudioSessionPortDescription> outputPortForChannelPairIndex(std::uint32_t index,
                                                                                     std::uint64_t* channel) const;
    /// Chooses master and monitor for the route and the split-output setting, then maps them.
    void resetDefaultChannelMap();
    /// Gives the output unit the map of the chosen master and monitor.
    void updateChannelMap();
    /// The chosen pairs; each change is announced under its key.
    const std::string& channelMapMasterPortUID() const noexcept { return m_channelMap.master.portUID; }
    void setChannelMapMasterPortUID(std::string uid);
    const std::string& channelMapMonitorPortUID() const noexcept { return m_channelMap.monitor.portUID; }
    void setChannelMapMonitorPortUID(std::string uid);
    std::uint64_t channelMapMasterPortChannel() const noexcept { return m_channelMap.master.channel; }
    void setChannelMapMasterPortChannel(std::uint64_t channel);
    std::uint64_t channelMapMonitorPortChannel() const noexcept { return m_channelMap.monitor.channel; }
    void setChannelMapMonitorPortChannel(std::uint64_t channel);

    // The session's notifications, handled on the main thread.
    /// Began (1): stops a running graph and remembers it; ended (0) with the should-resume
    /// option: reactivates the session and starts a graph the interruption stopped.
    void handleAudioSessionInterruptionTypeWithOptions(std::int32_t type, std::int32_t options);
    /// An output left (2): the decks pause unless a cue output or a recording exists; then
    /// the ports, the buffer, the multi-route decision and the cue flags follow the route.
    void handleAudioSessionRouteChangeReasonWithPreviousRoute(std::int32_t reason,
                                                              const platform::AudioSessionRouteDescription* previous);
    /// Rebuilds the engine; a graph that still does not run gets one more rebuild 3 s later.
    void handleAudioSessionMediaServicesWereReset();
    /// Disposes of the graph and builds a new one for the same decks, players and mixer
    /// wrappers, which keep their files and positions; the decks play on as they did.
    void resetAudioSetup();
    bool sessionInterrupted() const noexcept { return m_sessionInterrupted; }

    // The application's state, followed from the set-up on.
    /// Leaving the active state: the safety start is dropped and the graph stops, unless the
    /// library is being analysed or anything can be heard.
    void handleEnterInactiveState();
    /// Becoming active: starts the graph unless an interruption holds it, arms the safety
    /// start and runs the buffer-size workaround.
    void handleEnterActiveState();
    /// Coming back from the background: starts the graph when it is not running.
    void handleEnterForeground();
    /// Quitting: the safety start is dropped and the graph stops, so that the output device
    /// ends cleanly (a file output finishes its file) before the process ends.
    void handleWillTerminate();
    /// The safety start: a graph found stopped is started again.
    void graphSafetyStartTimer();
    /// Stops a running graph while nothing can be heard. Nothing schedules it: leaving the
    /// active state and a deck stopping while inactive decide at once.
    void appInactiveTimer();
    /// A buffer longer than 6 ms is asked for again by restarting the graph; only while
    /// nothing can be heard, so that focusing the window never breaks the music.
    void workAroundExternallyModifiedBufferSize();
    /// The program counts as active until it is told otherwise.
    bool isApplicationActive() const noexcept { return m_applicationActive; }
    bool hasGraphStartSafetyTimer() const noexcept { return m_graphStartSafetyTimer != nullptr; }

private:
    void observeAudioSession();
    void stopObservingAudioSession();
    void registerForNotifications();
    void dropGraphStartSafetyTimer();
    /// Takes `choice` as the chosen pairs, announcing each of the four values that changed.
    void setChannelMap(DJTOutputChannelMap::Choice choice);
    bool splitOutputSetting() const;
    void splitOutputDidChange();
    void anyTurntablePlayingDidChange(bool playing);
    platform::AudioProcessor* unitOf(const platform::Ref<DJNode>& node) const;

    platform::Ref<DJModelChangeDispatcher> m_modelMixerChangeDispatcher;
    platform::Ref<QBMainMixer> m_mainMixer;
    platform::OutputProcessor* m_outputAudioUnit = nullptr;   // the graph owns it
    platform::Ref<DJTMatrixMixer> m_mainMatrixMixer;
    platform::Ref<DJNode> m_matrixNode;
    std::array<platform::Ref<DJNode>, 2> m_deckMixerNodes;
    std::array<platform::Ref<DJNode>, 2> m_samplerMixerNodes;
    std::vector<platform::Observation> m_observations;
    std::vector<platform::NotificationCenter::Token> m_sessionObservations;
    std::vector<platform::NotificationCenter::Token> m_applicationObservations;
    std::shared_ptr<platform::Timer> m_graphStartSafetyTimer;
    bool m_applicationActive = true;
    DJTOutputChannelMap::Choice m_channelMap;
    bool m_sessionInterrupted = false;
    bool m_audioSetupInitialized = false;
};
