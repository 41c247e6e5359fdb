/*
 * Checks a node's own view of its graph: wrapping, fetching its unit, counting connections,
 * connecting and removing. Nodes are made through the fixture's add(), which puts them into a
 * graph that starts out closed; tests that need a unit open it themselves. A node passes its
 * requests on to the graph and keeps the resulting status in its own err.
 */
#include "Classes/DJAudioUnits/DJNode.h"

#include "Classes/DJAudioUnits/DJGraph.h"
#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/AudioGraph.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include "Support/ToneSource.h"

namespace {

using platform::ComponentMaker;
using platform::ComponentSubType;
using platform::ComponentType;
using platform::Ref;

class DJNodeTest : public ::testing::Test {
protected:
    // Adds a built-in component to the fixture's graph. The type defaults to mixer, so an output
    // node has to name its type as well.
    Ref<DJNode> add(ComponentSubType subType, ComponentType type = ComponentType::mixer)
    {
        return DJNode::nodeWithGraphComponentTypeComponentSubTypeComponentManufacturer(*graph, type, subType,
                                                                                       ComponentMaker::builtIn);
    }

    Ref<DJGraph> graph = platform::make<DJGraph>();
};

TEST_F(DJNodeTest, WrappingAnExistingNodeAddsNothing)
{
    const Ref<DJNode> mixer = add(ComponentSubType::multichannelMixer);
    ASSERT_TRUE(mixer);
    // A second wrapper made from the node's number. The count of 1 shows that no new node was
    // added for it.
    const Ref<DJNode> wrapper = DJNode::nodeWithGraphNodeIndex(*graph, mixer->node());
    EXPECT_EQ(graph->nodeCount(), 1u);
    EXPECT_EQ(wrapper->node(), mixer->node());
    EXPECT_EQ(wrapper->graph(), graph);
}

TEST_F(DJNodeTest, UnitNeedsAnOpenGraph)
{
    // The graph has not been opened yet, so the node exists without a unit.
    const Ref<DJNode> mixer = add(ComponentSubType::matrixMixer);
    ASSERT_TRUE(mixer);
    platform::LogCapture log;
    EXPECT_EQ(mixer->audioUnit(), nullptr);
    EXPECT_EQ(mixer->err, platform::audioStatus(platform::AudioError::notOpen).code());
    EXPECT_TRUE(log.contains("OSStatus error"));
    ASSERT_TRUE(graph->open());
    // The same wrapper now finds its unit, so the earlier null was not remembered. The success
    // also clears err.
    ASSERT_NE(mixer->audioUnit(), nullptr);
    EXPECT_EQ(mixer->audioUnit()->description().subType, ComponentSubType::matrixMixer);
    EXPECT_EQ(mixer->err, 0);
}

TEST_F(DJNodeTest, ConnectionCountTakesConnectionsAndCallbacks)
{
    const Ref<DJNode> output = add(ComponentSubType::deviceOutput, ComponentType::output);
    const Ref<DJNode> mixer = add(ComponentSubType::multichannelMixer);
    ASSERT_TRUE(output && mixer);
    qbtest::ToneSource tone(16);
    EXPECT_EQ(mixer->connectionCount(), 0u);
    ASSERT_TRUE(mixer->connectToDestination(*output));
    ASSERT_TRUE(graph->graph()->setInputCallback(mixer->node(), 1, tone.callback()).ok());
    // One link to the output plus one callback on input bus 1 make 2. The output sees just the
    // link.
    EXPECT_EQ(mixer->connectionCount(), 2u);
    EXPECT_EQ(output->connectionCount(), 1u);
}

TEST_F(DJNodeTest, ConnectingToANodeOfAnotherGraphFails)
{
    const Ref<DJGraph> other = platform::make<DJGraph>();
    const Ref<DJNode> foreign = DJNode::nodeWithGraphComponentTypeComponentSubTypeComponentManufacturer(
        *other, ComponentType::mixer, ComponentSubType::multichannelMixer, ComponentMaker::builtIn);
    const Ref<DJNode> mixer = add(ComponentSubType::multichannelMixer);
    ASSERT_TRUE(foreign && mixer);
    platform::LogCapture log;
    EXPECT_FALSE(mixer->connectToDestination(*foreign));
    // The status lands on the node that made the call, and the failed attempt leaves no half-made
    // connection behind.
    EXPECT_EQ(mixer->err, platform::audioStatus(platform::AudioError::nodeNotFound).code());
    EXPECT_EQ(mixer->connectionCount(), 0u);
}

TEST_F(DJNodeTest, RemovedNodeIsGoneFromItsGraph)
{
    const Ref<DJNode> mixer = add(ComponentSubType::multichannelMixer);
    // Opened first so that the later null comes from the removal. On a closed graph the unit would
    // be null anyway.
    ASSERT_TRUE(mixer && graph->open());
    EXPECT_TRUE(mixer->removeFromGraph());
    EXPECT_EQ(graph->nodeCount(), 0u);
    platform::LogCapture log;
    EXPECT_EQ(mixer->audioUnit(), nullptr);
    // A second removal finds no such node, and the wrapper reports that instead of repeating the
    // earlier success.
    EXPECT_FALSE(mixer->removeFromGraph());
    EXPECT_EQ(mixer->err, platform::audioStatus(platform::AudioError::nodeNotFound).code());
}

}  // namespace
