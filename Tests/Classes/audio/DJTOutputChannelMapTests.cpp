/*
 * Tests how two stereo pairs, master and monitor, are laid over the channels of the output ports.
 * A choice goes from defaultChoice through usableChoice, which resolves a pair chosen twice, to
 * map, which turns it into one entry per device channel in port order. In a map, 0 and 1 are the
 * master's channels, 2 and 3 the monitor's, and -1 means no source. The port constants are shared
 * by both tables, the second of which covers when a route over several ports is wanted.
 */
#include "Classes/audio/DJTOutputChannelMap.h"

#include "Support/FakeAudioBackend.h"

#include <gtest/gtest.h>

namespace {

using platform::AudioPortInfo;
using platform::AudioPortType;
using Choice = DJTOutputChannelMap::Choice;
using qbtest::port;

const AudioPortInfo kInterface4 = port(AudioPortType::usbAudio, "usb4", 4);
const AudioPortInfo kUSB = port(AudioPortType::usbAudio, "usb");
const AudioPortInfo kHDMI = port(AudioPortType::hdmi, "hdmi", 8);
const AudioPortInfo kPhones = port(AudioPortType::headphones, "phones");
const AudioPortInfo kSpeaker = port(AudioPortType::builtInSpeaker, "speaker");
const AudioPortInfo kMono = port(AudioPortType::lineOut, "mono", 1);

// One route with the choice and map it should lead to. An empty pair, {}, stands for no output;
// with split on, the monitor has none in these cases.
struct MapCase {
    const char* name;
    std::vector<AudioPortInfo> ports;
    bool split;
    Choice expected;                // after the default choice made usable
    std::vector<std::int32_t> map;  // for the ports' channel sum
};

class DJTOutputChannelMapTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(DJTOutputChannelMapTest, DefaultChoiceAndMap)
{
    const MapCase& c = GetParam();
    const Choice choice =
        DJTOutputChannelMap::usableChoice(DJTOutputChannelMap::defaultChoice(c.ports, c.split), c.ports, c.split);
    EXPECT_EQ(choice.master.portUID, c.expected.master.portUID);
    EXPECT_EQ(choice.master.channel, c.expected.master.channel);
    EXPECT_EQ(choice.monitor.portUID, c.expected.monitor.portUID);
    EXPECT_EQ(choice.monitor.channel, c.expected.monitor.channel);
    // The map's length is passed apart from the ports; the sum gives each port channel one entry.
    std::uint32_t channels = 0;
    for (const AudioPortInfo& p : c.ports) channels += p.channelCount;
    EXPECT_EQ(DJTOutputChannelMap::map(choice, c.ports, channels), c.map);
}

// Port order fixes the order of the map: with the headphones first, their channels take the
// monitor's 2 and 3, and the interface behind them takes 0 and 1. The eight-channel HDMI port
// holds both pairs, so the headphones before it get -1. A mono port has room for the master's
// channel 0 alone.
INSTANTIATE_TEST_SUITE_P(
    Routes, DJTOutputChannelMapTest,
    ::testing::Values(
        MapCase{"FourChannelInterface", {kInterface4}, false, {{"usb4", 0}, {"usb4", 2}}, {0, 1, 2, 3}},
        MapCase{"SplitOnAStereoPort", {kSpeaker}, true, {{"speaker", 0}, {}}, {0, 1}},
        MapCase{"SplitOnAFourChannelPortMapsTheMasterOnly", {kInterface4}, true, {{"usb4", 0}, {}}, {0, 1, -1, -1}},
        MapCase{"InterfaceThenHeadphones", {kUSB, kPhones}, false, {{"usb", 0}, {"phones", 0}}, {0, 1, 2, 3}},
        MapCase{"HeadphonesThenInterface", {kPhones, kUSB}, false, {{"usb", 0}, {"phones", 0}}, {2, 3, 0, 1}},
        MapCase{"StereoPortAloneHasNoMonitor", {kSpeaker}, false, {{"speaker", 0}, {}}, {0, 1}},
        MapCase{"ManyChannelHdmiCarriesBoth", {kPhones, kHDMI}, false, {{"hdmi", 0}, {"hdmi", 2}},
                {-1, -1, 0, 1, 2, 3, -1, -1, -1, -1}},
        MapCase{"MonoPortCountsAsOnePair", {kMono, kPhones}, false, {{"mono", 0}, {"phones", 0}}, {0, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DJTOutputChannelMapTest, APairChosenTwiceMovesTheMonitorToTheNextPairOrToNone)
{
    const Choice twice{{"usb", 0}, {"usb", 0}};
    const std::vector<AudioPortInfo> both = {kUSB, kPhones};
    // The usb port has just two channels and so no second pair; the next free pair is on the
    // headphones.
    const Choice moved = DJTOutputChannelMap::usableChoice(twice, both, false);
    EXPECT_EQ(moved.master, (DJTOutputChannelMap::Pair{"usb", 0}));
    EXPECT_EQ(moved.monitor, (DJTOutputChannelMap::Pair{"phones", 0}));
    EXPECT_EQ(DJTOutputChannelMap::map(moved, both, 4), (std::vector<std::int32_t>{0, 1, 2, 3}));

    // With one pair in all, the master keeps it and the monitor goes without.
    const Choice alone = DJTOutputChannelMap::usableChoice(twice, {kUSB}, false);
    EXPECT_TRUE(alone.monitor.isNone());
    EXPECT_EQ(DJTOutputChannelMap::map(alone, {kUSB}, 2), (std::vector<std::int32_t>{0, 1}));
}

TEST(DJTOutputChannelMapTest, WithoutAMasterTheFirstFourChannelsPlayStraightAndAShortMapIsCut)
{
    EXPECT_EQ(DJTOutputChannelMap::map(Choice{}, {kInterface4, kPhones}, 6),
              (std::vector<std::int32_t>{0, 1, 2, 3, -1, -1}));
    // A master on a channel past its port plays at the port's start; entries past the map are
    // not written.
    const Choice pastTheEnd{{"usb", 6}, {}};
    // Channel 6 lies beyond the two of this port, so the master falls back to channel 0. The map
    // has room for one entry, so its second channel is dropped.
    EXPECT_EQ(DJTOutputChannelMap::map(pastTheEnd, {kUSB}, 1), (std::vector<std::int32_t>{0}));
}

TEST(DJTOutputChannelMapTest, ChannelPairsAreNumberedAcrossThePorts)
{
    const std::vector<AudioPortInfo> ports = {kMono, kInterface4, kPhones};
    // One pair for the mono port, two for the four-channel interface and one for the headphones.
    EXPECT_EQ(DJTOutputChannelMap::channelPairCount(ports), 4u);
    // A start value that no pair here has, so the check below shows that the channel was written.
    std::uint64_t channel = 99;
    // Index 0 is the mono port and 1 the interface's first pair, so 2 is its second pair, which
    // starts at channel 2.
    const AudioPortInfo* second = DJTOutputChannelMap::portForChannelPairIndex(ports, 2, &channel);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->UID, "usb4");
    EXPECT_EQ(channel, 2u);
    // The channel pointer may be null. Index 3 is the last pair, and 4 gives no port.
    EXPECT_EQ(DJTOutputChannelMap::portForChannelPairIndex(ports, 3, nullptr)->UID, "phones");
    EXPECT_EQ(DJTOutputChannelMap::portForChannelPairIndex(ports, 4, &channel), nullptr);
}

struct MultiRouteCase {
    const char* name;
    std::vector<AudioPortInfo> present;   // every output there is
    bool wanted;
};

class DJTMultiRouteDecisionTest : public ::testing::TestWithParam<MultiRouteCase> {};

TEST_P(DJTMultiRouteDecisionTest, HeadphonesAndAnInterfaceBothThere)
{
    const MultiRouteCase& c = GetParam();
    EXPECT_EQ(DJTOutputChannelMap::multiRouteWanted(c.present), c.wanted);
}

// Headphones and an output other than the built-in speaker must both be there; the speaker neither
// counts as an interface nor gets in the way.
INSTANTIATE_TEST_SUITE_P(
    Routes, DJTMultiRouteDecisionTest,
    ::testing::Values(MultiRouteCase{"NothingAtAll", {}, false},
                      MultiRouteCase{"SpeakerAlone", {kSpeaker}, false},
                      MultiRouteCase{"HeadphonesAlone", {kPhones}, false},
                      MultiRouteCase{"HeadphonesAndAnInterface", {kUSB, kPhones}, true},
                      MultiRouteCase{"AnHDMIInterfaceAndHeadphones", {kPhones, kHDMI}, true},
                      MultiRouteCase{"SpeakerBesideBoth", {kSpeaker, kUSB, kPhones}, true},
                      MultiRouteCase{"InterfaceLeftAlone", {kUSB}, false},
                      MultiRouteCase{"SpeakerAndHeadphones", {kSpeaker, kPhones}, false},
                      // One scan saw the headphones leave as the interface arrived.
                      MultiRouteCase{"SpeakerAndAnInterface", {kSpeaker, kInterface4}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
