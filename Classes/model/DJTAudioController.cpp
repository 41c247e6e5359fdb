/*
 * Builds and runs the audio graph: two deck mixers, two sampler mixers and a recording player feed
 * one matrix mixer, whose output goes to the device. initializeAudioSetup configures the session,
 * builds the graph, binds the model to it and starts it; resetAudioSetup rebuilds it after a media
 * services reset and hands the new units to the objects already made. Route changes end in
 * m_channelMap, which updateChannelMap turns into the output unit's map. m_applicationActive and
 * m_sessionInterrupted help decide when the graph stops and starts. Session notices are passed to
 * the main thread, where this state is changed.
 */
#include "Classes/model/DJTAudioController.h"

#include "Classes/DJAudioUnits/DJAudioStatus.h"
#include "Classes/DJAudioUnits/DJGraph.h"
#include "Classes/DJAudioUnits/DJNode.h"
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Classes/audio/DJTMatrixMixer.h"
#include "Classes/audio/QBCAAudioSampler.h"
#include "Classes/audio/QBLimiter.h"
#include "Classes/audio/QBMainMixer.h"
#include "Classes/core/Recorder.h"
#include "Classes/core/DJModelChangeDispatcher.h"
#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/audio/QBAudioTurntable.h"
#include "Classes/decks/ScratchingControllerSource.h"
#include "Classes/decks/Turntable.h"
#include "Classes/effects/QBFXContainer.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/QBRealTimeProcessingDelegate.h"
#include "Platform/Audio/AudioGraph.h"
#include "Platform/Audio/AudioSession.h"
#include "Platform/Audio/MatrixMixer.h"
#include "Platform/Audio/MixerParameter.h"
#include "Platform/Audio/MultichannelMixer.h"
#include "Platform/Audio/OutputProcessor.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/ApplicationNotifications.h"

#include <cmath>
#include <stdexcept>

namespace {

using platform::AudioScope;
using platform::ComponentMaker;
using platform::ComponentSubType;
using platform::ComponentType;
using platform::Value;

constexpr const char* kSplitOutputSetting = "DJTSplitOutput";
constexpr const char* kLimiterEnabledSetting = "QBLimiterEnabled";
constexpr double kPreferredSampleRate = 44100.0;
// Frames per buffer, turned into a duration by setIOBufferDuration. At 44100 Hz, 128 frames last
// about 2.9 ms and the 1024 used for Bluetooth about 23 ms.
constexpr double kIOBufferFrames = 128.0;
constexpr double kBluetoothIOBufferFrames = 1024.0;

// One link made by bindModelMixer: a key path on the model and the key path on this controller
// that follows it. A true now asks bind for an immediate push of the model's value, so a freshly
// built matrix does not wait for the next change.
struct MixerBindingRow {
    const char* handler;
    const char* model;
    bool now;
};

// The output volume is the one link made without an immediate push; on a first build setupGraph
// sets the starting volumes through setInitialVolumes.
constexpr MixerBindingRow kMixerBindings[] = {
    {"mixer.mainOutVolume", "mixer.masterVolume", false},
    {"mixer.masterCrossfade", "mixer.masterCrossfade", true},
    {"mixer.masterCrossfadeStyle", "mixer.masterCrossfadeStyle", true},
    {"mixer.preCueVolume", "mixer.preCueVolume", true},
    {"mixer.preCueMix", "mixer.preCueMix", true},
    {"mixer.preCueingPossible", "mixer.preCueingPossible", true},
};

// Bound once per deck with the deck number put in for %d. For deck 2 the gain row links
// turntable2.effects.gain.currentValue to mixer.turntable2Gain.
constexpr MixerBindingRow kDeckMixerBindings[] = {
    {"mixer.isPrecueing%d", "mixer.isPrecueing%d", true},
    {"mixer.turntable%dActive", "turntable%d.song.loadingSuccess", true},
    {"mixer.turntable%dInputVolume", "mixer.volumeEffectChannel%d.currentValue", true},
    {"mixer.turntable%dGain", "turntable%d.effects.gain.currentValue", true},
    {"mixer.turntable%dPan", "turntable%d.effects.pan.currentValue", true},
    {"mixer.turntable%dCrossfadeAssignment", "mixer.crossfadeAssignment%d", true},
};

// Replaces the first %d only and returns text without one unchanged, so a row must not hold the
// deck number twice: mixer.isPrecueing%d with 1 becomes mixer.isPrecueing1.
std::string withDeck(std::string text, std::int32_t number)
{
    const auto at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
    return text;
}

// Settings are reached through the model's userDefaults, so they can be observed and bound with
// the same calls as other model values.
std::string settingPath(const char* setting) { return std::string("userDefaults.") + setting; }

// The category wanted, or playback when the session does not offer it; no options.
void setSessionCategory(platform::AudioSessionCategory category)
{
    platform::AudioSession& session = platform::AudioSession::shared();
    const auto available = session.availableCategories();
    // An empty list is not read as a refusal: the wanted category is then tried as it is, and a
    // failure is logged below.
    if (!available.empty() && std::find(available.begin(), available.end(), category) == available.end()) {
        platform::log("Warning: audio category %@ not available, falling back to %@", std::string("multiRoute"),
                      std::string("playback"));
        category = platform::AudioSessionCategory::playback;
    }
    if (const platform::Status status = session.setCategory(category); !status.ok())
        platform::log("Error: %@", status.description());
}

}  // namespace

const platform::ClassInfo& DJTAudioController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTAudioController>("DJTAudioController", QBAudioController::staticClassInfo())
            .property(kMixer, platform::ValueKind::object,
                      [](platform::Object& o) {
                          return Value(platform::Ref<platform::Object>(static_cast<DJTAudioController&>(o).mixer().get()));
                      })
            .readOnly(kMultiRouteAudioEnabled, &DJTAudioController::isMultiRouteAudioEnabled)
            .answers({"sharedInstance"})
            .sharedInstance([] { return platform::Ref<platform::Object>(DJTAudioController::sharedInstance().get()); });
    return info;
}

QB_REGISTER_CLASS(DJTAudioController);

// Inputs per sampler mixer. There are two samplers, so a tablet has 12 sampler inputs in all and
// other devices 8.
std::uint32_t DJTAudioController::samplerBusCount() { return platform::DeviceProfile::current().isTablet() ? 6 : 4; }

platform::Ref<QBAudioController> DJTAudioController::sharedInstance()
{
    platform::Ref<QBAudioController>& slot = sharedSlot();
    if (!slot) {
        auto controller = platform::make<DJTAudioController>(DJModel::sharedDJModel());
        // The slot is filled before init runs, so a call to sharedInstance from within init finds
        // this controller instead of making a second one.
        slot = controller;
        controller->init();
    }
    return slot;
}

DJTAudioController::DJTAudioController(DJModel& model) : QBAudioController(model) {}

DJTAudioController::~DJTAudioController()
{
    // Sources of callbacks go first: notifications, the timer, the session, then the model. After
    // that nothing registered here can call into the controller while the graph is being stopped.
    m_applicationObservations.clear();
    dropGraphStartSafetyTimer();
    stopObservingAudioSession();
    m_observations.clear();
    if (m_modelMixerChangeDispatcher) m_modelMixerChangeDispatcher->stopObserving();
    if (m_modelChangeDispatcher) m_modelChangeDispatcher->stopObserving();
    if (m_modelFxChangeDispatcher) m_modelFxChangeDispatcher->stopObserving();
    if (m_graph) m_graph->stop();
    // The limiter comes off after the graph has stopped, in the same order as in resetAudioSetup,
    // so it is not pulled out from under a running render.
    if (m_limiter && m_mainMatrixMixer) m_limiter->removeFromAudioUnit(m_mainMatrixMixer->audioUnit());
}

void DJTAudioController::initializeAudioSetup()
{
    QB_ASSERT_MAIN_THREAD();
    if (m_audioSetupInitialized) return;   // the main window shows once; later posts change nothing
    m_audioSetupInitialized = true;
    // The session comes before the graph because setupGraph reads the session's channel count for
    // the limiter and for the mono setting of the decks.
    configureAudioSession();
    setupAudioTimeDelegateInModel();
    setupGraph();
    setIOBufferDuration();
    // configureAudioSession has already called this, but before the main mixer and the limiter
    // existed, so they are given the result now. The same goes for the channel map, which had no
    // output unit to be written to.
    updateMultiChannelOutput();
    updateChannelMap();
    startObserving();
    // The bindings push the model's values before startGraph, so the first sound already has the
    // right volumes, crossfade and effects.
    bindModelMixer();
    bindModel();
    bindModelFX();
    bindSamplerModel();
    registerForNotifications();
    startGraph();
    // Set last, so whoever watches this flag finds the graph built, bound and asked to start.
    model().setAudioSetupInitialized(true);
}

// Accepts a null node and gives a null unit for it, which lets the setup loops skip a node that
// could not be made.
platform::AudioProcessor* DJTAudioController::unitOf(const platform::Ref<DJNode>& node) const
{
    return node ? node->audioUnit() : nullptr;
}

// Serves the first build and a rebuild alike. Nodes, formats, connections and initialisation are
// the same for both; after that an existing m_mainMatrixMixer marks a rebuild, which swaps units
// in the objects already made, while a first build creates those objects.
void DJTAudioController::setupGraph()
{
    m_graph = DJGraph::sharedDJGraph();
    DJGraph& graph = *m_graph;
    const auto node = [&](ComponentType type, ComponentSubType subType) {
        return graph.nodeWithComponentTypeComponentSubTypeComponentManufacturer(type, subType, ComponentMaker::builtIn);
    };
    const platform::Ref<DJNode> output = node(ComponentType::output, ComponentSubType::deviceOutput);
    m_matrixNode = node(ComponentType::mixer, ComponentSubType::matrixMixer);
    for (auto& sampler : m_samplerMixerNodes) sampler = node(ComponentType::mixer, ComponentSubType::multichannelMixer);
    for (auto& deck : m_deckMixerNodes) deck = node(ComponentType::mixer, ComponentSubType::multichannelMixer);

    // The nodes are all requested before the graph opens, and their units are used only from here
    // on. A further node belongs above this call.
    graph.open();

    // r is used up to the matrix inputs and m from the matrix output to the device, the limiter
    // included. Both ends of a connection must agree, so a format changed on one side has to
    // change on the other.
    const platform::StreamFormat r = renderFormat();
    const platform::StreamFormat m = mixerOutputRenderFormat();
    std::int32_t err = 0;
    platform::AudioProcessor* matrix = unitOf(m_matrixNode);
    if (matrix) {
        // Inputs 0 and 1 take the decks, two from kFirstSamplerBus take the samplers, and
        // kRecPlayerBus takes the recording player once recPlayer has made it.
        djRecordStatus(err, matrix->setElementCount(AudioScope::input, kMatrixInputBusCount));
        djRecordStatus(err, matrix->setElementCount(AudioScope::output, 1));
        for (std::uint32_t bus = 0; bus < kMatrixInputBusCount; ++bus)
            djRecordStatus(err, matrix->setStreamFormat(AudioScope::input, bus, r));
        djRecordStatus(err, matrix->setStreamFormat(AudioScope::output, 0, m));
    }
    for (const auto& sampler : m_samplerMixerNodes) {
        platform::AudioProcessor* unit = unitOf(sampler);
        if (!unit) continue;
        djRecordStatus(err, unit->setElementCount(AudioScope::input, samplerBusCount()));
        for (std::uint32_t bus = 0; bus < samplerBusCount(); ++bus)
            djRecordStatus(err, unit->setStreamFormat(AudioScope::input, bus, r));
        djRecordStatus(err, unit->setStreamFormat(AudioScope::output, 0, r));
        // No level is read from the sampler mixers here, so they are spared the metering work; the
        // level methods ask the matrix.
        if (auto* mixer = dynamic_cast<platform::MultichannelMixer*>(unit)) mixer->setMeteringEnabled(false);
    }
    for (const auto& deck : m_deckMixerNodes) {
        platform::AudioProcessor* unit = unitOf(deck);
        if (!unit) continue;
        djRecordStatus(err, unit->setStreamFormat(AudioScope::input, 0, r));
        djRecordStatus(err, unit->setStreamFormat(AudioScope::output, 0, r));
    }
    // Kept for updateChannelMap, which writes the map to this unit. A rebuild replaces the pointer
    // here, before anything can write to the old unit again.
    m_outputAudioUnit = dynamic_cast<platform::OutputProcessor*>(unitOf(output));
    if (m_outputAudioUnit) djRecordStatus(err, m_outputAudioUnit->setStreamFormat(AudioScope::input, 0, m));
    if (auto* matrixMixer = dynamic_cast<platform::MatrixMixer*>(matrix)) {
        // These meters feed currentMeteringValueForChannelOnBus and
        // currentMeteringValueForOutputChannel. Only the two deck inputs and the output are
        // switched on, not the sampler or recording player buses.
        for (std::uint32_t bus = 0; bus < 2; ++bus) djRecordStatus(err, matrixMixer->setMeteringEnabled(AudioScope::input, bus, true));
        djRecordStatus(err, matrixMixer->setMeteringEnabled(AudioScope::output, 0, true));
    }
    // Connected once the matrix has its five inputs: a connection to a bus it lacks is refused.
    for (std::uint32_t deck = 0; deck < 2; ++deck)
        if (m_deckMixerNodes[deck] && m_matrixNode)
            graph.connectSourceNodeAtBusToDestinationNodeAtBus(*m_deckMixerNodes[deck], 0, *m_matrixNode, deck);
    if (m_matrixNode && output) graph.connectSourceNodeAtBusToDestinationNodeAtBus(*m_matrixNode, 0, *output, 0);
    // Part of the setup that has to be done before initialize, as units take their slice size
    // while uninitialised. The output node is not in the list and keeps the limit it has.
    adjustMaximumFramesPerSliceForNodes({m_matrixNode, m_deckMixerNodes[0], m_deckMixerNodes[1], m_samplerMixerNodes[0],
                                         m_samplerMixerNodes[1]});
    graph.initialize();

    // m_mainMatrixMixer is set near the end of a first build, so it tells the two cases apart. The
    // branch returns early, which keeps the equaliser bindings, effect delegates and starting
    // volumes from being made a second time.
    if (m_mainMatrixMixer) {
        // A rebuild: the objects stay, the new units are handed to them.
        for (std::uint32_t deck = 0; deck < 2; ++deck)
            if (m_audioTurntable[deck] && m_deckMixerNodes[deck])
                m_audioTurntable[deck]->player().replaceAudioUnit(*graph.graph(), m_deckMixerNodes[deck]->node());
        if (m_recPlayer && m_matrixNode) m_recPlayer->replaceAudioUnit(*graph.graph(), m_matrixNode->node());
        if (m_audioSamplerContainer)
            for (std::uint64_t number = 1; number <= 2; ++number)
                if (auto* sampler = dynamic_cast<QBCAAudioSampler*>(m_audioSamplerContainer->samplerNumber(number)))
                    sampler->replaceSourceMixerAUAndDestinationAU(m_graph, m_samplerMixerNodes[number - 1], m_matrixNode);
        if (m_audioSampleRecorderController)
            m_audioSampleRecorderController->replaceRecordingUnits(unitOf(m_deckMixerNodes[0]), unitOf(m_deckMixerNodes[1]),
                                                                   nullptr);
        // resetAudioSetup took the limiter off the old matrix unit, so it can go onto the new one
        // here.
        if (m_limiter) m_limiter->addToAudioUnit(matrix);
        // From here on the meters and recordingAU, which ask m_mainMatrixMixer for its unit, get
        // the new one.
        m_mainMatrixMixer->setAudioUnit(matrix);
        graph.update();
        return;
    }
    // Deck numbers start at 1 and the arrays at 0, hence number - 1 throughout. A deck without a
    // model object or mixer node keeps an empty slot, which the later loops test for.
    for (std::int32_t number = 1; number <= 2; ++number) {
        const platform::Ref<Turntable> deck = model().turntableNumber(number);
        const platform::Ref<DJNode>& mixerNode = m_deckMixerNodes[std::size_t(number - 1)];
        if (!deck || !mixerNode) continue;
        // The hand on the platter drives the deck: its scratching controller is the deck's rate source.
        if (ScratchingControllerSource* source = ScratchingControllerSource::application())
            deck->setScratchingRateDelegate(source->scratchingControllerForTurntable(*deck));
        const QBAudioUnitInput input{graph.graph(), mixerNode->node(), 0};
        QBAudioTurntable& audio = *(m_audioTurntable[std::size_t(number - 1)] =
                                        QBAudioTurntable::makeForTurntable(deck.get(), input, r, kMaximumFramesPerSlice));
        // The binding is stored in m_eqBindings as well as passed on, so the controller keeps its
        // own reference to it for as long as it lives.
        m_eqBindings[std::size_t(number - 1)] = platform::make<QB3BandEQBinding>(audio.eq());
        audio.setEqualiserKeys(m_eqBindings[std::size_t(number - 1)]);
        // The effects' beat source: where the deck stands in its bar.
        m_audioTurntable[std::size_t(number - 1)]->fxContainer().setDelegate(
            platform::make<QBRealTimeProcessingDelegate>(*deck));
    }
    // Has to follow the loop above, since it sets the flag on the players that were just made.
    updateMonoConversionEnabled();
    std::vector<platform::Ref<QBAbstractAudioSampler>> samplers;
    // Sampler 1 uses mixer node 0 and matrix input kFirstSamplerBus, sampler 2 uses node 1 and the
    // input after it. The rebuild branch relies on the same pairing when it swaps their units.
    for (std::uint32_t number = 1; number <= 2; ++number)
        samplers.push_back(platform::make<QBCAAudioSampler>(samplerBusCount(), number, *model().sampler(), m_graph,
                                                            m_samplerMixerNodes[number - 1], m_matrixNode,
                                                            kFirstSamplerBus + number - 1));
    m_audioSamplerContainer = platform::make<QBAudioSamplerContainer>(std::move(samplers), *model().sampler());
    m_audioSampleRecorderController = platform::make<QBAudioSampleRecorderController>(
        unitOf(m_deckMixerNodes[0]), unitOf(m_deckMixerNodes[1]), nullptr);
    m_limiter = QBLimiter::limiterWithFormat(m, kMaximumFramesPerSlice);
    if (m_limiter) {
        // On the first build updateMultiChannelOutput has run before there was a limiter, so the
        // new one is told here whether the device has several output pairs.
        m_limiter->setMultiChannelOutput(hasMultiChannelOutput());
        m_limiter->addToAudioUnit(matrix);
    }
    m_mainMatrixMixer = platform::make<DJTMatrixMixer>(matrix);
    m_mainMixer = platform::make<QBMainMixer>(m_mainMatrixMixer);
    m_mainMixer->setInitialVolumes();
    graph.update();
}

void DJTAudioController::adjustMaximumFramesPerSliceForNodes(const std::vector<platform::Ref<DJNode>>& nodes)
{
    std::int32_t err = 0;
    // Nodes that are null or have no unit are passed over, so the caller can hand in its node
    // fields unchecked.
    for (const auto& node : nodes)
        if (platform::AudioProcessor* unit = unitOf(node))
            djRecordStatus(err, unit->setMaximumFramesPerSlice(kMaximumFramesPerSlice));
}

void DJTAudioController::bindModelMixer()
{
    // Runs at setup and again after a rebuild. The old dispatcher is stopped first, or one model
    // change would be delivered through two of them.
    if (m_modelMixerChangeDispatcher) m_modelMixerChangeDispatcher->stopObserving();
    m_modelMixerChangeDispatcher =
        platform::make<DJModelChangeDispatcher>(platform::Ref<platform::Object>(&model()), *this, 20, true);
    DJModelChangeDispatcher& dispatcher = *m_modelMixerChangeDispatcher;
    const auto push = [](bool now) { return now ? DJModelChangeDispatcher::Push::yes : DJModelChangeDispatcher::Push::no; };
    for (const MixerBindingRow& row : kMixerBindings) dispatcher.bind(row.handler, row.model, std::nullopt, push(row.now));
    for (std::int32_t number = 1; number <= 2; ++number)
        for (const MixerBindingRow& row : kDeckMixerBindings)
            dispatcher.bind(withDeck(row.handler, number), withDeck(row.model, number), std::nullopt, push(row.now));
    // One setting drives three things: the mixer and the limiter through these bindings, and the
    // channel map, mono mixing and pre-cueing through the observer in startObserving.
    dispatcher.bind("mixer.splitOutputMode", settingPath(kSplitOutputSetting), std::nullopt, push(true));
    dispatcher.bind("limiter.enabled", settingPath(kLimiterEnabledSetting), std::nullopt, push(true));
    dispatcher.bind("limiter.useSplitOutput", settingPath(kSplitOutputSetting), std::nullopt, push(true));
}

void DJTAudioController::startObserving()
{
    m_observations.clear();
    // The initial notice runs splitOutputDidChange at once, so the channel map, mono mixing and
    // pre-cueing match the stored setting from the start. The playing observer below asks for
    // later changes only, and so does not touch the graph here.
    m_observations.push_back(model().observe(platform::KeyPath(settingPath(kSplitOutputSetting)),
                                             platform::Observe::newValue | platform::Observe::initial,
                                             [this](const platform::Change&) { splitOutputDidChange(); }));
    m_observations.push_back(model().observe(platform::KeyPath(std::string(DJModel::kIsAnyTurntablePlaying.name())),
                                             platform::Observe::newValue, [this](const platform::Change& change) {
                                                 anyTurntablePlayingDidChange(change.newValue.toBool());
                                             }));
}

void DJTAudioController::splitOutputDidChange()
{
    if (m_recorder) m_recorder->setSplitOutputMode(splitOutputSetting());
    // With split output switched on over a two-channel device, the default map is chosen anew for
    // split use, the decks mix to mono, and pre-cueing becomes possible although there is no
    // second output pair.
    resetDefaultChannelMap();
    updateMonoConversionEnabled();
    updatePreCueingPossible();
}

void DJTAudioController::anyTurntablePlayingDidChange(bool playing)
{
    // A deck that starts playing brings the graph up even while the application is inactive. When
    // the last deck stops in that state the graph goes too, which completes the stop that
    // handleEnterInactiveState put off.
    if (playing) {
        if (!isGraphRunning()) startGraph();
    } else if (!m_applicationActive) {
        stopGraph();   // in front, the graph keeps running for the next play
    }
}

// Reaches the decks alone; the formats of the mixers and of the output are set in setupGraph.
void DJTAudioController::setRenderFormat(const platform::StreamFormat& format)
{
    for (const auto& deck : m_audioTurntable)
        if (deck) deck->setRenderFormat(format);
}

float DJTAudioController::currentMeteringValueForChannelOnBus(std::uint32_t channel, std::uint32_t bus)
{
    platform::AudioProcessor* matrix = m_mainMatrixMixer ? m_mainMatrixMixer->audioUnit() : nullptr;
    if (!matrix) return 0.0f;
    float decibels = 0.0f;
    // The matrix numbers its meters by channel across stereo buses: channel 1 of bus 1 is element
    // 1 + 2 * 1 = 3. A missing unit or a failed read gives 0, the same as silence.
    if (!matrix->parameter(platform::MixerParameter::postAveragePower, AudioScope::input, channel + 2 * bus, decibels).ok())
        return 0.0f;
    // Decibels to a linear level: 0 dB gives 1, -20 dB gives 0.1 and -40 dB gives 0.01.
    return std::pow(10.0f, 0.05f * decibels);
}

float DJTAudioController::currentMeteringValueForOutputChannel(std::uint32_t channel)
{
    platform::AudioProcessor* matrix = m_mainMatrixMixer ? m_mainMatrixMixer->audioUnit() : nullptr;
    if (!matrix) return 0.0f;
    float decibels = 0.0f;
    // The matrix has a single output bus, so the channel is the element number without the bus
    // offset used for the inputs.
    if (!matrix->parameter(platform::MixerParameter::postAveragePower, AudioScope::output, channel, decibels).ok())
        return 0.0f;
    return std::pow(10.0f, 0.05f * decibels);
}

platform::AudioProcessor* DJTAudioController::recordingAU()
{
    return m_mainMatrixMixer ? m_mainMatrixMixer->audioUnit() : nullptr;
}

platform::Ref<QBAudioFilePlayer> DJTAudioController::recPlayer()
{
    // Made on first request and kept, so a session that does not ask for it leaves that matrix
    // input unconnected. Before setupGraph there is no graph or matrix node and the result is
    // null; a later call tries again.
    if (!m_recPlayer && m_graph && m_matrixNode) {
        QBFilePlayerOptions options;
        options.isOptimizedForPlaybackOnly = true;
        options.isRecPlayer = true;
        m_recPlayer = platform::make<QBAudioFilePlayer>(QBAudioUnitInput{m_graph->graph(), m_matrixNode->node(), kRecPlayerBus},
                                                        renderFormat(), nullptr, options);
        m_graph->update();
    }
    return m_recPlayer;
}

void DJTAudioController::configureAudioSession()
{
    // Observers go in before the session is touched, so changes caused by the steps below are
    // reported too. Their handlers are queued on the main thread and run after this setup has
    // returned.
    observeAudioSession();
    platform::AudioSession& session = platform::AudioSession::shared();
    if (const platform::Status status = session.setPreferredSampleRate(kPreferredSampleRate); !status.ok())
        platform::log("Error setting preferred sample rate: %@", status.description());
    // Multi-route is asked for first and settled at the end: once the session is active,
    // updateMultiChannelAudioWithPreviousRoute looks at the outputs there are and falls back to
    // playback when it is not wanted.
    setSessionCategory(platform::AudioSessionCategory::multiRoute);
    if (const platform::Status status = session.setActive(true); !status.ok())
        platform::log("Error: %@", status.description());
    // Four channels make two stereo pairs, one for the master and one for the monitor. It is a
    // preference, so hasMultiChannelOutput asks for the real count later.
    session.setPreferredOutputNumberOfChannels(4);
    updateMultiChannelAudioWithPreviousRoute(nullptr);
}

void DJTAudioController::setIOBufferDuration()
{
    platform::AudioSession& session = platform::AudioSession::shared();
    double rate = session.sampleRate();
    // Written as a negated comparison so that zero, a negative rate and a NaN all fall back to the
    // preferred rate instead of spoiling the division below.
    if (!(rate > 0.0)) rate = kPreferredSampleRate;
    double frames = kIOBufferFrames;
    if (session.currentRoute()->containsPortOfType(platform::AudioPortType::bluetooth)) {
        platform::log("Bluetooth output");
        frames = kBluetoothIOBufferFrames;
    }
    const double duration = frames / rate;
    // An exact comparison is enough, because the same frames and rate give the same quotient. It
    // saves a request to the session on route changes that alter neither.
    if (session.preferredIOBufferDuration() == duration) return;
    if (const platform::Status status = session.setPreferredIOBufferDuration(duration); !status.ok())
        platform::log("Error setting preferred I/O buffer duration: %@", status.description());
}

bool DJTAudioController::hasMultiChannelOutput() const
{
    // Two stereo pairs need four channels, so a device with three still counts as a single pair.
    return platform::AudioSession::shared().maximumOutputNumberOfChannels() > 3;
}

bool DJTAudioController::splitOutputSetting() const { return model().userDefaults()->boolForKey(kSplitOutputSetting); }

void DJTAudioController::updateMultiChannelOutput()
{
    const bool multi = hasMultiChannelOutput();
    if (m_mainMixer) m_mainMixer->setUseSystemVolume(!multi);
    if (m_limiter) m_limiter->setMultiChannelOutput(multi);
    // With a second pair the monitor has its own output, so the split setting is cleared in the
    // stored defaults, not just ignored. Once startObserving has run, that change comes back
    // through splitOutputDidChange.
    if (multi && splitOutputSetting()) model().userDefaults()->setBoolForKey(false, kSplitOutputSetting);
}

void DJTAudioController::updateMonoConversionEnabled()
{
    // A two-channel device without split output keeps stereo. A reported count of 0 is not taken
    // as one channel and leaves stereo as well.
    const bool mono = splitOutputSetting() || platform::AudioSession::shared().maximumOutputNumberOfChannels() == 1;
    for (const auto& deck : m_audioTurntable)
        if (deck) deck->player().setMixStereoToMono(mono);
}

void DJTAudioController::updatePreCueingPossible()
{
    // A two-channel device gives true only with split output on; four channels give true either
    // way.
    model().mixer()->setPreCueingPossible(splitOutputSetting() || hasMultiChannelOutput());
}

// Routes and channel maps ----------------------------------------------------------------------

namespace {

std::vector<platform::AudioPortInfo> currentPorts()
{
    return platform::AudioSession::shared().currentRoute()->outputInfos();
}

}  // namespace

bool DJTAudioController::isMultiRouteAudioEnabled() const
{
    return platform::AudioSession::shared().category() == platform::AudioSessionCategory::multiRoute;
}

void DJTAudioController::setMultiRouteAudioEnabled(bool enabled)
{
    if (enabled == isMultiRouteAudioEnabled()) return;
    // The notice lives to the end of the method and so covers the category change. When the
    // requested category already applies, the return above keeps observers from being told.
    const platform::ChangeNotice notice(*this, kMultiRouteAudioEnabled);
    setSessionCategory(enabled ? platform::AudioSessionCategory::multiRoute : platform::AudioSessionCategory::playback);
}

void DJTAudioController::updateMultiChannelAudioWithPreviousRoute(const platform::AudioSessionRouteDescription*)
{
    // The outputs there are now decide, not the route a change replaced: one scan can see the
    // headphones leave as an interface arrives, and a handler can run after later changes.
    setMultiRouteAudioEnabled(DJTOutputChannelMap::multiRouteWanted(platform::AudioSession::shared().availableOutputs()));
    // Follows the category, which affects how many channels the session offers. It can also clear
    // the split setting, and resetDefaultChannelMap reads that setting next, so the three calls
    // depend on this order.
    updateMultiChannelOutput();
    resetDefaultChannelMap();
}

platform::ValueArray DJTAudioController::outputPorts() const
{
    return platform::AudioSession::shared().currentRoute()->outputs();
}

std::uint32_t DJTAudioController::outputChannelPairCount() const
{
    return DJTOutputChannelMap::channelPairCount(currentPorts());
}

platform::Ref<platform::AudioSessionPortDescription> DJTAudioController::outputPortForChannelPairIndex(
    std::uint32_t index, std::uint64_t* channel) const
{
    const std::vector<platform::AudioPortInfo> ports = currentPorts();
    // port points into the local ports vector, so the description is made from it before the
    // method returns. An index that matches no pair yields null.
    const platform::AudioPortInfo* port = DJTOutputChannelMap::portForChannelPairIndex(ports, index, channel);
    return port ? platform::make<platform::AudioSessionPortDescription>(*port) : nullptr;
}

void DJTAudioController::setChannelMap(DJTOutputChannelMap::Choice choice)
{
    // Compares before writing, so observers hear only of fields that really change. The four
    // fields are written one after the other, each under its own notice, so an observer of the
    // first can run while the others still hold their old values.
    const auto change = [this](const platform::Key& key, auto& field, auto value) {
        if (field == value) return;
        const platform::ChangeNotice notice(*this, key);
        field = std::move(value);
    };
    change(kChannelMapMasterPortUID, m_channelMap.master.portUID, std::move(choice.master.portUID));
    change(kChannelMapMasterPortChannel, m_channelMap.master.channel, choice.master.channel);
    change(kChannelMapMonitorPortUID, m_channelMap.monitor.portUID, std::move(choice.monitor.portUID));
    change(kChannelMapMonitorPortChannel, m_channelMap.monitor.channel, choice.monitor.channel);
}

// Like the three setters after it, changes one field of a copy and passes the whole choice on.
// That updates the stored choice and its observers; the output unit follows at the next
// updateChannelMap.
void DJTAudioController::setChannelMapMasterPortUID(std::string uid)
{
    DJTOutputChannelMap::Choice choice = m_channelMap;
    choice.master.portUID = std::move(uid);
    setChannelMap(std::move(choice));
}

void DJTAudioController::setChannelMapMonitorPortUID(std::string uid)
{
    DJTOutputChannelMap::Choice choice = m_channelMap;
    choice.monitor.portUID = std::move(uid);
    setChannelMap(std::move(choice));
}

void DJTAudioController::setChannelMapMasterPortChannel(std::uint64_t channel)
{
    DJTOutputChannelMap::Choice choice = m_channelMap;
    choice.master.channel = channel;
    setChannelMap(std::move(choice));
}

void DJTAudioController::setChannelMapMonitorPortChannel(std::uint64_t channel)
{
    DJTOutputChannelMap::Choice choice = m_channelMap;
    choice.monitor.channel = channel;
    setChannelMap(std::move(choice));
}

void DJTAudioController::resetDefaultChannelMap()
{
    // Replaces a choice made by the user with the default for the present ports. On the first
    // setup there is no output unit yet, so the choice is only kept and initializeAudioSetup
    // applies it later.
    setChannelMap(DJTOutputChannelMap::defaultChoice(currentPorts(), splitOutputSetting()));
    if (m_outputAudioUnit) updateChannelMap();
}

void DJTAudioController::updateChannelMap()
{
    const std::vector<platform::AudioPortInfo> ports = currentPorts();
    // The choice is first brought in line with the ports that are there and stored back, so
    // observers of the channel map keys see what is really used.
    setChannelMap(DJTOutputChannelMap::usableChoice(m_channelMap, ports, splitOutputSetting()));
    if (!m_outputAudioUnit) return;
    // The device's channel count can lag the route that names the new ports: a map made with
    // the old count would leave the new pairs silent until the next change.
    const std::uint32_t channels = std::max(platform::AudioSession::shared().maximumOutputNumberOfChannels(),
                                            2 * DJTOutputChannelMap::channelPairCount(ports));
    // If the session still reports 2 channels while the ports already make two pairs, channels is
    // max(2, 2 * 2) = 4 and the map covers the new pair.
    const std::vector<std::int32_t> map = DJTOutputChannelMap::map(m_channelMap, ports, channels);
    if (const platform::Status status = m_outputAudioUnit->setChannelMap(map); !status.ok())
        platform::log("Error updating channel map: %d (numChannels = %ld)", status.code(), std::int64_t(channels));
}

// The application's state --------------------------------------------------------------------

void DJTAudioController::registerForNotifications()
{
    // Dropping earlier observers first keeps a second call from running each handler twice.
    m_applicationObservations.clear();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const platform::Weak<DJTAudioController> weak(this);
    const auto on = [&](const std::string& name, void (DJTAudioController::*handler)()) {
        // The capture is weak, so the notification centre does not keep the controller alive; the
        // lock holds it for the length of one handler.
        m_applicationObservations.push_back(center.addObserver(name, nullptr, [weak, handler](const platform::Notification&) {
            if (const auto strong = weak.lock()) (strong.get()->*handler)();
        }));
    };
    on(platform::kApplicationWillResignActiveNotification, &DJTAudioController::handleEnterInactiveState);
    on(platform::kApplicationDidActivateNotification, &DJTAudioController::handleEnterActiveState);
    on(platform::kApplicationWillEnterForegroundNotification, &DJTAudioController::handleEnterForeground);
    on(platform::kApplicationWillTerminateNotification, &DJTAudioController::handleWillTerminate);
}

void DJTAudioController::dropGraphStartSafetyTimer()
{
    if (m_graphStartSafetyTimer) m_graphStartSafetyTimer->invalidate();
    m_graphStartSafetyTimer = nullptr;
}

void DJTAudioController::handleEnterInactiveState()
{
    QB_ASSERT_MAIN_THREAD();
    // Cleared before the decision below, so that a deck stopping from now on ends the graph
    // through anyTurntablePlayingDidChange.
    m_applicationActive = false;
    dropGraphStartSafetyTimer();
    // A library analysis in progress keeps the graph running in the background even though nothing
    // is playing.
    const bool analysing = DJTApplicationStateController::applicationUserInfo()
                               ->objectForKey(DJTApplicationStateController::kAnalyzeLibraryActiveKey)
                               .toBool();
    if (!analysing && !isAnythingPlaying()) stopGraph();
}

void DJTAudioController::handleEnterActiveState()
{
    QB_ASSERT_MAIN_THREAD();
    m_applicationActive = true;
    // While an interruption is flagged the graph is not started here. The flag is then cleared, so
    // a later end notice will not start the graph either; the timer set below does so if it is
    // still stopped.
    if (!isGraphRunning() && !m_sessionInterrupted) startGraph();
    m_sessionInterrupted = false;
    // Activations can follow each other faster than the delay, and dropping the old timer leaves
    // one pending check at most.
    dropGraphStartSafetyTimer();
    m_graphStartSafetyTimer = platform::Timer::schedule<DJTAudioController>(
        *this, platform::secondsToDuration(kGraphSafetyStartDelay), platform::Repeats::no,
        [](DJTAudioController& controller, platform::Timer&) { controller.graphSafetyStartTimer(); });
    workAroundExternallyModifiedBufferSize();
}

void DJTAudioController::handleEnterForeground()
{
    QB_ASSERT_MAIN_THREAD();
    // Coming to the foreground starts the graph even when an interruption is flagged, unlike plain
    // activation.
    if (!isGraphRunning()) startGraph();
    m_sessionInterrupted = false;
}

void DJTAudioController::handleWillTerminate()
{
    QB_ASSERT_MAIN_THREAD();
    // A timer left pending could start the graph again after the stop that follows.
    dropGraphStartSafetyTimer();
    stopGraph();
}

void DJTAudioController::graphSafetyStartTimer()
{
    QB_ASSERT_MAIN_THREAD();
    // The start at activation may have failed or been skipped. This is one further try; the timer
    // does not repeat, so its reference is dropped afterwards.
    if (!isGraphRunning()) {
        platform::log("graph safety restart");
        startGraph();
    }
    m_graphStartSafetyTimer = nullptr;
}

void DJTAudioController::appInactiveTimer()
{
    QB_ASSERT_MAIN_THREAD();
    if (isGraphRunning() && !isAnythingPlaying()) stopGraph();
}

void DJTAudioController::workAroundExternallyModifiedBufferSize()
{
    platform::AudioSession& session = platform::AudioSession::shared();
    const double before = session.IOBufferDuration();
    // A restart is a gap in what is heard: it waits for an activation with nothing playing.
    if (!(before > kLongestUsualIOBufferDuration) || isAnythingPlaying()) return;
    // A graph that was not running stays stopped; only the buffer duration is dealt with then.
    if (isGraphRunning()) {
        stopGraph();
        startGraph();
    }
    setIOBufferDuration();
    double rate = session.sampleRate();
    if (!(rate > 0.0)) rate = kPreferredSampleRate;
    // Durations are multiplied by the rate to log frames: 0.02 s at 44100 Hz is 882.
    platform::log("Changed buffer size: %f to new size: %f", before * rate, session.IOBufferDuration() * rate);
}

// The session's notifications ------------------------------------------------------------------

void DJTAudioController::observeAudioSession()
{
    // resetAudioSetup gets here again through configureAudioSession, and clearing first avoids
    // handling one notice twice.
    stopObservingAudioSession();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Posted on the session thread: handled on the main thread, which may itself be waiting
    // for the session thread, so the delivery does not wait for the handler.
    const auto onMain = [](std::function<void()> job) { platform::mainQueue().async(std::move(job)); };
    // Handlers are queued and may run after the controller is gone, so they hold it weakly and do
    // nothing when the lock fails.
    const platform::Weak<DJTAudioController> weak(this);
    m_sessionObservations.push_back(center.addObserver(
        platform::kAudioSessionInterruptionNotification, nullptr,
        [weak](const platform::Notification& notification) {
            const auto strong = weak.lock();
            if (!strong) return;
            // A missing key gives -1. For the options that would have every bit set and read as
            // permission to resume, so the call below raises it to 0, which means no options.
            const auto find = [&](const std::string& key) {
                const auto found = notification.userInfo.find(key);
                return found == notification.userInfo.end() ? std::int32_t(-1) : std::int32_t(found->second.toInt());
            };
            strong->handleAudioSessionInterruptionTypeWithOptions(find(platform::kAudioSessionInterruptionTypeKey),
                                                                  std::max(0, find(platform::kAudioSessionInterruptionOptionKey)));
        },
        onMain));
    m_sessionObservations.push_back(center.addObserver(
        platform::kAudioSessionRouteChangeNotification, nullptr,
        [weak](const platform::Notification& notification) {
            const auto strong = weak.lock();
            if (!strong) return;
            const auto reason = notification.userInfo.find(platform::kAudioSessionRouteChangeReasonKey);
            const auto previous = notification.userInfo.find(platform::kAudioSessionRouteChangePreviousRouteKey);
            strong->handleAudioSessionRouteChangeReasonWithPreviousRoute(
                reason == notification.userInfo.end() ? 0 : std::int32_t(reason->second.toInt()),
                previous == notification.userInfo.end() ? nullptr
                                                        : previous->second.as<platform::AudioSessionRouteDescription>());
        },
        onMain));
    m_sessionObservations.push_back(center.addObserver(
        platform::kAudioSessionMediaServicesWereResetNotification, nullptr,
        [weak](const platform::Notification&) {
            if (const auto strong = weak.lock()) strong->handleAudioSessionMediaServicesWereReset();
        },
        onMain));
}

void DJTAudioController::stopObservingAudioSession() { m_sessionObservations.clear(); }

void DJTAudioController::handleAudioSessionInterruptionTypeWithOptions(std::int32_t type, std::int32_t options)
{
    QB_ASSERT_MAIN_THREAD();
    if (type == std::int32_t(platform::AudioSessionInterruptionType::began)) {
        if (isGraphRunning()) {
            stopGraph();
            // Set only when this interruption stopped a running graph, so its end does not start a
            // graph that was idle before.
            m_sessionInterrupted = true;
        }
    } else if (type == std::int32_t(platform::AudioSessionInterruptionType::ended)) {
        if (options & platform::kAudioSessionInterruptionOptionShouldResume) {
            // The session is made active again before the graph starts, since an interruption
            // takes it away from the application.
            if (const platform::Status status = platform::AudioSession::shared().setActive(true); !status.ok())
                platform::log("Error: %@", status.description());
            if (m_sessionInterrupted) startGraph();
        } else {
            platform::log("Audio session continued BUT no audio resume expected");
        }
        // Cleared whether or not the sound resumes. Without permission to resume the graph stays
        // stopped until a deck plays or the application comes to the front.
        m_sessionInterrupted = false;
    }
}

void DJTAudioController::handleAudioSessionRouteChangeReasonWithPreviousRoute(
    std::int32_t reason, const platform::AudioSessionRouteDescription* previous)
{
    QB_ASSERT_MAIN_THREAD();
    const auto unavailable = std::int32_t(platform::AudioSessionRouteChangeReason::oldDeviceUnavailable);
    const auto available = std::int32_t(platform::AudioSessionRouteChangeReason::newDeviceAvailable);
    if (reason == unavailable) {
        // The pre-cueing flag read next is still the one from before this change, as
        // updatePreCueingPossible runs at the end. A recording in progress keeps the decks
        // playing, so the take is not cut short.
        const platform::Ref<Recorder> recorder = model().recorder();
        // Pulled headphones with no cue output elsewhere: the set would go on out loud.
        if (!model().mixer()->preCueingPossible() && !(recorder && recorder->isRecording()))
            for (std::int32_t number = 1; number <= 2; ++number)
                if (const auto deck = model().turntableNumber(number)) deck->setIsPlaying(false);
    }
    { const platform::ChangeNotice notice(*this, kOutputPorts); }
    // Done for any reason, because a route change can bring or remove Bluetooth or alter the
    // sample rate, and the duration depends on both.
    setIOBufferDuration();
    // Other reasons leave the chosen channel map alone, since this call puts the default map in
    // its place.
    if (reason == available || reason == unavailable) updateMultiChannelAudioWithPreviousRoute(previous);
    // Comes after the call above, which may have changed the channel count or cleared the split
    // setting that both updates read.
    updateMonoConversionEnabled();
    updatePreCueingPossible();
}

void DJTAudioController::handleAudioSessionMediaServicesWereReset()
{
    QB_ASSERT_MAIN_THREAD();
    platform::log("Media services were reset");
    resetAudioSetup();
    // When the rebuild did not get the graph running, one more is tried after a delay. That second
    // attempt schedules no third.
    if (isGraphRunning()) return;
    const platform::Weak<DJTAudioController> weak(this);
    platform::mainQueue().after(platform::secondsToDuration(kResetRetryDelay), [weak] {
        const auto strong = weak.lock();
        if (strong && !strong->isGraphRunning()) strong->resetAudioSetup();
    });
}

void DJTAudioController::resetAudioSetup()
{
    QB_ASSERT_MAIN_THREAD();
    // The decks are stopped for the rebuild and their state is kept here to be put back at the
    // end. A recording is stopped as well, but is not resumed.
    std::array<bool, 2> wasPlaying{};
    for (std::int32_t number = 1; number <= 2; ++number) {
        if (const auto deck = model().turntableNumber(number)) {
            wasPlaying[std::size_t(number - 1)] = deck->isPlaying();
            deck->setIsPlaying(false);
        }
    }
    if (const platform::Ref<Recorder> recorder = model().recorder()) recorder->setIsRecording(false);
    stopObservingAudioSession();
    // Stopped before the old units go, so no model change is sent to a matrix about to be disposed
    // of. bindModelMixer makes a new dispatcher afterwards.
    if (m_modelMixerChangeDispatcher) m_modelMixerChangeDispatcher->stopObserving();
    m_modelMixerChangeDispatcher = nullptr;
    if (m_graph) m_graph->stop();
    // Has to happen while m_mainMatrixMixer still refers to the old unit; setupGraph replaces that
    // unit and adds the limiter to the new one.
    if (m_limiter && m_mainMatrixMixer) m_limiter->removeFromAudioUnit(m_mainMatrixMixer->audioUnit());
    // The shared graph is dropped so that setupGraph gets a fresh one from sharedDJGraph instead
    // of the one with the dead units.
    DJGraph::disposeSharedDJGraph();
    setupGraph();
    // Runs after setupGraph here, the reverse of the first setup, so the output unit exists and
    // the map is written at once. It also resets the channel map to the default, so a choice made
    // by the user is lost in a rebuild.
    configureAudioSession();
    setIOBufferDuration();
    updateChannelMap();
    startGraph();
    // The new matrix unit does not know the model's mixer values, and binding again pushes them.
    // The sampler bindings are not made anew, so the sampler volumes are applied separately.
    bindModelMixer();
    reapplySamplerVolumes();
    // Last, so the decks resume with the graph asked to start and the volumes in place. A deck
    // that was stopped before is simply set to stopped again.
    for (std::int32_t number = 1; number <= 2; ++number)
        if (const auto deck = model().turntableNumber(number)) deck->setIsPlaying(wasPlaying[std::size_t(number - 1)]);
}
