/*
 * Tests property-list bytes against limits on layout, nesting and expansion without building any
 * values. For the binary form the trailer is read first into an ObjectTable, whose checked bounds
 * the later reads rely on. A depth-first walk then starts at the top object, follows references
 * through the offset table and adds up how many nodes a full expansion would have. For XML a
 * single forward scan over the angle brackets keeps a running depth. Faults travel as strings, an
 * empty one meaning that none was found.
 */
#include "Platform/Foundation/PropertyListInputCheck.h"

#include <string_view>
#include <vector>

namespace platform::plistcheck {

namespace {

constexpr std::size_t kHeaderLength = 8;   // "bplist00"
constexpr std::size_t kTrailerLength = 32;

// Takes at most 8 bytes, since more would shift the first ones out. The bytes 01 2C give 1 * 256 +
// 44 = 300.
std::uint64_t readBigEndian(const std::uint8_t* bytes, std::size_t length) noexcept
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < length; ++i) value = (value << 8) | bytes[i];
    return value;
}

/// The object table of a binary list, with its bounds checked once.
struct ObjectTable {
    std::span<const std::uint8_t> bytes;
    // Bytes per entry of the offset table, 1 to 8 once readTable has succeeded.
    std::size_t offsetSize = 0;
    std::size_t referenceSize = 0;
    std::uint64_t count = 0;
    std::uint64_t top = 0;
    std::uint64_t tableOffset = 0;  // objects lie in [header, tableOffset)
};

std::string readTable(std::span<const std::uint8_t> bytes, ObjectTable& table)
{
    // The sum, 41 bytes, leaves room for the header, one object byte and the trailer, so the
    // trailer pointer below stays inside the input.
    if (bytes.size() < kHeaderLength + 1 + kTrailerLength) return "the binary property list is truncated";
    const std::uint8_t* trailer = bytes.data() + bytes.size() - kTrailerLength;
    table.bytes = bytes;
    table.offsetSize = trailer[6];
    table.referenceSize = trailer[7];
    table.count = readBigEndian(trailer + 8, 8);
    table.top = readBigEndian(trailer + 16, 8);
    table.tableOffset = readBigEndian(trailer + 24, 8);
    if (table.offsetSize < 1 || table.offsetSize > 8 || table.referenceSize < 1 || table.referenceSize > 8)
        return "the binary property list's trailer gives invalid integer sizes";
    const std::uint64_t tableEnd = bytes.size() - kTrailerLength;
    // Dividing the room instead of multiplying the count keeps a huge count from overflowing. With
    // 100 bytes the table must end by 68; starting at 60 with 2-byte offsets, it can hold 4
    // entries. The earlier conditions keep the subtraction from wrapping.
    if (table.tableOffset <= kHeaderLength || table.tableOffset > tableEnd ||
        table.count > (tableEnd - table.tableOffset) / table.offsetSize)
        return "the binary property list's offset table lies outside the data";
    if (table.count == 0 || table.top >= table.count) return "the binary property list's top object is out of range";
    return {};
}

/// Where a container's references start and how many there are; a dictionary's keys come first.
struct References {
    std::uint64_t position = 0;
    std::uint64_t count = 0;
    std::uint64_t keys = 0;
    bool container = false;
};

std::string objectFault(std::uint64_t index, std::string_view fault)
{
    return "object " + std::to_string(index) + " of the binary property list " + std::string(fault);
}

// The index must be below the table's count; readTable ensures this for the top object and
// checkBinary for each child. A successful result is strictly below the table offset, so the
// marker byte there can be read.
std::string offsetOf(const ObjectTable& table, std::uint64_t index, std::uint64_t& offset)
{
    offset = readBigEndian(table.bytes.data() + table.tableOffset + index * table.offsetSize, table.offsetSize);
    if (offset < kHeaderLength || offset >= table.tableOffset) return objectFault(index, "lies outside the data");
    return {};
}

/// Reads the count in an object's marker, or the integer object after it when the marker
/// says 0xF, leaving `position` on the object's contents.
std::string countOf(const ObjectTable& table, std::uint64_t index, std::uint64_t offset, std::uint64_t& position,
                    std::uint64_t& count)
{
    const std::uint8_t* data = table.bytes.data();
    position = offset + 1;
    count = data[offset] & 0x0F;
    if (count != 0x0F) return {};
    // Sizes above 3 are refused, so the integer has 1, 2, 4 or 8 bytes and fits readBigEndian.
    // After a marker AF, the bytes 11 01 2C mean a 2-byte count of 300, and the contents start 4
    // bytes after the marker.
    if (position >= table.tableOffset || (data[position] >> 4) != 0x1 || (data[position] & 0x0F) > 3)
        return objectFault(index, "has an invalid count");
    const std::size_t length = std::size_t{1} << (data[position] & 0x0F);
    if (position + 1 + length > table.tableOffset) return objectFault(index, "is truncated");
    count = readBigEndian(data + position + 1, length);
    position += 1 + length;
    return {};
}

// Leaves `container` false for types other than A, C and D; the walk then counts the object as a
// single node. For a container, the returned range is known to lie before the offset table, so the
// walk reads references without checking again.
std::string referencesOf(const ObjectTable& table, std::uint64_t index, References& references)
{
    references = {};
    std::uint64_t offset = 0;
    if (std::string fault = offsetOf(table, index, offset); !fault.empty()) return fault;
    const unsigned type = table.bytes[offset] >> 4;
    const bool isDictionary = type == 0xD;
    if (type != 0xA && type != 0xC && !isDictionary) return {};

    std::uint64_t position = 0;
    std::uint64_t count = 0;
    if (std::string fault = countOf(table, index, offset, position, count); !fault.empty()) return fault;
    const std::uint64_t room = (table.tableOffset - position) / table.referenceSize;
    // A dictionary needs two references per entry: 100 bytes of room with 2-byte references hold
    // 50 array elements but 25 pairs. Comparing with half the room also keeps the doubling below
    // from overflowing.
    if (count > room || (isDictionary && count > room / 2)) return objectFault(index, "holds more references than fit");
    references = {position, isDictionary ? count * 2 : count, isDictionary ? count : 0, true};
    return {};
}

/// A dictionary key must be a string without zero characters: the parser aborts on those.
std::string checkKey(const ObjectTable& table, std::uint64_t index)
{
    std::uint64_t offset = 0;
    if (std::string fault = offsetOf(table, index, offset); !fault.empty()) return fault;
    const unsigned type = table.bytes[offset] >> 4;
    if (type != 0x5 && type != 0x6) return objectFault(index, "is a dictionary key but not a string");
    std::uint64_t position = 0;
    std::uint64_t count = 0;
    if (std::string fault = countOf(table, index, offset, position, count); !fault.empty()) return fault;
    // Type 6 counts two-byte characters, so its byte length is twice the count.
    const std::uint64_t unit = type == 0x5 ? 1 : 2;
    if (count > (table.tableOffset - position) / unit) return objectFault(index, "is truncated");
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* character = table.bytes.data() + position + i * unit;
        if (character[0] == 0 && (unit == 1 || character[1] == 0))
            return objectFault(index, "is a dictionary key holding a zero character");
    }
    return {};
}

// One open container on the walk's path. `pending` is a cursor that shrinks as children are taken,
// and `nodes` starts at 1 for the container itself and grows as children are settled.
struct Frame {
    std::uint64_t index;
    References pending;
    std::uint64_t nodes;
};

}  // namespace

std::string checkBinary(std::span<const std::uint8_t> bytes, std::size_t maximumDepth, std::uint64_t maximumNodes)
{
    ObjectTable table;
    if (std::string fault = readTable(bytes, table); !fault.empty()) return fault;

    enum class State : std::uint8_t { unseen, open, done };
    // The count was checked against the offset table's real size, so these vectors grow with the
    // input and not with a number it merely claims.
    std::vector<State> states(table.count, State::unseen);
    std::vector<std::uint64_t> nodes(table.count, 0);  // size of each object's expanded tree
    std::vector<bool> checkedKeys(table.count, false);
    std::vector<Frame> path;

    // Opens `index` on the path, or settles it at once when it is a scalar.
    auto open = [&](std::uint64_t index, std::uint64_t& expanded) -> std::string {
        References references;
        if (std::string fault = referencesOf(table, index, references); !fault.empty()) return fault;
        if (!references.container) {
            states[index] = State::done;
            nodes[index] = expanded = 1;
            return {};
        }
        // Tested before the push, so exactly `maximumDepth` containers may be open at once;
        // scalars have already returned and do not count.
        if (path.size() >= maximumDepth)
            return "the binary property list is nested deeper than " + std::to_string(maximumDepth) + " levels";
        states[index] = State::open;
        path.push_back({index, references, 1});
        // Zero tells the caller that the size is not known yet; it reaches the parent when this
        // frame is popped.
        expanded = 0;
        return {};
    };

    std::uint64_t ignored = 0;
    // A scalar at the top leaves the path empty, and the loop below does not run.
    if (std::string fault = open(table.top, ignored); !fault.empty()) return fault;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.pending.count == 0) {
            // Copied because popping destroys the frame that the reference points to.
            const Frame finished = frame;
            path.pop_back();
            states[finished.index] = State::done;
            nodes[finished.index] = finished.nodes;
            if (!path.empty()) path.back().nodes += finished.nodes;  // both bounded below, no overflow
            // This branch skips the check at the end of the loop, so the parent's new total has to
            // be tested here.
            if (!path.empty() && path.back().nodes > maximumNodes)
                return "the binary property list expands to more than " + std::to_string(maximumNodes) + " objects";
            continue;
        }
        const std::uint64_t child = readBigEndian(table.bytes.data() + frame.pending.position, table.referenceSize);
        // The cursor moves before the child is opened, because opening may reallocate the path and
        // the parent must resume at its next reference.
        frame.pending.position += table.referenceSize;
        --frame.pending.count;
        if (child >= table.count)
            return "the binary property list refers to object " + std::to_string(child) + ", which does not exist";
        if (frame.pending.keys > 0) {
            --frame.pending.keys;
            // Kept apart from `states`: a string already settled as a value has not been tested as
            // a key.
            if (!checkedKeys[child]) {
                if (std::string fault = checkKey(table, child); !fault.empty()) return fault;
                checkedKeys[child] = true;  // writers share keys: check each once
            }
        }
        if (states[child] == State::open) return "the binary property list contains a cycle";
        if (states[child] == State::done) {
            // A finished object adds its stored size and is not walked again. If B holds two
            // scalars its size is 3, and an array naming B twice gets 1 + 3 + 3 = 7.
            frame.nodes += nodes[child];
        } else {
            std::uint64_t expanded = 0;
            if (std::string fault = open(child, expanded); !fault.empty()) return fault;
            // `open` may have grown the path: the frame reference is stale from here.
            if (expanded != 0) path.back().nodes += expanded;
        }
        if (path.back().nodes > maximumNodes)
            return "the binary property list expands to more than " + std::to_string(maximumNodes) + " objects";
    }
    return {};
}

std::string checkXmlNesting(std::span<const std::uint8_t> bytes, std::size_t maximumDepth)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The character after the name must end it, so a longer name such as "arrays" does not match.
    auto namesContainer = [&](std::size_t at) {
        if (at >= text.size()) return false;
        for (std::string_view name : {std::string_view("array"), std::string_view("dict")}) {
            if (text.compare(at, name.size(), name) != 0) continue;
            const std::size_t after = at + name.size();
            if (after >= text.size()) return false;
            const char next = text[after];
            return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
        }
        return false;
    };
    std::size_t depth = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] == '/') {
            // The test for zero keeps a stray closing tag from wrapping the unsigned depth round
            // to a huge value.
            if (namesContainer(at + 2) && depth > 0) --depth;
            continue;
        }
        if (!namesContainer(at + 1)) continue;
        const std::size_t end = text.find('>', at);
        if (end == std::string_view::npos) break;  // unterminated: the parser reports it
        if (text[end - 1] == '/') continue;        // <array/> opens nothing
        // Counts the element just opened, so depth `maximumDepth` passes and the next level fails,
        // as in the binary walk.
        if (++depth > maximumDepth)
            return "the XML property list is nested deeper than " + std::to_string(maximumDepth) + " levels";
    }
    return {};
}

}  // namespace platform::plistcheck
