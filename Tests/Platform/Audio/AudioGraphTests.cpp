/*
 * Builds small audio graphs and renders them through a null device in offline pacing, where audio
 * moves only when a test calls renderOffline. That lets a test decide whether a render cycle takes
 * place between a change to the graph and the check that follows. Changes are made first and
 * applied by initialize or update; on a running graph, update waits for a render cycle to take
 * them. Constant sources count how often they are pulled, and the active input of the output unit
 * shows which wiring is in force. The last test renders a larger graph and checks that it does so
 * without allocating.
 */
#include "Platform/Audio/AudioGraph.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/MatrixMixer.h"
#include "Platform/Audio/NullAudioDevice.h"
#include "Platform/Audio/OutputProcessor.h"
#include "Platform/Audio/RenderFlags.h"

#include <gtest/gtest.h>

#include "Support/AllocationCounter.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

using platform::AudioGraph;
using platform::AudioNodeId;
using platform::ComponentDescription;
using platform::ComponentMaker;
using platform::ComponentSubType;
using platform::ComponentType;

constexpr ComponentDescription kOutput{ComponentType::output, ComponentSubType::deviceOutput, ComponentMaker::builtIn};
constexpr ComponentDescription kMatrix{ComponentType::mixer, ComponentSubType::matrixMixer, ComponentMaker::builtIn};
constexpr ComponentDescription kMixer{ComponentType::mixer, ComponentSubType::multichannelMixer, ComponentMaker::builtIn};

// A render callback that writes a constant into every channel and counts its calls.
struct ConstantSource {
    float value = 0.5f;
    std::atomic<int> calls{0};

    // Static, because a render callback is a plain function with a context pointer; the context is
    // the source itself. The counter is atomic since a render thread may raise it while the test's
    // own thread reads it.
    static platform::Status render(void* context, std::uint32_t&, const platform::RenderTime&, std::uint32_t,
                                   std::uint32_t frames, platform::AudioBuffers& io) noexcept
    {
        auto& self = *static_cast<ConstantSource*>(context);
        self.calls.fetch_add(1);
        for (std::uint32_t c = 0; c < io.count(); ++c)
            for (std::uint32_t i = 0; i < frames; ++i) io.channel(c)[i] = self.value;
        return {};
    }
    // The callback holds this object's address, so the source must stay alive and in place for as
    // long as a graph may render it.
    platform::RenderCallback callback() { return {&ConstantSource::render, this}; }
};

// Records the device buffers of an offline null device.
struct Capture {
    std::vector<float> last;
};

// Output → nothing else; the output's input is fed by a callback or a unit.
class AudioGraphTest : public ::testing::Test {
protected:
    // The order matters: a node has no processor to ask for until the graph is open, and the
    // output unit must be at hand before it can be given a device. An ASSERT that fails here also
    // keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(graph.addNode(kOutput, output).ok());
        ASSERT_TRUE(graph.open().ok());
        platform::AudioProcessor* processor = nullptr;
        ASSERT_TRUE(graph.processorOf(output, processor).ok());
        outputUnit = static_cast<platform::OutputProcessor*>(processor);
        auto device = std::make_unique<platform::NullAudioDevice>(platform::NullDevicePacing::offline);
        // The plain pointer is taken before the move, because ownership passes to the output unit
        // and the local unique_ptr is empty afterwards.
        nullDevice = device.get();
        ASSERT_TRUE(outputUnit->setDevice(std::move(device)).ok());
    }

    AudioGraph graph;
    AudioNodeId output = 0;
    platform::OutputProcessor* outputUnit = nullptr;
    platform::NullAudioDevice* nullDevice = nullptr;
};

// On a running graph, a new input stays pending even while audio is rendered; only update puts it
// into force.
TEST_F(AudioGraphTest, InputCallbackIsPendingUntilUpdate)
{
    ConstantSource source;
    ASSERT_TRUE(graph.initialize().ok());
    ASSERT_TRUE(graph.start().ok());
    ASSERT_TRUE(graph.setInputCallback(output, 0, source.callback()).ok());
    EXPECT_TRUE(graph.hasPendingChanges());
    ASSERT_TRUE(nullDevice->renderOffline(512).ok());
    // A whole buffer was rendered, yet the source was not called, so rendering alone did not take
    // the pending change.
    EXPECT_EQ(source.calls.load(), 0);

    // The update waits for the render thread, which a second thread plays here.
    std::atomic<bool> done{false};
    // Without a thread that keeps rendering, the update below would have nobody to take it, since
    // the offline device renders only on request.
    std::thread renderThread([&] {
        while (!done.load()) nullDevice->renderOffline(64);
    });
    // The status is kept and checked after the join. An ASSERT that returned while the thread was
    // still joinable would end the program, and the flag must be set before join or the loop would
    // run forever.
    const platform::Status status = graph.update();
    done.store(true);
    renderThread.join();
    EXPECT_TRUE(status.ok());
    const int callsAfterUpdate = source.calls.load();
    EXPECT_GT(callsAfterUpdate, 0);
}

TEST_F(AudioGraphTest, UpdateThatTheRenderThreadNeverTakesTimesOutAndAppliesLater)
{
    ConstantSource source;
    ASSERT_TRUE(graph.initialize().ok());
    ASSERT_TRUE(graph.start().ok());
    ASSERT_TRUE(graph.setInputCallback(output, 0, source.callback()).ok());
    // Nothing renders during these 20 ms, so the wait runs out.
    EXPECT_EQ(graph.update(std::chrono::milliseconds(20)), platform::audioStatus(platform::AudioError::updateTimedOut));
    ASSERT_TRUE(nullDevice->renderOffline(512).ok());
    // The timeout did not drop the change: the next render took it and pulled the source once for
    // its single buffer of 512 frames.
    EXPECT_EQ(source.calls.load(), 1);
}

// The graph is initialised but not started, so update has no render cycle to wait for and the
// callback is active as soon as it returns.
TEST_F(AudioGraphTest, StoppedGraphAppliesUpdatesAtOnce)
{
    ConstantSource source;
    ASSERT_TRUE(graph.initialize().ok());
    ASSERT_TRUE(graph.setInputCallback(output, 0, source.callback()).ok());
    ASSERT_TRUE(graph.update().ok());
    EXPECT_EQ(outputUnit->activeInputSource(0).kind, platform::InputSource::Kind::callback);
}

// Each failure has its own error code. The fixture's graph is open but not initialised, and its
// output has no input connected yet.
TEST_F(AudioGraphTest, FailingOperationsSaySo)
{
    EXPECT_EQ(graph.disconnectInput(output, 0), platform::audioStatus(platform::AudioError::noConnection));
    EXPECT_EQ(graph.removeNode(12345), platform::audioStatus(platform::AudioError::nodeNotFound));
    // A node may not feed itself.
    EXPECT_EQ(graph.connect(output, 0, output, 0), platform::audioStatus(platform::AudioError::invalidConnection));
    AudioNodeId node = 0;
    // Both values are known ones, but no component combines this type with this subtype.
    EXPECT_EQ(graph.addNode({ComponentType::formatConverter, ComponentSubType::deviceOutput, ComponentMaker::builtIn}, node),
              platform::audioStatus(platform::AudioError::unknownComponent));
    // A failed addNode leaves the caller's id at the value it had.
    EXPECT_EQ(node, 0);
}

TEST_F(AudioGraphTest, InteractionsListConnectionsAndCallbacksOfANode)
{
    ConstantSource source;
    AudioNodeId matrix = 0;
    ASSERT_TRUE(graph.addNode(kMatrix, matrix).ok());
    // The arguments run from source to destination: output 0 of the matrix feeds input 0 of the
    // output node.
    ASSERT_TRUE(graph.connect(matrix, 0, output, 0).ok());
    ASSERT_TRUE(graph.setInputCallback(matrix, 0, source.callback()).ok());
    std::vector<platform::NodeInteraction> found;
    ASSERT_TRUE(graph.interactions(matrix, found).ok());
    ASSERT_EQ(found.size(), 2u);
    // The matrix is the source of the connection and the owner of the callback, and both are
    // listed, the connection first.
    EXPECT_EQ(found[0].kind, platform::NodeInteraction::Kind::connection);
    EXPECT_EQ(found[0].destinationNode, output);
    EXPECT_EQ(found[1].kind, platform::NodeInteraction::Kind::inputCallback);
    ASSERT_TRUE(graph.disconnectInput(output, 0).ok());
    ASSERT_TRUE(graph.interactions(matrix, found).ok());
    // The same vector is passed again, so one entry also shows that interactions replaces the old
    // contents; appending would give three.
    EXPECT_EQ(found.size(), 1u);
}

TEST_F(AudioGraphTest, RemovedNodeLeavesItsConnectionsAndIsGoneAfterUpdate)
{
    AudioNodeId mixer = 0;
    ASSERT_TRUE(graph.addNode(kMixer, mixer).ok());
    ASSERT_TRUE(graph.connect(mixer, 0, output, 0).ok());
    ASSERT_TRUE(graph.initialize().ok());
    // The connection made before initialize is active without a call to update.
    EXPECT_EQ(outputUnit->activeInputSource(0).kind, platform::InputSource::Kind::connection);
    ASSERT_TRUE(graph.removeNode(mixer).ok());
    ASSERT_TRUE(graph.update().ok());
    EXPECT_EQ(graph.nodeCount(), 1u);
    // Removing the mixer also took away the connection that led from it, so the output's input is
    // left empty instead of pointing at a node that is gone.
    EXPECT_EQ(outputUnit->activeInputSource(0).kind, platform::InputSource::Kind::none);
    platform::AudioProcessor* processor = nullptr;
    EXPECT_FALSE(graph.processorOf(mixer, processor).ok());
}

TEST_F(AudioGraphTest, ProcessorNeedsAnOpenGraph)
{
    // A graph of its own, because SetUp has already opened the fixture's.
    AudioGraph closed;
    AudioNodeId node = 0;
    ASSERT_TRUE(closed.addNode(kMixer, node).ok());
    platform::AudioProcessor* processor = nullptr;
    EXPECT_EQ(closed.processorOf(node, processor), platform::audioStatus(platform::AudioError::notOpen));
    EXPECT_EQ(processor, nullptr);
}

struct NotificationLog {
    std::vector<std::uint32_t> phases;
    static platform::Status record(void* context, std::uint32_t& flags, const platform::RenderTime&, std::uint32_t,
                                   std::uint32_t, platform::AudioBuffers&) noexcept
    {
        // Other flag bits are masked out, so the expected list needs only the phase of each call.
        static_cast<NotificationLog*>(context)->phases.push_back(
            flags & (platform::RenderFlags::preRender | platform::RenderFlags::postRender));
        return {};
    }
};

TEST_F(AudioGraphTest, RenderNotificationsRunBeforeAndAfterEachCycle)
{
    NotificationLog log;
    // Four entries are expected. With the room reserved, push_back does not allocate inside the
    // noexcept callback, where an exception would end the program.
    log.phases.reserve(16);
    ASSERT_TRUE(graph.addRenderNotification({&NotificationLog::record, &log}).ok());
    ASSERT_TRUE(graph.initialize().ok());
    ASSERT_TRUE(graph.start().ok());
    ASSERT_TRUE(nullDevice->renderOffline(1024).ok());   // two device buffers of 512
    EXPECT_EQ(log.phases, (std::vector<std::uint32_t>{platform::RenderFlags::preRender, platform::RenderFlags::postRender,
                                                      platform::RenderFlags::preRender, platform::RenderFlags::postRender}));
    // A notification is found again by its function and context, so an equal pair built anew
    // removes it. The second attempt has nothing left to match and must fail.
    ASSERT_TRUE(graph.removeRenderNotification({&NotificationLog::record, &log}).ok());
    EXPECT_FALSE(graph.removeRenderNotification({&NotificationLog::record, &log}).ok());
}

TEST_F(AudioGraphTest, StartNeedsAnInitialisedGraph)
{
    // Being open is not enough to start, and a refused start must leave the graph not running.
    EXPECT_EQ(graph.start(), platform::audioStatus(platform::AudioError::notInitialized));
    EXPECT_FALSE(graph.isRunning());
    ASSERT_TRUE(graph.initialize().ok());
    ASSERT_TRUE(graph.start().ok());
    EXPECT_TRUE(graph.isRunning());
    ASSERT_TRUE(graph.stop().ok());
    EXPECT_FALSE(graph.isRunning());
}

}  // namespace

namespace {

// Two sources → multichannel mixer and matrix mixer → output, metering on, rendered by an
// offline null device (at 44.1 kHz, or at 48 kHz through the rate converter).
class AudioGraphRealtimeTest : public ::testing::TestWithParam<double> {};

TEST_P(AudioGraphRealtimeTest, RendersWithoutAllocatingAfterWarmUp)
{
    // Declared before the graph, so the sources are destroyed after it and their addresses stay
    // valid for the graph's whole life.
    ConstantSource first, second;
    AudioGraph graph;
    AudioNodeId output = 0, matrix = 0, mixer = 0;
    ASSERT_TRUE(graph.addNode(kOutput, output).ok());
    ASSERT_TRUE(graph.addNode(kMatrix, matrix).ok());
    ASSERT_TRUE(graph.addNode(kMixer, mixer).ok());
    ASSERT_TRUE(graph.open().ok());
    platform::AudioProcessor* processor = nullptr;
    ASSERT_TRUE(graph.processorOf(matrix, processor).ok());
    auto& matrixUnit = static_cast<platform::MatrixMixer&>(*processor);
    // Input 0 takes the multichannel mixer and input 1 takes the second source directly, so the
    // matrix needs two input elements before they are wired up.
    ASSERT_TRUE(matrixUnit.setElementCount(platform::AudioScope::input, 2).ok());
    ASSERT_TRUE(matrixUnit.setStreamFormat(platform::AudioScope::output, 0, platform::StreamFormat::render(4)).ok());
    ASSERT_TRUE(graph.processorOf(output, processor).ok());
    auto device = std::make_unique<platform::NullAudioDevice>(platform::NullDevicePacing::offline, GetParam());
    platform::NullAudioDevice& nullDevice = *device;
    static_cast<platform::OutputProcessor*>(processor)->setDevice(std::move(device));
    ASSERT_TRUE(graph.connect(matrix, 0, output, 0).ok());
    ASSERT_TRUE(graph.connect(mixer, 0, matrix, 0).ok());
    ASSERT_TRUE(graph.setInputCallback(mixer, 0, first.callback()).ok());
    ASSERT_TRUE(graph.setInputCallback(matrix, 1, second.callback()).ok());
    ASSERT_TRUE(graph.initialize().ok());
    ASSERT_TRUE(matrixUnit.setMeteringEnabled(platform::AudioScope::input, 0, true).ok());
    ASSERT_TRUE(matrixUnit.setMeteringEnabled(platform::AudioScope::output, 0, true).ok());
    ASSERT_TRUE(graph.start().ok());
    // Lets the first cycles pass before the counter exists, so what they may allocate while
    // settling is not counted.
    ASSERT_TRUE(nullDevice.renderOffline(4096).ok());   // warm-up

    const qbtest::AllocationCounter allocations;
    std::vector<float> levels;
    ASSERT_TRUE(matrixUnit.levels(levels).ok());
    levels[0] = 0.5f;
    ASSERT_TRUE(matrixUnit.setLevels(levels).ok());        // taken by the render thread
    ASSERT_TRUE(nullDevice.renderOffline(44100).ok());
    EXPECT_EQ(allocations.count(), 0u);
    // The counts include the warm-up. At 44.1 kHz, 4096 frames make 8 buffers of 512 and 44100
    // make about 86 more, so a bound of 80 proves steady pulling without depending on the exact
    // split into buffers.
    EXPECT_GT(first.calls.load(), 80);
    EXPECT_GT(second.calls.load(), 80);
}

// The second rate differs from the graph's own, which brings the rate converter into the rendered
// path.
INSTANTIATE_TEST_SUITE_P(DeviceRates, AudioGraphRealtimeTest, ::testing::Values(44100.0, 48000.0));

}  // namespace
