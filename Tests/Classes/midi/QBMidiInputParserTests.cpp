/*
 * Feeds raw MIDI packets to the input parser and compares the events it hands to its callback. A
 * table covers single messages, SysEx and broken input; further tests cover 14-bit controller
 * pairs, time stamps and the length limit of a SysEx. The parser keeps state between packets,
 * namely an open SysEx, the pairs it has learned and a high half that is waiting. Packet order
 * therefore matters, and a test that needs a clean start makes a new parser.
 */
#include "Classes/midi/QBMidiInputParser.h"

#include "Platform/Foundation/Log.h"
#include "Platform/MIDI/MidiHostTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

// An event as the tables write it: status, data, value, and the SysEx bytes if any.
struct ParsedEvent {
    std::uint8_t status = 0;
    std::uint8_t data = 0;
    double value = 0;
    // Stays empty for events without SysEx bytes, so the comparison needs no special case.
    Bytes sysex;
};

// Runs the packets through one parser in order and collects its events. The default time is not
// zero because a time of 0 means "none" and would be replaced by the current time. SysEx bytes are
// copied out so they can be compared after the callback has returned.
std::vector<ParsedEvent> parse(QBMidiInputParser& parser, const std::vector<Bytes>& packets, double time = 1.5)
{
    std::vector<ParsedEvent> events;
    for (const Bytes& packet : packets)
        parser.parsePacket(packet, time, [&](QBMidiEvent&& event) {
            EXPECT_EQ(event.time, time);
            events.push_back({event.status, event.data, event.value, event.sysexData ? *event.sysexData : Bytes{}});
        });
    return events;
}

struct ParserCase {
    // Also becomes part of the gtest name, so it has to be unique and made of letters, digits or
    // underscores.
    std::string name;
    std::vector<Bytes> packets;
    std::vector<ParsedEvent> expected;
};

// Found by gtest through argument-dependent lookup; a failure then prints the name of the case and
// not a dump of its bytes.
void PrintTo(const ParserCase& parserCase, std::ostream* out)
{
    *out << parserCase.name;
}

class QBMidiInputParserTest : public ::testing::TestWithParam<ParserCase> {};

TEST_P(QBMidiInputParserTest, GivesTheEventsOfItsPackets)
{
    QBMidiInputParser parser;
    const auto events = parse(parser, GetParam().packets);
    const auto& expected = GetParam().expected;
    // Has to stop the test on a mismatch, since the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].status, expected[i].status) << "event " << i;
        EXPECT_EQ(events[i].data, expected[i].data) << "event " << i;
        EXPECT_NEAR(events[i].value, expected[i].value, 1e-9) << "event " << i;
        EXPECT_EQ(events[i].sysex, expected[i].sysex) << "event " << i;
    }
}

// 600 bytes including the F0 and F7 at its ends. The table splits it after 256, which leaves 344
// bytes for the second packet.
const Bytes kLongSysEx = [] {
    Bytes bytes(600, 0x11);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}();

// A 14-bit value is divided by 129 to fit the MIDI range: the pitch bend top 16383 / 129 is 127,
// and the centre 8192 / 129 is about 63.5. Running status is not supported, so data bytes after a
// complete message are dropped; in C3 05 06 D0 33 the 06 disappears. Real-time bytes such as F8
// may stand inside a message or a SysEx without disturbing it, while another status byte abandons
// an unfinished SysEx.
INSTANTIATE_TEST_SUITE_P(
    Packets, QBMidiInputParserTest,
    ::testing::Values(
        ParserCase{"NoteOnAndOff", {{0x90, 0x3C, 0x7F, 0x80, 0x3C, 0x00}}, {{0x90, 60, 127, {}}, {0x80, 60, 0, {}}}},
        ParserCase{"RunningStatusIsIgnored", {{0x90, 0x3C, 0x7F, 0x3E, 0x7F}}, {{0x90, 60, 127, {}}}},
        ParserCase{"ClockByteInsideAMessageIsSkipped", {{0x90, 0xF8, 0x3C, 0x7F}}, {{0x90, 60, 127, {}}}},
        ParserCase{"PolyAftertouch", {{0xA2, 0x40, 0x22}}, {{0xA2, 64, 0x22, {}}}},
        ParserCase{"ProgramChangeAndPressureHaveNoDataByte", {{0xC3, 0x05, 0x06, 0xD0, 0x33}}, {{0xC3, 0, 5, {}}, {0xD0, 0, 0x33, {}}}},
        ParserCase{"PitchBendCentre", {{0xE0, 0x00, 0x40}}, {{0xE0, 0, 8192.0 / 129.0, {}}}},
        ParserCase{"PitchBendTop", {{0xE0, 0x7F, 0x7F}}, {{0xE0, 0, 127.0, {}}}},
        ParserCase{"FourteenBitPairInOnePacket", {{0xB0, 0x07, 0x40, 0xB0, 0x27, 0x20}}, {{0xB0, 7, (0x40 << 7 | 0x20) / 129.0, {}}}},
        ParserCase{"ALowHalfPastTheLastControllerIsPlain", {{0xB0, 0x60, 0x10}}, {{0xB0, 0x60, 0x10, {}}}},
        ParserCase{"PlainControllerWithoutPairs", {{0xB1, 0x07, 0x40}}, {{0xB1, 7, 0x40, {}}}},
        ParserCase{"DataWithoutStatusIsDropped", {{0x3C, 0x7F, 0xF7}}, {}},
        ParserCase{"UnfinishedMessageAtTheEnd", {{0x90, 0x3C}, {0x7F}}, {}},
        ParserCase{"SystemCommonIsDropped", {{0xF2, 0x10, 0x20, 0xF1, 0x05}}, {}},
        ParserCase{"SysExInOnePacket", {{0xF0, 0x00, 0x20, 0x7F, 0xF7}}, {{0xF0, 0, 0, {0xF0, 0x00, 0x20, 0x7F, 0xF7}}}},
        ParserCase{"SysExKeepsItsBytesAroundRealTimeBytes", {{0xF0, 0x00, 0xF8, 0x20, 0xFE, 0x7F, 0xF7}}, {{0xF0, 0, 0, {0xF0, 0x00, 0x20, 0x7F, 0xF7}}}},
        ParserCase{"SysExAcrossPackets", {{0xF0, 0x00, 0x20}, {0xF8}, {0x7F, 0xF7, 0x90, 0x3C, 0x7F}},
                   {{0xF0, 0, 0, {0xF0, 0x00, 0x20, 0x7F, 0xF7}}, {0x90, 60, 127, {}}}},
        ParserCase{"LongSysExInPieces", {Bytes(kLongSysEx.begin(), kLongSysEx.begin() + 256), Bytes(kLongSysEx.begin() + 256, kLongSysEx.end())},
                   {{0xF0, 0, 0, kLongSysEx}}},
        ParserCase{"AStatusByteEndsAnUnfinishedSysEx", {{0xF0, 0x00, 0x20}, {0x90, 0x3C, 0x7F, 0x7F, 0xF7}}, {{0x90, 60, 127, {}}}},
        ParserCase{"SysExEndsAtItsEndByte", {{0xF0, 0x01, 0xF7, 0x02, 0xF7}}, {{0xF0, 0, 0, {0xF0, 0x01, 0xF7}}}}),
    [](const auto& info) { return info.param.name; });

TEST(QBMidiInputParserPairsTest, APairSeenOnceJoinsItsHalvesAcrossPackets)
{
    QBMidiInputParser parser;
    // Controllers 7 and 0x27 (7 + 32) arriving together teach the parser that they are a pair on
    // channel 0.
    ASSERT_EQ(parse(parser, {{0xB0, 0x07, 0x40, 0xB0, 0x27, 0x20}}).size(), 1u);
    EXPECT_TRUE(parser.isHighResLowHalf(0, 0x27));
    // From now on the high half alone gives no event; it waits for its low half, even one from a
    // later packet.
    EXPECT_TRUE(parse(parser, {{0xB0, 0x07, 0x40}}).empty());
    const auto joined = parse(parser, {{0xB0, 0x27, 0x20}});
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].data, 7);
    // (0x40 << 7 | 0x20) = 8224, and 8224 / 129 is about 63.7519.
    EXPECT_NEAR(joined[0].value, 63.7519, 1e-4);
    // A low half whose high half is not waiting is a plain event of its own controller.
    const auto alone = parse(parser, {{0xB0, 0x27, 0x20}});
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].data, 0x27);
    EXPECT_EQ(alone[0].value, 0x20);
    // Another channel has learned nothing.
    EXPECT_EQ(parse(parser, {{0xB1, 0x07, 0x40}}).size(), 1u);
}

TEST(QBMidiInputParserPairsTest, TheMappingsSettingsNameThePairsAndTheScale)
{
    // The position in the outer array is the channel, and the inner arrays list low halves.
    // Channel 0 has none; channel 1 has 0x30. The entries 200 and -1 are no controller numbers and
    // must not disturb the valid one.
    platform::ValueArray channels{platform::ValueArray{}, platform::ValueArray{platform::Value(0x30), platform::Value(200), platform::Value(-1)}};
    QBMidiInputParser parser({{"highResMax", platform::Value(1016)}, {"highResDataOffset", platform::Value(16)},
                              {"highResControls", platform::Value(channels)}});
    EXPECT_FLOAT_EQ(parser.highResMax(), 1016.0F);
    EXPECT_EQ(parser.highResDataOffset(), 16);
    EXPECT_FALSE(parser.isHighResLowHalf(0, 0x30));
    EXPECT_TRUE(parser.isHighResLowHalf(1, 0x30));
    // With an offset of 16 the high half of 0x30 is 0x20. The settings name the pair in advance,
    // so the high half waits the first time it is seen.
    EXPECT_TRUE(parse(parser, {{0xB1, 0x20, 0x01}}).empty());
    const auto joined = parse(parser, {{0xB1, 0x30, 0x7C}});
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].data, 0x20);
    // A maximum of 1016 makes the divisor 1016 / 127 = 8, so 1 << 7 | 0x7C = 252 becomes 31.5.
    EXPECT_DOUBLE_EQ(joined[0].value, (1 << 7 | 0x7C) / 8.0);
    // Zero and missing settings fall back.
    QBMidiInputParser fallback({{"highResMax", platform::Value(0)}, {"highResDataOffset", platform::Value(0)}});
    EXPECT_FLOAT_EQ(fallback.highResMax(), 16383.0F);
    EXPECT_EQ(fallback.highResDataOffset(), 32);
}

// A fixed clock in nanoseconds, which the parser's event time shows as 7.0 seconds.
std::uint64_t sevenSeconds() noexcept
{
    return 7'000'000'000ULL;
}

TEST(QBMidiInputParserTimeTest, APacketWithoutATimeIsStampedNow)
{
    platform::setMidiHostTimeForTesting({}, &sevenSeconds);
    QBMidiInputParser parser;
    double time = -1;
    const Bytes packet{0x90, 0x3C, 0x7F};
    parser.parsePacket(packet, 0, [&](QBMidiEvent&& event) { time = event.time; });
    // The real clock is put back before the check, so the fixed one does not reach later tests.
    platform::resetMidiHostTimeForTesting();
    EXPECT_DOUBLE_EQ(time, 7.0);
}

TEST(QBMidiInputParserSysExTest, AnOverlongSysExIsDroppedWithOneLine)
{
    std::vector<std::string> lines;
    // The sink writes into a local vector, so the previous sink has to be restored before the
    // vector goes out of scope.
    const auto previous = platform::setLogSink([&](const std::string& line) { lines.push_back(line); });
    QBMidiInputParser parser;
    std::vector<Bytes> packets{{0xF0}};
    // Sends at least 1024 data bytes more than the limit. Several packets arrive after the SysEx
    // has become too long, and still just one line may be logged.
    for (std::size_t sent = 0; sent < QBMidiInputParser::kMaximumSysExLength + 1024; sent += 256) packets.emplace_back(256, 0x01);
    // The F7 closes the dropped SysEx, and the controller message behind it in the same packet
    // must come through as the one event.
    packets.push_back({0x01, 0xF7, 0xB0, 0x07, 0x40});
    const auto events = parse(parser, packets);
    platform::setLogSink(previous);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, 0xB0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("65536"), std::string::npos);
    // Exactly the bound is kept.
    Bytes full(QBMidiInputParser::kMaximumSysExLength, 0x02);
    // The limit counts the F0 and F7 as well. The parser that has just dropped a message is used
    // again, which shows that the overflow leaves nothing behind.
    full.front() = 0xF0;
    full.back() = 0xF7;
    const auto kept = parse(parser, {full});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].sysex.size(), QBMidiInputParser::kMaximumSysExLength);
}

}  // namespace
