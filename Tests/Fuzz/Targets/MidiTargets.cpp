/*
 * Drives the MIDI input path from raw bytes to model changes, and separately reads the conditions
 * and property lists that mappings come from. Two targets share one input layout, a length byte
 * before each packet, and therefore the same seeds: one checks the parser's events by themselves,
 * the other passes them to a processor that sets values in a DJ model. That model is kept between
 * inputs, while the parser, device and processor are made anew for each. A run returns what broke,
 * or an empty string.
 */
#include "Fuzz/Targets/MidiTargets.h"

#include "Classes/core/Effect.h"
#include "Classes/core/Mixer.h"
#include "Classes/midi/QBMidiControlMapping.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/midi/QBMidiInputParser.h"
#include "Classes/midi/QBMidiMappingCondition.h"
#include "Classes/midi/QBMidiPacketProcessor.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/PropertyList.h"

#include <string>
#include <string_view>

namespace qbfuzz {

namespace {

// A stream from one source: the first byte of each piece gives the length of the packet
// that follows, so one input is a run of packets with messages cut anywhere. Every event
// must be whole: a channel status, a value within 0 … 127 for the default scale, and a
// SysEx message from F0 through F7 within its bound with no status or real-time byte inside.
std::string parseMidiStream(std::span<const std::uint8_t> input)
{
    // One parser serves the whole input, since a message may be split between packets: in the last
    // seed a SysEx message starts in the first packet and ends in the third.
    QBMidiInputParser parser;
    std::string broken;
    const auto check = [&](QBMidiEvent&& event) {
        if (!broken.empty()) return;
        if (event.sysexData) {
            const auto& bytes = *event.sysexData;
            if (bytes.size() < 2 || bytes.front() != 0xF0 || bytes.back() != 0xF7) broken = "a SysEx event is not a whole message";
            else if (bytes.size() > QBMidiInputParser::kMaximumSysExLength) broken = "a SysEx event is longer than its bound";
            else
                for (std::size_t i = 1; i + 1 < bytes.size(); ++i)
                    if (bytes[i] & 0x80) broken = "a SysEx event holds a status byte";
            return;
        }
        // Statuses 0x80 to 0xEF carry a channel in their low four bits; 0xF0 and above are system
        // messages, and anything below 0x80 is data.
        if (event.status < 0x80 || event.status >= 0xF0) broken = "an event has no channel status";
        else if (event.value < 0 || event.value > 127) broken = "an event's value is outside 0 to 127";
    };
    std::size_t position = 0;
    while (position < input.size() && broken.empty()) {
        // A length beyond what is left is cut to the rest. For the input 05 90 3C it is min(5, 3 -
        // 0 - 1) = 2, and the position then moves to 3, the end. The loop condition keeps the
        // subtraction from wrapping, and a length of 0 still moves on by one byte.
        const std::size_t length = std::min<std::size_t>(input[position], input.size() - position - 1);
        parser.parsePacket(input.subspan(position + 1, length), 1.0, check);
        position += length + 1;
    }
    return broken;
}

std::vector<Bytes> midiStreamSeeds()
{
    // Writes the layout that the stream targets read: the packet B0 07 40 becomes 03 B0 07 40. The
    // length is a single byte, so a seed packet must stay under 256 bytes.
    const auto packets = [](std::initializer_list<Bytes> list) {
        Bytes stream;
        for (const Bytes& packet : list) {
            stream.push_back(static_cast<std::uint8_t>(packet.size()));
            stream.insert(stream.end(), packet.begin(), packet.end());
        }
        return stream;
    };
    // The first stream sends controllers 7 and 39, the coarse and fine halves of one value, in one
    // packet and then in two. The second has pitch bend, program change and channel pressure, then
    // a clock byte (F8) inside a note message. The third splits a SysEx message over three
    // packets, with a clock byte in it, and follows its F7 directly with a control change.
    return {packets({{0x90, 0x3C, 0x7F, 0x80, 0x3C, 0x00}, {0xB0, 0x07, 0x40, 0xB0, 0x27, 0x20}, {0xB0, 0x07, 0x40}, {0xB0, 0x27, 0x20}}),
            packets({{0xE0, 0x7F, 0x7F, 0xC1, 0x05, 0xD2, 0x40}, {0x90, 0xF8, 0x3C, 0x7F}}),
            packets({{0xF0, 0x00, 0x20, 0xF8}, {0x7F, 0x01, 0x02}, {0x03, 0xF7, 0xB5, 0x10, 0x01}})};
}

// A mapping's condition: it compiles or it is refused with a reason, and what compiles
// evaluates without fault for any modifier state.
std::string compileCondition(std::span<const std::uint8_t> input)
{
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    const auto condition = QBMidiMappingCondition::parse(text);
    if (!condition) return condition.error().description().empty() ? "a condition is refused without a reason" : "";
    // The results are dropped, as only getting through the evaluation matters: once with an empty
    // state, once with nine values, one of them negative.
    condition->evaluate({});
    condition->evaluate({1, -1, 2, 3, 4, 5, 6, 7, 9});
    return {};
}

std::vector<Bytes> conditionSeeds()
{
    std::vector<Bytes> seeds;
    for (const std::string_view text : {"modifier1 == 1", "(modifier1 == 1 OR modifier2 != 0) AND NOT modifier3 >= 2", "!modifier9 || TRUEPREDICATE"})
        seeds.emplace_back(text.begin(), text.end());
    return seeds;
}

}  // namespace

// A mapping file's entries: whatever a file holds, every control and output it makes writes
// an entry that reads back as an equal mapping, and that entry has a property-list form.
std::string readMappingFile(std::span<const std::uint8_t> input)
{
    const auto read = platform::PropertyList::read(platform::Data(input.data(), input.size()));
    // Bytes that are no property list, or one whose root is not a dictionary, hold no entries to
    // check and so pass.
    if (!read || !read->isDictionary()) return {};
    // The second mapping is compared with the first, not with the file's entry, so whatever
    // reading ignores or corrects does not count as a loss.
    const auto check = [](const auto& mapping, const auto& again) -> std::string {
        if (!again->isEqual(*mapping)) return "an entry written back reads as another mapping";
        if (!platform::PropertyList::write(platform::Value(mapping->propertyList()), platform::PropertyList::Format::binary))
            return "an entry written back has no property-list form";
        return {};
    };
    for (const platform::Value& entry : (*read)["controls"].asArray()) {
        if (!entry.isDictionary()) continue;
        const auto mapping = QBMidiControlMapping::fromPropertyList(entry.asDictionary());
        if (auto broken = check(mapping, QBMidiControlMapping::fromPropertyList(mapping->propertyList())); !broken.empty()) return broken;
    }
    for (const platform::Value& entry : (*read)["outputs"].asArray()) {
        if (!entry.isDictionary()) continue;
        const auto mapping = QBMidiOutputMapping::fromPropertyList(entry.asDictionary());
        if (auto broken = check(mapping, QBMidiOutputMapping::fromPropertyList(mapping->propertyList())); !broken.empty()) return broken;
    }
    return {};
}

// The four named arguments are written last and replace any entry of the same key in the extra
// options.
platform::Value fuzzControl(int channel, int type, int data, const char* keyPath, platform::ValueDictionary more = {})
{
    more["midiChannel"] = platform::Value(channel);
    more["midiMessageType"] = platform::Value(type);
    more["midiData"] = platform::Value(data);
    more["keyPath"] = platform::Value(keyPath);
    return platform::Value(std::move(more));
}

std::vector<Bytes> mappingFileSeeds()
{
    const platform::ValueDictionary file = {
        {"controls", platform::Value(platform::ValueArray{fuzzControl(0, 1, 11, "turntable1.playPause", {{"output", platform::Value(platform::ValueDictionary{{"midiMaxValue", platform::Value(90)}})}}),
                                                          fuzzControl(1, 3, 21, "turntable2.pitchBendMove", {{"controlType", platform::Value("rotary-64")}, {"rotarySensitivity", platform::Value(150.0)}}),
                                                          fuzzControl(0, 3, 7, "mixer.lineVolume1", {{"pickupMode", platform::Value(true)}, {"condition", platform::Value("modifier1 == 0")}})})},
        {"outputs", platform::Value(platform::ValueArray{fuzzControl(2, 3, 9, "mixer.masterCrossfade", {{"controlType", platform::Value("control")}, {"highRes", platform::Value(true)}})})}};
    // The same entries are given in both encodings, so mutation starts from a valid file of each.
    const auto xml = platform::PropertyList::write(platform::Value(file), platform::PropertyList::Format::xml);
    const auto binary = platform::PropertyList::write(platform::Value(file), platform::PropertyList::Format::binary);
    return {Bytes(xml->span().begin(), xml->span().end()), Bytes(binary->span().begin(), binary->span().end())};
}

// A byte stream through a device's whole input: parsed as a stream of packets (as
// midi-input cuts it) and every event handled by the processor over a model of its own, whose
// mappings take buttons, faders, encoders, jogs and the modifier. The values it sets stay in
// their ranges.
std::string processMidiStream(std::span<const std::uint8_t> input)
{
    // Built and initialised on the first input, then never destroyed. Values set by one input are
    // still there for the next.
    static DJModel& model = [] () -> DJModel& {
        auto* made = platform::make<DJModel>().leak();
        made->init();
        return *made;
    }();
    auto device = platform::make<QBMidiDevice>(nullptr, nullptr, model);
    // The last entry applies only under a condition on modifier1, which the entry before it maps,
    // so the order of events in the stream matters.
    const platform::ValueArray controls = {
        fuzzControl(0, 1, 1, "application.modifier"),
        fuzzControl(0, 1, 11, "turntable1.playPause", {{"output", platform::Value(platform::ValueDictionary{})}}),
        fuzzControl(0, 1, 12, "turntable1.cuePositionOrJumpConsideringPlayState1", {{"buttonMode", platform::Value("toggle")}}),
        fuzzControl(0, 3, 7, "mixer.lineVolume1", {{"pickupMode", platform::Value(true)}}),
        fuzzControl(0, 3, 16, "turntable1.gain", {{"controlType", platform::Value("rotary")}}),
        fuzzControl(0, 3, 21, "turntable1.scratchingWheelMove", {{"controlType", platform::Value("rotary-absolute")}}),
        fuzzControl(1, 3, 21, "turntable2.pitchBendMove", {{"controlType", platform::Value("rotary-64")}, {"flipped", platform::Value(true)}}),
        fuzzControl(0, 6, 0, "turntable2.speed"),
        fuzzControl(0, 1, 2, "modifierState.modifier1"),
        fuzzControl(0, 1, 13, "turntable1.bpmSync", {{"modifier", platform::Value(true)}, {"condition", platform::Value("modifier1 == 0")}})};
    auto processor = platform::make<QBMidiPacketProcessor>(controls, platform::ValueArray{}, platform::ValueDictionary{{"rotateRoundTicks", platform::Value(80)}}, *device);
    std::string broken;
    std::size_t position = 0;
    while (position < input.size() && broken.empty()) {
        const std::size_t length = std::min<std::size_t>(input[position], input.size() - position - 1);
        processor->parser().parsePacket(input.subspan(position + 1, length), 1.0, [&](QBMidiEvent&& event) {
            processor->processEvent(event);
            processor->midiModelValueForEvent(event, "turntable1.scratchingWheelMove", nullptr);
        });
        position += length + 1;
        const float volume = model.mixer()->volumeEffectForChannel(1)->currentValue();
        // The negated form also catches NaN, for which both comparisons are false.
        if (!(volume >= 0.0f && volume <= 1.0f)) broken = "a line volume left 0 to 1";
    }
    processor->destroy();
    // The shared model outlives this run and a mapped button can start playback, so both
    // turntables are stopped before the next input.
    model.turntableNumber(1)->setIsPlaying(false);
    model.turntableNumber(2)->setIsPlaying(false);
    return broken;
}

std::vector<FuzzTarget> midiTargets()
{
    return {{"midi-input", midiStreamSeeds, parseMidiStream},
            {"mapping-condition", conditionSeeds, compileCondition},
            {"midi-mapping-file", mappingFileSeeds, readMappingFile},
            {"midi-processor", midiStreamSeeds, processMidiStream}};
}

}  // namespace qbfuzz
