/*
 * Checks the translation between MIDI bytes and ALSA sequencer events in both directions.
 * encodeAll runs bytes through encode and gathers the events handed to its callback; the
 * round-trip test then feeds such events to decode, which appends to one byte vector. System
 * exclusive data hangs off an event by pointer, so tests that need it work on their own copies of
 * the pieces. The tests open no sequencer themselves and work on events in memory.
 */
#include "Platform/MIDI/AlsaMidiTranslator.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <numeric>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns the events in the order the callback gets them. When sysex is given, it gains one entry
// for each system exclusive event, so its entries follow the order of those events and not the
// indexes of the returned vector.
std::vector<snd_seq_event_t> encodeAll(platform::AlsaMidiTranslator& translator, const Bytes& bytes, std::vector<Bytes>* sysex = nullptr)
{
    std::vector<snd_seq_event_t> events;
    translator.encode(bytes, [&](const snd_seq_event_t& event) {
        events.push_back(event);
        if (sysex && event.type == SND_SEQ_EVENT_SYSEX) {
            // The bytes are copied while the callback runs, because the stored event keeps just a
            // pointer and a length and nothing here relies on that pointer staying valid later.
            const auto* data = static_cast<const std::uint8_t*>(event.data.ext.ptr);
            sysex->emplace_back(data, data + event.data.ext.len);
        }
    });
    return events;
}

TEST(AlsaMidiTranslatorTest, ChannelMessagesBecomeTheirEvents)
{
    platform::AlsaMidiTranslator translator;
    // Three-byte messages follow each other without gaps, and the lone 0xF8 at the end is a
    // complete one-byte message, so 13 bytes make 5 events. The low nibble of a status is the
    // channel counted from zero: 0x91 gives channel 1.
    const auto events = encodeAll(translator, {0x91, 0x3C, 0x7F, 0x81, 0x3C, 0x00, 0xB0, 0x07, 0x40, 0xE2, 0x00, 0x40, 0xF8});
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].type, SND_SEQ_EVENT_NOTEON);
    EXPECT_EQ(events[0].data.note.channel, 1);
    EXPECT_EQ(events[0].data.note.note, 60);
    EXPECT_EQ(events[0].data.note.velocity, 127);
    EXPECT_EQ(events[1].type, SND_SEQ_EVENT_NOTEOFF);
    EXPECT_EQ(events[2].type, SND_SEQ_EVENT_CONTROLLER);
    EXPECT_EQ(events[2].data.control.param, 7u);
    EXPECT_EQ(events[2].data.control.value, 0x40);
    EXPECT_EQ(events[3].type, SND_SEQ_EVENT_PITCHBEND);
    EXPECT_EQ(events[3].data.control.channel, 2);
    EXPECT_EQ(events[3].data.control.value, 0);  // 8192, centred
    EXPECT_EQ(events[4].type, SND_SEQ_EVENT_CLOCK);
}

TEST(AlsaMidiTranslatorTest, AnUnfinishedMessageMakesNoEvent)
{
    platform::AlsaMidiTranslator translator;
    EXPECT_TRUE(encodeAll(translator, {0x90, 0x3C}).empty());
    // The next call starts afresh rather than finishing the old message.
    EXPECT_TRUE(encodeAll(translator, {0x7F}).empty());
}

TEST(AlsaMidiTranslatorTest, LongSysExGoesOutInOrderedPiecesThatJoinToTheMessage)
{
    platform::AlsaMidiTranslator translator;
    Bytes message(300, 0);
    // The 298 bytes between the two ends count up from 0 and wrap after 255. The mask below then
    // clears the top bit, since a byte of 0x80 or more would read as a status inside the message.
    std::iota(message.begin() + 1, message.end() - 1, std::uint8_t{0});
    for (std::size_t i = 1; i + 1 < message.size(); ++i) message[i] &= 0x7F;
    message.front() = 0xF0;
    message.back() = 0xF7;
    std::vector<Bytes> pieces;
    const auto events = encodeAll(translator, message, &pieces);
    ASSERT_EQ(events.size(), 2u);
    // 300 bytes split into 256 and a rest of 44; the size of the rest follows from the joined
    // comparison below.
    EXPECT_EQ(pieces[0].size(), 256u);
    Bytes joined;
    for (const Bytes& piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
    EXPECT_EQ(joined, message);
}

// Each message decoded from its own event gives its bytes back, status byte first: running
// status is off, so two notes on one channel both carry the status.
class AlsaMidiRoundTripTest : public ::testing::TestWithParam<Bytes> {};

TEST_P(AlsaMidiRoundTripTest, DecodingAnEncodedMessageGivesItsBytes)
{
    platform::AlsaMidiTranslator translator;
    const Bytes& bytes = GetParam();
    Bytes decoded;
    std::vector<Bytes> sysex;
    for (const snd_seq_event_t& event : encodeAll(translator, bytes, &sysex)) {
        snd_seq_event_t copy = event;
        // The copy is pointed at the bytes saved by encodeAll. Taking the first piece is enough
        // because the one system exclusive case is 5 bytes long and fits in a single event.
        if (event.type == SND_SEQ_EVENT_SYSEX) copy.data.ext.ptr = sysex.front().data();
        ASSERT_TRUE(translator.decode(copy, decoded));
    }
    EXPECT_EQ(decoded, bytes);
}

INSTANTIATE_TEST_SUITE_P(Messages, AlsaMidiRoundTripTest,
                         ::testing::Values(Bytes{0x90, 0x3C, 0x7F, 0x90, 0x3E, 0x7F}, Bytes{0x80, 0x3C, 0x00},
                                           Bytes{0xB3, 0x07, 0x40, 0xB3, 0x27, 0x20}, Bytes{0xE0, 0x7F, 0x7F},
                                           Bytes{0xC5, 0x05}, Bytes{0xD1, 0x33}, Bytes{0xA0, 0x3C, 0x10},
                                           Bytes{0xF0, 0x00, 0x20, 0x7F, 0xF7}, Bytes{0xFA, 0xF8, 0xFC}));

TEST(AlsaMidiTranslatorTest, AnAnnouncementCarriesNoMidiBytes)
{
    platform::AlsaMidiTranslator translator;
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    event.type = SND_SEQ_EVENT_PORT_START;
    // The byte already in the vector shows that a refused event leaves the output as it was,
    // neither cleared nor extended.
    Bytes decoded{0x01};
    EXPECT_FALSE(translator.decode(event, decoded));
    EXPECT_EQ(decoded, Bytes{0x01});
}

}  // namespace
