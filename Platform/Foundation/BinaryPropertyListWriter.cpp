/*
 * Turns a value tree into binary property list bytes in two passes. ObjectTable::add first walks
 * the tree and gives each node an index, encoding leaves at once and keeping containers as lists
 * of indices. BinaryPropertyListWriter::write then lays the entries out behind the magic, noting
 * where each begins, and ends with the offset table and a trailer. The second pass has to wait for
 * the first, because the width of a reference depends on the final number of entries. A fault
 * anywhere in the tree stops the walk, and the error is returned instead of bytes.
 */
#include "Platform/Foundation/BinaryPropertyListWriter.h"

#include "Platform/Foundation/PropertyListUID.h"
#include "Platform/Foundation/PropertyListWriteCheck.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view kMagic = "bplist00";

// Data, strings, UIDs, arrays and dictionaries leave their low four bits zero, so that a count or
// size can be combined in with a bitwise or.
enum Marker : std::uint8_t {
    kFalse = 0x08,
    kTrue = 0x09,
    kInteger = 0x10,
    kSixteenByteInteger = 0x14,
    kEightByteReal = 0x23,
    kDate = 0x33,
    kData = 0x40,
    kAsciiString = 0x50,
    kUtf16String = 0x60,
    kUID = 0x80,
    kArray = 0xA0,
    kDictionary = 0xD0,
};

/// The bytes of one object: its marker, then its payload.
using Encoded = std::string;

void appendBigEndian(Encoded& out, std::uint64_t value, std::size_t size)
{
    // Highest byte first: 0x012C in two bytes gives 01 2C. The size may be at most 8, since a
    // larger shift would be undefined.
    for (std::size_t byte = size; byte-- > 0;) out.push_back(static_cast<char>(value >> (8 * byte)));
}

/// 1, 2, 4 or 8: the fewest bytes of those that hold `value`.
std::size_t bytesFor(std::uint64_t value) noexcept
{
    if (value <= 0xFF) return 1;
    if (value <= 0xFFFF) return 2;
    if (value <= 0xFFFFFFFF) return 4;
    return 8;
}

/// The marker's low bits for 1, 2, 4 and 8 bytes.
std::uint8_t sizeExponent(std::size_t size) noexcept
{
    // The sizes are powers of two, so the trailing zero bits are the exponent: 1, 2, 4, 8 give 0,
    // 1, 2, 3.
    return static_cast<std::uint8_t>(std::countr_zero(size));
}

void appendUnsigned(Encoded& out, std::uint64_t value)
{
    // For example 300 needs two bytes and becomes 11 01 2C.
    const std::size_t size = bytesFor(value);
    out.push_back(static_cast<char>(kInteger | sizeExponent(size)));
    appendBigEndian(out, value, size);
}

/// A marker with a count: in its low bits below 15, else in an integer object after it.
void appendMarker(Encoded& out, Marker type, std::uint64_t count)
{
    // Low bits of 15 announce the separate integer, so 14 is the largest count that fits inline. A
    // five-character ASCII string starts with 55, one of twenty characters with 5F 10 14.
    if (count < 15) {
        out.push_back(static_cast<char>(type | count));
        return;
    }
    out.push_back(static_cast<char>(type | 0x0F));
    appendUnsigned(out, count);
}

Encoded integerObject(std::int64_t value)
{
    Encoded out;
    if (value >= 0) {
        appendUnsigned(out, static_cast<std::uint64_t>(value));
    } else {
        // Readers take only the eight-byte integer as signed.
        out.push_back(static_cast<char>(kInteger | 3));
        appendBigEndian(out, static_cast<std::uint64_t>(value), 8);
    }
    return out;
}

Encoded unsignedObject(std::uint64_t value)
{
    // Sharing integerObject gives a number the same bytes whether it came as signed or unsigned,
    // so both land on one table entry.
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return integerObject(static_cast<std::int64_t>(value));
    // Above the int64 range only the sixteen-byte integer is read back as unsigned.
    Encoded out(1, static_cast<char>(kSixteenByteInteger));
    // The upper eight bytes are zero, which keeps the sixteen-byte number positive.
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, value, 8);
    return out;
}

Encoded doubleObject(Marker marker, double value)
{
    Encoded out(1, static_cast<char>(marker));
    appendBigEndian(out, std::bit_cast<std::uint64_t>(value), 8);
    return out;
}

/// ASCII text as it stands, any other as UTF-16 code units, big-endian. `text` is valid UTF-8.
Encoded textObject(std::string_view text)
{
    Encoded out;
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        appendMarker(out, kAsciiString, text.size());
        out.append(text);
        return out;
    }
    Encoded units;
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length, and the mask below drops its length bits. E2 82
        // AC has length 3 and mask 0F, and yields 20AC. Nothing here checks bounds or continuation
        // bytes, so invalid UTF-8 must be refused before this call.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (codePoint >= 0x10000) {
            // Code points beyond 16 bits become a surrogate pair: 1F600 less 10000 is F600, giving
            // D83D and DE00. The marker counts code units, so this character adds 2.
            codePoint -= 0x10000;
            appendBigEndian(units, 0xD800 + (codePoint >> 10), 2);
            appendBigEndian(units, 0xDC00 + (codePoint & 0x3FF), 2);
            count += 2;
        } else {
            appendBigEndian(units, codePoint, 2);
            count += 1;
        }
    }
    appendMarker(out, kUtf16String, count);
    out.append(units);
    return out;
}

/// One entry of the object table: a leaf's bytes, or a container and the objects it refers to
/// (a dictionary's keys first, then its values).
struct TableEntry {
    const Encoded* leaf = nullptr;  // kept once, in the table's index of leaves
    Marker container = kArray;
    std::vector<std::uint64_t> references;
};

/// The value laid out as the object table, in depth-first order.
class ObjectTable {
public:
    explicit ObjectTable(PropertyList::UIDs uids) : _uids(uids) {}

    /// The index of `value`'s object, added with everything below it.
    Result<std::uint64_t> add(const Value& value, std::size_t depth)
    {
        switch (value.kind()) {
        case ValueKind::boolean: return leaf(Encoded(1, static_cast<char>(value.toBool() ? kTrue : kFalse)));
        case ValueKind::int32:
        case ValueKind::int64: return leaf(integerObject(value.toInt64()));
        case ValueKind::uint64: return leaf(unsignedObject(value.toUInt64()));
        case ValueKind::float32:
        // A float is widened to a double, so it shares an entry with a double of the same value.
        case ValueKind::float64: return leaf(doubleObject(kEightByteReal, value.toDouble()));
        case ValueKind::string:
            if (std::string fault = plistcheck::textFault(value.asString(), "a string"); !fault.empty())
                return plistcheck::unwritable(fault);
            return leaf(textObject(value.asString()));
        case ValueKind::data: {
            const Data& data = value.asData();
            Encoded out;
            appendMarker(out, kData, data.length());
            out.append(reinterpret_cast<const char*>(data.bytes()), data.length());
            return leaf(std::move(out));
        }
        case ValueKind::date: {
            const double seconds = value.asDate().timeIntervalSinceReferenceDate();
            if (std::string fault = plistcheck::dateFault(seconds, PropertyList::Format::binary); !fault.empty())
                return plistcheck::unwritable(fault);
            return leaf(doubleObject(kDate, seconds));
        }
        case ValueKind::array:
        case ValueKind::dictionary:
            // Checked before descending, so the depth limit also bounds the recursion of add.
            if (std::string fault = plistcheck::depthFault(depth); !fault.empty()) return plistcheck::unwritable(fault);
            return value.isArray() ? array(value.asArray(), depth) : dictionary(value.asDictionary(), depth);
        case ValueKind::boxed:
            if (_uids == PropertyList::UIDs::keep) {
                if (const auto uid = value.unbox<PropertyListUID>()) {
                    const std::size_t size = bytesFor(uid->index);
                    // The low bits hold the byte count less one: index 5 becomes 80 05, index 300
                    // becomes 81 01 2C.
                    Encoded out(1, static_cast<char>(kUID | (size - 1)));
                    appendBigEndian(out, uid->index, size);
                    return leaf(std::move(out));
                }
            }
            break;
        case ValueKind::none:
        case ValueKind::null:
        case ValueKind::url:
        case ValueKind::object: break;
        }
        return plistcheck::unwritable(plistcheck::kindFault(value.kind()));
    }

    const std::vector<TableEntry>& entries() const noexcept { return _entries; }

private:
    std::uint64_t leaf(Encoded encoded)
    {
        // The marker is part of the lookup key, so the integer 1 and the real 1.0 stay separate,
        // while a dictionary key and an equal string value share an entry.
        const auto [found, added] = _leaves.try_emplace(std::move(encoded), _entries.size());
        if (added) _entries.push_back(TableEntry{&found->first, kArray, {}});
        return found->second;
    }

    Result<std::uint64_t> array(const ValueArray& elements, std::size_t depth)
    {
        // The entry is reserved before the children are added, so a container precedes them and
        // the root gets index 0. It is addressed by index afterwards, because adding children can
        // reallocate the vector.
        const std::uint64_t index = container(kArray);
        std::vector<std::uint64_t> references;
        references.reserve(elements.size());
        for (const Value& element : elements) {
            Result<std::uint64_t> child = add(element, depth + 1);
            if (!child) return child;
            references.push_back(*child);
        }
        _entries[index].references = std::move(references);
        return index;
    }

    Result<std::uint64_t> dictionary(const ValueDictionary& elements, std::size_t depth)
    {
        const std::uint64_t index = container(kDictionary);
        std::vector<std::uint64_t> keys;
        std::vector<std::uint64_t> values;
        keys.reserve(elements.size());
        values.reserve(elements.size());
        for (const auto& [key, element] : elements) {
            if (std::string fault = plistcheck::textFault(key, "the dictionary key \"" + key + "\""); !fault.empty())
                return plistcheck::unwritable(fault);
            keys.push_back(leaf(textObject(key)));
            Result<std::uint64_t> child = add(element, depth + 1);
            if (!child) return child;
            values.push_back(*child);
        }
        // For a dictionary visited as a: 1, b: 2 at index 0, the entries "a", 1, "b", 2 get
        // indices 1 to 4, and the references become 1, 3, 2, 4.
        keys.insert(keys.end(), values.begin(), values.end());
        _entries[index].references = std::move(keys);
        return index;
    }

    std::uint64_t container(Marker marker)
    {
        // Containers are never merged: two equal arrays get two entries, though their leaves are
        // shared.
        _entries.push_back(TableEntry{nullptr, marker, {}});
        return _entries.size() - 1;
    }

    PropertyList::UIDs _uids;
    std::vector<TableEntry> _entries;
    std::unordered_map<Encoded, std::uint64_t> _leaves;  // found by content alone; its keys stay put
};

}  // namespace

Result<Data> BinaryPropertyListWriter::write(const Value& value, PropertyList::UIDs uids)
{
    ObjectTable table(uids);
    Result<std::uint64_t> top = table.add(value, 0);
    if (!top) return top.error();
    const std::vector<TableEntry>& entries = table.entries();
    // The highest index decides the width, so 256 entries still fit one-byte references. A
    // successful add leaves at least one entry, so the subtraction cannot wrap.
    const std::size_t referenceSize = bytesFor(entries.size() - 1);

    Encoded out(kMagic);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(entries.size());
    for (const TableEntry& entry : entries) {
        // Offsets count from the start of the output, so the first is 8, just after the magic.
        offsets.push_back(out.size());
        if (entry.leaf != nullptr) {
            out.append(*entry.leaf);
            continue;
        }
        // A dictionary's marker counts pairs, while its references hold a key and a value for
        // each.
        const std::size_t count = entry.container == kDictionary ? entry.references.size() / 2 : entry.references.size();
        appendMarker(out, entry.container, count);
        for (std::uint64_t reference : entry.references) appendBigEndian(out, reference, referenceSize);
    }
    const std::uint64_t tableOffset = out.size();
    // Each offset is smaller than the table's own, so a width that holds tableOffset holds them
    // all.
    const std::size_t offsetSize = bytesFor(tableOffset);
    for (std::uint64_t offset : offsets) appendBigEndian(out, offset, offsetSize);
    // The trailer has a fixed 32 bytes, so a reader can find it from the end. A lone true takes 8
    // bytes of magic, 1 of object, 1 of offset table and the trailer, 42 in all.
    out.append(6, '\0');
    out.push_back(static_cast<char>(offsetSize));
    out.push_back(static_cast<char>(referenceSize));
    appendBigEndian(out, entries.size(), 8);
    appendBigEndian(out, *top, 8);
    appendBigEndian(out, tableOffset, 8);
    return Data(out.data(), out.size());
}

}  // namespace platform
