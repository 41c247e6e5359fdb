#pragma once
#include "Classes/DJAudioUnits/DJGraph.h"
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Classes/audio/DJRecorder.h"
#include "Classes/audio/QBAudioSamplerContainer.h"
#include "Classes/audio/QBLimiter.h"
#include "Classes/core/DJModelChangeDispatcher.h"
#include "Classes/audio/QBAudioTurntable.h"
#include "Classes/decks/TurntableAudioTimeDelegate.h"
#include "Classes/model/QB3BandEQBinding.h"
#include "Classes/model/QBAudioSampleRecorderController.h"
#include "Platform/Audio/AudioProcessor.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Timer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

class DJModel;
class Turntable;

/// Posted by the main screen when it first comes on screen; the audio setup waits for it.
inline constexpr std::string_view QBApplicationDidShowMainWindow = "QBApplicationDidShowMainWindow";

/// The one owner of the audio engine: the graph, the two audio decks, the limiter and the
/// preview and recording player. It forwards model values to them through its change
/// dispatchers and carries audio state back into the model: each deck's position every 0.1 s,
/// meters and slicer positions when the main screen asks. It answers the decks' audio-time
/// questions. `DJTAudioController` builds the graph; this base holds what does not depend on
/// how it is built. One per process (`sharedInstance`, made through the concrete class);
/// main thread.
class QBAudioController : public platform::Object, public TurntableAudioTimeDelegate {
    QB_OBJECT(QBAudioController)
public:
    static inline const platform::Key kTurntable1{"turntable1"};
    static inline const platform::Key kTurntable2{"turntable2"};
    static inline const platform::Key kLimiter{"limiter"};
    static inline const platform::Key kRecPlayer{"recPlayer"};
    static inline const platform::Key kRealTimeFFTEnabled{"realTimeFFTEnabled"};
    static inline const platform::Key kIsRecording{"isRecording"};
    static inline const platform::Key kIsRecordingProcessing{"isRecordingProcessing"};
    /// Seconds between two writes of the recording's running time into the model.
    static constexpr double kRecordingTimeInterval = 1.0;
    /// Seconds between two position updates of the model.
    static constexpr double kTimeUpdateInterval = 0.1;

    /// The one audio controller; a first request made here instead of through the concrete
    /// class logs an error and gives nothing.
    static platform::Ref<QBAudioController> sharedInstance();
    /// The one audio controller if it was made; asking makes none and logs nothing.
    static platform::Ref<QBAudioController> existingInstance() { return sharedSlot(); }

    /// A controller of `model`'s decks; `init` starts it.
    explicit QBAudioController(DJModel& model);
    ~QBAudioController() override;
    /// Waits for the main window to run the audio setup and starts the position timer.
    void init();
    /// Builds the engine; nothing here.
    virtual void initializeAudioSetup() {}

    platform::Ref<DJGraph> graph() const { return m_graph; }
    QBAudioTurntable* turntable1() const { return m_audioTurntable[0].get(); }
    QBAudioTurntable* turntable2() const { return m_audioTurntable[1].get(); }
    /// The keys of deck `number`'s equaliser (1 or 2) that the model binds; null for another
    /// number or before the graph is built.
    QB3BandEQBinding* eqBinding(std::int32_t number) const noexcept
    {
        return number == 1 || number == 2 ? m_eqBindings[std::size_t(number - 1)].get() : nullptr;
    }
    /// Deck 1 or 2; null for any other number.
    QBAudioTurntable* turntableNumber(std::int32_t number) const;
    QBAudioTurntable* turntableForModelTurntable(const Turntable& deck) const;
    /// The preview and recording player; none in the base.
    virtual platform::Ref<QBAudioFilePlayer> recPlayer() { return m_recPlayer; }
    platform::Ref<QBLimiter> limiter() const { return m_limiter; }
    void setLimiter(platform::Ref<QBLimiter> limiter) { m_limiter = std::move(limiter); }
    bool realTimeFFTEnabled() const noexcept { return m_realTimeFFTEnabled; }
    void setRealTimeFFTEnabled(bool enabled) { m_realTimeFFTEnabled = enabled; }

    /// The decks' chains' format: 44.1 kHz, 32-bit float, non-interleaved, two channels.
    static platform::StreamFormat customRenderChainFormat() noexcept { return platform::StreamFormat::render(2); }
    virtual platform::StreamFormat renderFormat() const { return customRenderChainFormat(); }
    /// Must be overridden: throws std::logic_error here.
    virtual void setRenderFormat(const platform::StreamFormat& format);

    /// Starts a stopped graph; true when a start succeeded.
    bool startGraph();
    void stopGraph();
    void toggleGraph();
    bool isGraphRunning() const;

    /// Supplied by the concrete controller; the base logs a warning and gives 0 or nothing.
    virtual float currentMeteringValueForChannelOnBus(std::uint32_t channel, std::uint32_t bus);
    virtual float currentMeteringValueForOutputChannel(std::uint32_t channel);
    virtual platform::AudioProcessor* recordingAU();

    // TurntableAudioTimeDelegate
    float currentAbsoluteTimeForTurntable(Turntable& deck) override;
    float currentSlipModeTimeForTurntable(Turntable& deck) override;
    bool isSlippingOnTurntable(Turntable& deck) override;
    float currentAudioRateForTurntable(Turntable& deck) override;
    void fillArrayForTurntable(Turntable& deck, float* spectrum, std::uint32_t bins, bool logarithmic,
                               bool smoothed) override;

    /// Whether something can be heard: the graph keeps running in the background for it.
    virtual bool isAnythingPlaying();

    /// The position timer's work: each deck's audio position into its song, in whole-second
    /// steps plus the first move away from 0.
    void updateCurrentTimeInModel();
    /// The decks' (and the active microphone's) and the output's meters into the model,
    /// written only when they moved by more than 0.05 or fell to 0.
    void updateMeteringInModel();
    /// Each deck's slicer positions from the beat at or before its position.
    void updateSliceInModel();
    /// Makes the controller every model deck's audio-time delegate.
    void setupAudioTimeDelegateInModel();

    /// Starts or stops recording the mix (bound to "recorder.isRecording"); nothing when the
    /// value equals whether the current recorder records. A start that is refused (a
    /// streaming track on a deck) or fails sets the model's flag back to NO.
    virtual void setIsRecording(bool recording);
    /// Whether the mix recorder records now.
    bool isRecording() const { return m_recorder && m_recorder->isRecording(); }
    /// The end of processing puts the model recorder's file into the recordings list.
    void setIsRecordingProcessing(bool processing);
    bool isRecordingProcessing() const;
    /// The mix recorder, present only while recording.
    platform::Ref<DJRecorder> recorder() const { return m_recorder; }
    /// A repeating timer that writes the seconds since now into "recorder.currentRecordingTime".
    void startRecordingTimer();
    /// Ends the timer and writes 0.
    void resetRecordingTimer();

    /// The sampler's audio side, connected into the graph first: every sampler value that
    /// reaches it through a key path joins the sampler to the graph.
    platform::Ref<QBAudioSamplerContainer> sampler();
    /// The sampler's audio side as it stands, connected or not.
    platform::Ref<QBAudioSamplerContainer> samplerContainer() const { return m_audioSamplerContainer; }
    platform::Ref<QBAudioSampleRecorderController> sampleRecorderController() const
    {
        return m_audioSampleRecorderController;
    }
    /// After a graph rebuild: a connected sampler's volumes written again, so the bindings
    /// carry them into the new mixer units.
    void reapplySamplerVolumes();

    /// The deck bindings (song, transport, cue points, rate source…) and the recorder's.
    void bindModel();
    /// The deck effect bindings (equaliser, filter, effect slots); every one pushes at once.
    void bindModelFX();
    /// The sampler's pads and volume and the sample recorders' paths and switches; changes
    /// only, empty values included (an emptied pad reaches its player).
    void bindSamplerModel();

protected:
    DJModel& model() const noexcept { return m_model; }
    /// Keeps `controller` as the shared instance; the concrete class's accessor uses it.
    static platform::Ref<QBAudioController>& sharedSlot();
    void logOverride(std::string_view operation) const;

    platform::Ref<DJGraph> m_graph;
    std::array<platform::Ref<QBAudioTurntable>, 2> m_audioTurntable;
    std::array<platform::Ref<QB3BandEQBinding>, 2> m_eqBindings;
    platform::Ref<QBAudioFilePlayer> m_recPlayer;
    platform::Ref<DJRecorder> m_recorder;
    std::shared_ptr<platform::Timer> m_updateTimer;
    platform::Ref<QBLimiter> m_limiter;
    platform::Ref<DJModelChangeDispatcher> m_modelChangeDispatcher;
    platform::Ref<DJModelChangeDispatcher> m_modelFxChangeDispatcher;
    platform::Ref<DJModelChangeDispatcher> m_samplerModelChangeDispatcher;
    platform::Ref<QBAudioSamplerContainer> m_audioSamplerContainer;
    platform::Ref<QBAudioSampleRecorderController> m_audioSampleRecorderController;
    bool m_realTimeFFTEnabled = false;

private:
    void timeTimerFired(platform::Timer& timer, const platform::Value& userInfo);
    void recUpdateTimer(platform::Timer& timer, const platform::Value& userInfo);
    void startRecording();
    void stopRecording();

    DJModel& m_model;
    platform::NotificationCenter::Token m_mainWindowObservation;
    std::shared_ptr<platform::Timer> m_timeTimer;
};
