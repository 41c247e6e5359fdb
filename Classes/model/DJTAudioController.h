#pragma once
#include "Classes/DJAudioUnits/DJNode.h"
#include "Classes/audio/DJTMatrixMixer.h"
#include "Classes/audio/QBMainMixer.h"
#include "Classes/model/QBAudioController.h"
#include "Platform/Foundation/Observation.h"

#include <cstdint>
#include <vector>

namespace platform {
class OutputProcessor;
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
    /// Frames per slice of the graph's mixers.
    static constexpr std::uint32_t kMaximumFramesPerSlice = 4096;
    static constexpr std::uint32_t kMatrixInputBusCount = 5;
    static constexpr std::uint32_t kRecPlayerBus = 4;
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

private:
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
    bool m_audioSetupInitialized = false;
};
