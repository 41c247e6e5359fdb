/*
 * Drives a whole graph through the wrappers: building and connecting nodes, splicing effects in
 * and out, updating while running, starting with supervision, and tearing down. The fixture opens
 * a graph with an output and a mixer, and a test that needs sound to flow puts a device on the
 * output unit. With the offline device a render happens when the test asks for it, so a test
 * decides whether the graph ever renders. Timed behaviour runs on the main run loop under a manual
 * clock. Failures are checked in three places: the return value, the err of the graph or node, and
 * the log.
 */
#include "Classes/DJAudioUnits/DJGraph.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/AudioFileDecoder.h"
#include "Platform/Audio/AudioGraph.h"
#include "Platform/Audio/AudioOutputDeviceFactory.h"
#include "Platform/Audio/FileAudioDevice.h"
#include "Platform/Audio/NullAudioDevice.h"
#include "Platform/Audio/OutputProcessor.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <gtest/gtest.h>

#include "Support/AllocationCounter.h"
#include "Support/TemporaryFolder.h"
#include "Support/ToneSource.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using platform::ComponentMaker;
using platform::ComponentSubType;
using platform::ComponentType;
using platform::NodeInteraction;
using platform::Ref;

constexpr auto kBuiltIn = ComponentMaker::builtIn;

// The text that a logged failure is expected to contain for this error.
std::string statusText(platform::AudioError error) { return platform::audioStatus(error).description(); }

// A graph built through the wrappers: an output unit and a mixer, open, with an offline null
// device on the output unless a test gives another.
class DJGraphTest : public ::testing::Test {
protected:
    // Nodes are added first and the graph is opened next, because a node has no unit until its
    // graph is open. The unit can only be fetched after that.
    void SetUp() override
    {
        output = graph->nodeWithComponentTypeComponentSubTypeComponentManufacturer(ComponentType::output,
                                                                                 ComponentSubType::deviceOutput, kBuiltIn);
        mixer = graph->nodeWithComponentTypeComponentSubTypeComponentManufacturer(ComponentType::mixer,
                                                                                ComponentSubType::multichannelMixer, kBuiltIn);
        ASSERT_TRUE(output && mixer);
        ASSERT_TRUE(graph->open());
        // The downcast holds because this node was created as a device output.
        outputUnit = static_cast<platform::OutputProcessor*>(output->audioUnit());
        ASSERT_NE(outputUnit, nullptr);
    }

    // Puts a device on the output unit that renders when renderOffline is called. The reference is
    // taken before the move, since the unique_ptr is empty afterwards; it is good for as long as
    // the output unit keeps the device.
    platform::NullAudioDevice& useOfflineDevice()
    {
        auto device = std::make_unique<platform::NullAudioDevice>(platform::NullDevicePacing::offline);
        platform::NullAudioDevice& null = *device;
        EXPECT_TRUE(outputUnit->setDevice(std::move(device)).ok());
        return null;
    }

    Ref<DJNode> addConverter()
    {
        return graph->nodeWithComponentTypeComponentSubTypeComponentManufacturer(ComponentType::formatConverter,
                                                                               ComponentSubType::converter, kBuiltIn);
    }

    Ref<DJGraph> graph = platform::make<DJGraph>();
    Ref<DJNode> output;
    Ref<DJNode> mixer;
    // A plain pointer fetched in SetUp. It belongs to the open graph, so do not use it once the
    // graph has been closed or disposed.
    platform::OutputProcessor* outputUnit = nullptr;
};

TEST_F(DJGraphTest, NodesAreCountedAndFoundByIndexAndByUnit)
{
    EXPECT_EQ(graph->nodeCount(), 2u);
    // Indexes follow the order of creation in SetUp: output 0, mixer 1. Nodes are compared by
    // node() because a lookup may hand out another wrapper for the same node.
    const Ref<DJNode> second = graph->nodeAtIndex(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->node(), mixer->node());
    const Ref<DJNode> found = graph->nodeForAudioUnit(mixer->audioUnit());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->node(), mixer->node());
    EXPECT_EQ(graph->audioUnitForNode(mixer->node()), mixer->audioUnit());
}

TEST_F(DJGraphTest, NodeAtAMissingIndexIsNullAndLogged)
{
    platform::LogCapture log;
    // Two nodes occupy 0 and 1, so 2 is the first index past the end.
    EXPECT_FALSE(graph->nodeAtIndex(2));
    EXPECT_EQ(graph->err, platform::audioStatus(platform::AudioError::nodeNotFound).code());
    EXPECT_TRUE(log.contains(statusText(platform::AudioError::nodeNotFound)));
}

TEST_F(DJGraphTest, UnitOfAnotherGraphHasNoNode)
{
    const Ref<DJGraph> other = platform::make<DJGraph>();
    const Ref<DJNode> foreign = other->nodeWithComponentTypeComponentSubTypeComponentManufacturer(
        ComponentType::mixer, ComponentSubType::matrixMixer, kBuiltIn);
    // The other graph has to be open as well. Otherwise the foreign unit would be null and this
    // would merely repeat the null case below.
    ASSERT_TRUE(foreign && other->open());
    EXPECT_FALSE(graph->nodeForAudioUnit(foreign->audioUnit()));
    EXPECT_FALSE(graph->nodeForAudioUnit(nullptr));
}

TEST_F(DJGraphTest, UnknownComponentGivesNoNodeAndSaysSo)
{
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    // Both constants are valid by themselves, but the matrix mixer belongs to the mixer type, so
    // the pair names no component.
    EXPECT_FALSE(graph->nodeWithComponentTypeComponentSubTypeComponentManufacturer(
        ComponentType::formatConverter, ComponentSubType::matrixMixer, kBuiltIn));
    EXPECT_EQ(graph->err, platform::audioStatus(platform::AudioError::unknownComponent).code());
    EXPECT_EQ(log.count("OSStatus error"), 1u);
    EXPECT_EQ(graph->nodeCount(), 2u);
}

// connectNodesDestinationBus: how many nodes, which bus the last link ends on, and the
// connections that result (source index → destination index : bus).
struct ChainCase {
    std::size_t nodes;
    std::uint32_t destinationBus;
    std::vector<std::array<std::uint32_t, 3>> links;
};

class DJGraphChainTest : public DJGraphTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(DJGraphChainTest, ConnectsEachNodeToTheNextAndTheLastLinkToTheGivenBus)
{
    // A chain of one or none has nothing to link and still counts as success. In the longer chains
    // the given bus applies to the last link alone.
    const ChainCase& c = GetParam();
    std::vector<Ref<DJNode>> chain;
    for (std::size_t i = 0; i < c.nodes; ++i) chain.push_back(addConverter());
    if (!chain.empty()) chain.back() = mixer;   // the last node takes the bus
    EXPECT_TRUE(graph->connectNodesDestinationBus(chain, c.destinationBus));
    // A link is listed by the nodes at both of its ends. Counting it just where the node is the
    // source keeps it from being counted twice.
    std::size_t connections = 0;
    for (const Ref<DJNode>& node : chain)
        for (const NodeInteraction& i : node->interactions())
            if (i.sourceNode == node->node()) ++connections;
    EXPECT_EQ(connections, c.links.size());
    for (const auto& [from, to, bus] : c.links) {
        const auto found = chain[from]->interactions();
        ASSERT_FALSE(found.empty());
        // A middle node lists its incoming link as well as its outgoing one. The check takes the
        // last entry, so it relies on the outgoing link having been added later.
        EXPECT_EQ(found.back().destinationNode, chain[to]->node());
        EXPECT_EQ(found.back().destinationBus, bus);
    }
}

// In the last row, three nodes and bus 5 give two links: node 0 to node 1 on bus 0, then node 1 to
// node 2 on bus 5.
INSTANTIATE_TEST_SUITE_P(Table, DJGraphChainTest,
                         ::testing::Values(ChainCase{0, 0, {}}, ChainCase{1, 3, {}}, ChainCase{2, 3, {{0, 1, 3}}},
                                           ChainCase{3, 5, {{0, 1, 0}, {1, 2, 5}}}));

TEST_F(DJGraphTest, FailedConnectionIsReportedWithItsStatus)
{
    platform::LogCapture log;
    // Here 3 is an output bus of the mixer, unlike the chain table, where 3 is an input bus. The
    // connection is refused as an invalid element.
    EXPECT_FALSE(graph->connectSourceNodeAtBusToDestinationNodeAtBus(*mixer, 3, *output, 0));
    EXPECT_EQ(graph->err, platform::audioStatus(platform::AudioError::invalidElement).code());
    EXPECT_TRUE(log.contains(statusText(platform::AudioError::invalidElement)));
}

TEST_F(DJGraphTest, FailedDisconnectSaysSo)
{
    platform::LogCapture log;
    EXPECT_FALSE(graph->disconnectInputFromDestinationNode(0, *output));
    EXPECT_EQ(graph->err, platform::audioStatus(platform::AudioError::noConnection).code());
    EXPECT_TRUE(log.contains(statusText(platform::AudioError::noConnection)));

    // The same call succeeds once there is a link to cut, and the success resets err to 0.
    ASSERT_TRUE(mixer->connectToDestination(*output));
    EXPECT_TRUE(graph->disconnectInputFromDestinationNode(0, *output));
    EXPECT_EQ(graph->err, 0);
}

TEST_F(DJGraphTest, FailedRemoveSaysSo)
{
    // The first removal happens before the capture starts, so the logged text can only come from
    // the second one.
    ASSERT_TRUE(graph->removeNode(*mixer));
    platform::LogCapture log;
    EXPECT_FALSE(graph->removeNode(*mixer));
    EXPECT_EQ(graph->err, platform::audioStatus(platform::AudioError::nodeNotFound).code());
    EXPECT_TRUE(log.contains(statusText(platform::AudioError::nodeNotFound)));
    // The wrapper outlives the node it stood for. Its calls must then answer failure or null, and
    // the count must not drop again.
    EXPECT_FALSE(mixer->removeFromGraph());
    EXPECT_EQ(mixer->audioUnit(), nullptr);
    EXPECT_EQ(graph->nodeCount(), 1u);
}

TEST_F(DJGraphTest, NodeOfAnotherGraphIsNeitherDisconnectedNorRemoved)
{
    const Ref<DJGraph> other = platform::make<DJGraph>();
    const Ref<DJNode> foreign = other->nodeWithComponentTypeComponentSubTypeComponentManufacturer(
        ComponentType::mixer, ComponentSubType::multichannelMixer, kBuiltIn);
    ASSERT_TRUE(foreign);
    // Gives the graph a link and two nodes that a mix-up between the two graphs could damage.
    ASSERT_TRUE(mixer->connectToDestination(*output));
    EXPECT_FALSE(graph->removeNode(*foreign));
    EXPECT_FALSE(graph->disconnectInputFromDestinationNode(0, *foreign));
    EXPECT_EQ(graph->nodeCount(), 2u);
    EXPECT_EQ(other->nodeCount(), 1u);
}

TEST_F(DJGraphTest, SourceConnectedToDestinationIsSeen)
{
    EXPECT_FALSE(graph->isSourceNodeConnectedToDestination(*mixer, *output));
    ASSERT_TRUE(mixer->connectToDestination(*output));
    EXPECT_TRUE(graph->isSourceNodeConnectedToDestination(*mixer, *output));
    // The question has a direction: a link from mixer to output does not answer for output to
    // mixer.
    EXPECT_FALSE(graph->isSourceNodeConnectedToDestination(*output, *mixer));
    EXPECT_EQ(mixer->connectionCount(), 1u);
    EXPECT_EQ(output->connectionCount(), 1u);
}

TEST_F(DJGraphTest, EffectBetweenUnconnectedUnitsStaysUnconnectedWithoutUpdate)
{
    // Mixer and output are deliberately left unlinked here, so there is no connection for the
    // effect to be spliced into.
    ASSERT_TRUE(graph->initialize());
    platform::AudioProcessor* effect =
        graph->addEffectWithComponentTypeComponentSubTypeComponentManufacturerBetweenSourceAndDestinationUnit(
            ComponentType::formatConverter, ComponentSubType::converter, kBuiltIn, mixer->audioUnit(),
            output->audioUnit());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->maximumFramesPerSlice(), DJGraph::kMaximumFramesPerSlice);
    EXPECT_EQ(graph->nodeCount(), 3u);
    // The effect has been added and given its slice size, but has no links. Its arrival stays a
    // pending change because no update was made.
    EXPECT_EQ(graph->nodeForAudioUnit(effect)->connectionCount(), 0u);
    EXPECT_TRUE(graph->graph()->hasPendingChanges());
}

TEST_F(DJGraphTest, EffectGoesBetweenConnectedUnitsAndComesOutAgain)
{
    // With this link in place, adding the effect turns mixer → output into mixer → effect →
    // output.
    ASSERT_TRUE(mixer->connectOutputBusToDestinationNodeAtInputBus(0, *output, 0));
    ASSERT_TRUE(graph->initialize());
    platform::AudioProcessor* effect =
        graph->addEffectWithComponentTypeComponentSubTypeComponentManufacturerBetweenSourceAndDestinationUnit(
            ComponentType::formatConverter, ComponentSubType::converter, kBuiltIn, mixer->audioUnit(),
            output->audioUnit());
    ASSERT_NE(effect, nullptr);
    const Ref<DJNode> effectNode = graph->nodeForAudioUnit(effect);
    // Unlike the unlinked case, the call has also applied the update, so nothing is left pending.
    EXPECT_FALSE(graph->graph()->hasPendingChanges());
    EXPECT_TRUE(graph->isSourceNodeConnectedToDestination(*mixer, *effectNode));
    EXPECT_TRUE(graph->isSourceNodeConnectedToDestination(*effectNode, *output));
    EXPECT_FALSE(graph->isSourceNodeConnectedToDestination(*mixer, *output));
    // Looks at what the output unit really pulls from, not just at the connections the graph
    // lists.
    EXPECT_EQ(outputUnit->activeInputSource(0).source, effect);

    // Taking the effect out must join its two neighbours again, both in the graph's list and in
    // the source the output unit pulls from.
    EXPECT_TRUE(graph->removeAudioUnit(effect));
    EXPECT_EQ(graph->nodeCount(), 2u);
    EXPECT_TRUE(graph->isSourceNodeConnectedToDestination(*mixer, *output));
    EXPECT_EQ(outputUnit->activeInputSource(0).source, mixer->audioUnit());
}

TEST_F(DJGraphTest, UnitWithoutBothNeighboursIsNotRemoved)
{
    // The converter gets a link on its output side only. Removal needs a neighbour on both sides
    // to join together, so this unit and the unlinked mixer must both be refused.
    const Ref<DJNode> converter = addConverter();
    ASSERT_TRUE(converter && converter->connectToDestination(*output));
    EXPECT_FALSE(graph->removeAudioUnit(converter->audioUnit()));   // nothing upstream
    EXPECT_FALSE(graph->removeAudioUnit(mixer->audioUnit()));       // neither side
    EXPECT_FALSE(graph->removeAudioUnit(nullptr));
    EXPECT_EQ(graph->nodeCount(), 3u);
    EXPECT_TRUE(graph->isSourceNodeConnectedToDestination(*converter, *output));
}

TEST_F(DJGraphTest, UpdateWaitsForTheRenderThread)
{
    platform::NullAudioDevice& device = useOfflineDevice();
    qbtest::ToneSource tone(4096);
    ASSERT_TRUE(graph->initialize() && graph->start());
    // Setting the callback on a running graph leaves a change that a render has to pick up.
    ASSERT_TRUE(graph->graph()->setInputCallback(output->node(), 0, tone.callback()).ok());
    std::atomic<bool> done{false};
    // Stands in for the render thread, since the offline device does not pull by itself. It has to
    // be running before update() is called, because that call waits for a render to take the
    // change.
    std::thread renderThread([&] {
        while (!done.load()) device.renderOffline(64);
    });
    // The result is kept and checked after the join. Leaving the test with the thread still
    // joinable would terminate the whole program.
    const bool taken = graph->update();
    done.store(true);
    renderThread.join();
    EXPECT_TRUE(taken);
    EXPECT_EQ(graph->err, 0);
    // A call to the tone shows that the new callback was really put to use.
    EXPECT_GT(tone.calls(), 0);
}

TEST_F(DJGraphTest, UpdateNeverTakenSaysSoAndPostsOnTheMainThread)
{
    // Nothing pulls this device, so the change made below is never taken and the update has to run
    // into its timeout.
    useOfflineDevice();
    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    qbtest::ToneSource tone(64);
    ASSERT_TRUE(graph->initialize() && graph->start());
    ASSERT_TRUE(graph->graph()->setInputCallback(output->node(), 0, tone.callback()).ok());
    int posted = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        DJGraph::DJGraphUnknownUpdateErrorNotification, graph.get(), [&](const platform::Notification&) {
            EXPECT_TRUE(platform::isMainThread());
            ++posted;
        });
    platform::LogCapture log;
    EXPECT_FALSE(graph->update(std::chrono::milliseconds(20)));
    EXPECT_EQ(graph->err, platform::audioStatus(platform::AudioError::updateTimedOut).code());
    EXPECT_TRUE(log.contains("Unknown error updating graph"));
    EXPECT_EQ(posted, 0);   // posted without waiting
    // The notification waits in the main run loop until the driver turns it, which is why the
    // count was still 0 just before.
    driver.runUntilIdle();
    EXPECT_EQ(posted, 1);
    graph->stop();
}

TEST_F(DJGraphTest, SafeStartOfAGraphThatNeverRendersGivesUpAndSaysSo)
{
    useOfflineDevice();   // never pulled here: the graph never renders
    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    ASSERT_TRUE(graph->initialize());
    int posted = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        DJGraph::DJGraphCannotBeStartedNotification, nullptr, [&](const platform::Notification&) { ++posted; });
    std::vector<bool> outcomes;
    platform::LogCapture log;
    ASSERT_TRUE(graph->safeStart(std::chrono::seconds(4), [&](bool rendered) { outcomes.push_back(rendered); }));
    // Running does not mean rendering: the graph reports that it runs although no frame has been
    // pulled.
    EXPECT_TRUE(graph->isRunning());
    // Refused while the first safe start is still waiting for its outcome.
    EXPECT_FALSE(graph->safeStart());   // one at a time
    // Stops 0.4 s after the third check, before a fourth would be due at 16 s. No outcome may have
    // been reported by then.
    driver.runFor(std::chrono::milliseconds(12400));
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(log.count("Trying to re-start graph"), 3u);   // at 4, 8 and 12 s
    // This takes the clock to 22.4 s, past the point of giving up. The outcome, the log line and
    // the notification must each come once.
    driver.runFor(std::chrono::seconds(10));
    ASSERT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_EQ(log.count("Graph could not be started"), 1u);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(log.count("Trying to re-start graph"), 3u);   // the checks ended with it
    graph->stop();
}

TEST_F(DJGraphTest, SafeStartOfARenderingGraphSucceedsWithoutRestarts)
{
    platform::NullAudioDevice& device = useOfflineDevice();
    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    ASSERT_TRUE(graph->initialize());
    std::vector<bool> outcomes;
    platform::LogCapture log;
    ASSERT_TRUE(graph->safeStart(std::chrono::seconds(1), [&](bool rendered) { outcomes.push_back(rendered); }));
    // Stays false after a successful start, until the device has pulled a first slice.
    EXPECT_FALSE(graph->graphDidRender());
    ASSERT_TRUE(device.renderOffline(512).ok());
    EXPECT_TRUE(graph->graphDidRender());
    // Twenty seconds would cover many one-second checks. A graph that has rendered must report
    // success once and not be restarted.
    driver.runFor(std::chrono::seconds(20));
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_FALSE(log.contains("Trying to re-start graph"));
    EXPECT_FALSE(log.contains("Graph could not be started"));
    EXPECT_TRUE(graph->isRunning());
    // The earlier attempt has delivered its outcome, so a new one is accepted even though the
    // graph is still running.
    EXPECT_TRUE(graph->safeStart());   // the next one may begin
    graph->stop();
}

TEST_F(DJGraphTest, LifecycleFollowsThePlatformGraph)
{
    useOfflineDevice();
    ASSERT_TRUE(mixer->connectToDestination(*output));
    // Called without an argument, it gives the units kMaximumFramesPerSlice. It comes before
    // initialize(), as it does in the other tests that use it.
    EXPECT_TRUE(graph->setMaximumFramesPerSlice());
    EXPECT_EQ(mixer->audioUnit()->maximumFramesPerSlice(), DJGraph::kMaximumFramesPerSlice);
    EXPECT_FALSE(graph->isInitialized());
    ASSERT_TRUE(graph->initialize());
    EXPECT_TRUE(graph->isInitialized());
    ASSERT_TRUE(graph->start());
    EXPECT_TRUE(graph->isRunning());
    EXPECT_TRUE(graph->reset());
    ASSERT_TRUE(graph->stop());
    EXPECT_FALSE(graph->isRunning());
    EXPECT_FALSE(graph->close());   // still initialised
    // Teardown runs in the reverse order of setup: stop, uninitialize, close. Skipping the middle
    // step is what made the close above fail.
    ASSERT_TRUE(graph->uninitialize());
    ASSERT_TRUE(graph->close());
    EXPECT_EQ(graph->audioUnitForNode(mixer->node()), nullptr);   // closed: no units
}

TEST_F(DJGraphTest, DisposedGraphRefusesEverything)
{
    // The wrapper object survives disposal but no longer has a platform graph, so the calls below
    // have to fail cleanly instead of reaching for one.
    ASSERT_TRUE(graph->dispose());
    EXPECT_EQ(graph->graph(), nullptr);
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_FALSE(graph->open());
    EXPECT_FALSE(graph->start());
    EXPECT_EQ(graph->nodeCount(), 0u);
    EXPECT_EQ(mixer->audioUnit(), nullptr);
    EXPECT_FALSE(mixer->connectToDestination(*output));
    EXPECT_FALSE(addConverter());
    // Six calls were made, and at least five of them must have logged a failure.
    EXPECT_GE(log.count("OSStatus error"), 5u);
}

TEST_F(DJGraphTest, NodesAnswerFailuresOnceTheirGraphIsGone)
{
    // Drops the fixture's reference. The nodes do not keep their graph alive, so from here on they
    // have nothing to ask.
    graph = nullptr;
    EXPECT_FALSE(mixer->graph());
    EXPECT_EQ(mixer->audioUnit(), nullptr);
    EXPECT_FALSE(mixer->connectToDestination(*output));
    EXPECT_EQ(mixer->connectionCount(), 0u);
    EXPECT_NE(mixer->err, 0);
}

TEST(DJGraphSharedTest, SharedGraphIsOneUntilDisposedThenFresh)
{
    // Holding this reference past the disposal keeps the first graph's memory in use, so the
    // second cannot get the same address and pass for the first.
    const Ref<DJGraph> first = DJGraph::sharedDJGraph();
    EXPECT_EQ(DJGraph::sharedDJGraph(), first);
    // Leaves a node behind, so that the count of 0 further down proves the second graph is new.
    ASSERT_TRUE(first->nodeWithComponentTypeComponentSubTypeComponentManufacturer(
        ComponentType::mixer, ComponentSubType::matrixMixer, kBuiltIn));
    DJGraph::disposeSharedDJGraph();
    const Ref<DJGraph> second = DJGraph::sharedDJGraph();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->nodeCount(), 0u);
    // Leaves no shared graph behind for tests that run later in the same process.
    DJGraph::disposeSharedDJGraph();
}

TEST(DJGraphTeardownTest, TearingDownLogsAndStopsTheGraph)
{
    // Opened outside the inner scope, so it is still capturing when the graph is destroyed at the
    // closing brace.
    platform::LogCapture log;
    {
        const Ref<DJGraph> graph = platform::make<DJGraph>();
        ASSERT_TRUE(graph->nodeWithComponentTypeComponentSubTypeComponentManufacturer(
            ComponentType::output, ComponentSubType::deviceOutput, kBuiltIn));
    }
    EXPECT_EQ(log.count("Disposing graph"), 1u);
}

// Tone → mixer input 2 → output, written by the file device the output setting names.
TEST_F(DJGraphTest, ToneThroughMixerIntoTheFileDeviceComesOutSampleExact)
{
    constexpr std::uint32_t kFrames = 44100;
    qbtest::TemporaryFolder folder;
    const std::string path = folder.pathOf("graph.wav");
    auto device = platform::AudioOutputDeviceFactory::make("file:" + path);
    // The concrete pointer is taken before the device moves into the output unit, and is later
    // used to watch its progress.
    auto* fileDevice = dynamic_cast<platform::FileAudioDevice*>(device.get());
    ASSERT_NE(fileDevice, nullptr);
    ASSERT_TRUE(outputUnit->setDevice(std::move(device)).ok());
    qbtest::ToneSource tone(kFrames);
    ASSERT_TRUE(graph->connectNodesDestinationBus({mixer, output}, 0));
    ASSERT_TRUE(graph->graph()->setInputCallback(mixer->node(), 2, tone.callback()).ok());
    ASSERT_TRUE(graph->setMaximumFramesPerSlice());
    ASSERT_TRUE(graph->initialize());
    ASSERT_TRUE(graph->start());
    // The file is written while this thread waits. The limit of 60000 waits of at least 1 ms ends
    // a stuck run after a minute or more, and the length check below then reports the shortfall.
    for (int waited = 0; fileDevice->framesWritten() < kFrames && waited < 60000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(graph->stop());   // completes the file

    auto written = platform::AudioFileDecoder::open(path);
    ASSERT_TRUE(written) << written.error().description();
    ASSERT_EQ(written.value()->fileFormat().channelCount, 4u);
    // More frames may be written between the last poll and the stop, so the length is a lower
    // bound.
    ASSERT_GE(written.value()->lengthFrames(), std::int64_t(kFrames));
    platform::AudioBufferStorage storage(4, kFrames);
    platform::AudioBuffers buffers = storage.sized(kFrames);
    // Goes in as the number of frames wanted and comes back as the number read.
    std::uint32_t frames = kFrames;
    ASSERT_TRUE(written.value()->read(buffers, frames).ok());
    ASSERT_EQ(frames, kFrames);
    // Counting gives one failure at the end instead of up to 44100 separate ones. The comparison
    // is exact, so a gain or rounding anywhere on the path would show. The tone belongs in
    // channels 0 and 1, with silence in 2 and 3.
    std::size_t mismatches = 0;
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        const float expected = tone.samples()[i];
        mismatches += buffers.channel(0)[i] != expected || buffers.channel(1)[i] != expected ||
                      buffers.channel(2)[i] != 0.0f || buffers.channel(3)[i] != 0.0f;
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST_F(DJGraphTest, RenderingThroughTheWrappedGraphAllocatesNothingAfterWarmUp)
{
    platform::NullAudioDevice& device = useOfflineDevice();
    // 176400 frames, well above the 4096 + 44100 = 48196 that are rendered below.
    qbtest::ToneSource tone(44100 * 4);
    const Ref<DJNode> converter = addConverter();
    ASSERT_TRUE(converter);
    ASSERT_TRUE(graph->connectNodesDestinationBus({mixer, converter, output}, 0));
    ASSERT_TRUE(graph->graph()->setInputCallback(mixer->node(), 0, tone.callback()).ok());
    ASSERT_TRUE(graph->setMaximumFramesPerSlice());
    ASSERT_TRUE(graph->initialize() && graph->start());
    ASSERT_TRUE(device.renderOffline(4096).ok());   // warm-up
    // Created after the warm-up, so whatever the first render sets up is not counted.
    const qbtest::AllocationCounter allocations;
    ASSERT_TRUE(device.renderOffline(44100).ok());
    EXPECT_EQ(allocations.count(), 0u);
    // More than 80 calls for 48196 frames means slices of about 600 frames or fewer on average, so
    // the zero covers many render passes rather than one large one.
    EXPECT_GT(tone.calls(), 80);
    graph->stop();
}

}  // namespace
