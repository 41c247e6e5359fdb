#include "Fuzz/Targets/MidiTargets.h"

#include "Classes/midi/QBMidiInputParser.h"
#include "Classes/midi/QBMidiMappingCondition.h"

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
        if (event.status < 0x80 || event.status >= 0xF0) broken = "an event has no channel status";
        else if (event.value < 0 || event.value > 127) broken = "an event's value is outside 0 to 127";
    };
    std::size_t position = 0;
    while (position < input.size() && broken.empty()) {
        const std::size_t length = std::min<std::size_t>(input[position], input.size() - position - 1);
        parser.parsePacket(input.subspan(position + 1, length), 1.0, check);
        position += length + 1;
    }
    return broken;
}

std::vector<Bytes> midiStreamSeeds()
{
    const auto packets = [](std::initializer_list<Bytes> list) {
        Bytes stream;
        for (const Bytes& packet : list) {
            stream.push_back(static_cast<std::uint8_t>(packet.size()));
            stream.insert(stream.end(), packet.begin(), packet.end());
        }
        return stream;
    };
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

std::vector<FuzzTarget> midiTargets()
{
    return {{"midi-input", midiStreamSeeds, parseMidiStream}, {"mapping-condition", conditionSeeds, compileCondition}};
}

}  // namespace qbfuzz
