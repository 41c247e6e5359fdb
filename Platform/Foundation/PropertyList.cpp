/*
 * Turns property lists into Values and back with the help of libplist. Reading checks the raw
 * bytes for size and nesting before the library parses them, then walks the node tree recursively,
 * carrying the UID rule and a count of repaired texts along. Writing XML builds a node tree from
 * the value and lets the library print it, while binary output goes to BinaryPropertyListWriter.
 * Content that cannot be read or written comes back as an error result, and owning pointers free
 * the library's trees and buffers on early returns as well.
 */
#include "Platform/Foundation/PropertyList.h"

#include "Platform/Foundation/BinaryPropertyListWriter.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyListInputCheck.h"
#include "Platform/Foundation/PropertyListUID.h"
#include "Platform/Foundation/PropertyListWriteCheck.h"
#include "Platform/Foundation/Utf8Text.h"

#include <plist/plist.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view kDomain = "PropertyList";
constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::string_view kXmlUIDKey = "CF$UID";
// A binary list may share containers, which the parser expands into copies; honest lists stay
// far below this many nodes per input byte.
constexpr std::uint64_t kNodesPerInputByte = 8;
// The floor serves small inputs: a list of 100 bytes may have 4096 nodes instead of 800. From 513
// bytes on, the per-byte figure is the larger one.
constexpr std::uint64_t kMinimumNodeAllowance = 4096;

// These numbers leave through the returned Error, so callers can tell refused content, which
// includes files over the size limit, from a file that could not be opened or read.
enum ErrorCode : std::int64_t { malformed = 1, fileFailure = 3 };

Error makeError(ErrorCode code, std::string description)
{
    return Error(std::string(kDomain), code, std::move(description));
}

// plist_free releases a node with everything below it. A Node may therefore own only a root; one
// handed to a parent has to be released from its Node first, or it would be freed twice.
struct NodeDeleter {
    void operator()(void* node) const noexcept { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

using XmlBuffer = std::unique_ptr<char, decltype(&plist_to_xml_free)>;
using BinaryBuffer = std::unique_ptr<char, decltype(&plist_to_bin_free)>;

// The Node is empty when the parser leaves no root, which callers have to test. The length is
// narrowed to 32 bits; the lists passed in here hold a single small object.
Node parseBinary(const std::uint8_t* bytes, std::size_t length)
{
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes), static_cast<std::uint32_t>(length), &root);
    return Node(root);
}

// The library keeps integers as uint64 plus a width it hides, and dates as a double it hands
// out only rounded to microseconds with the sign lost for fractions. Its binary form of a lone
// node is exact, so values are made from, and read back through, one-object binary lists.
Node nodeFromBinaryObject(std::uint8_t marker, const std::uint8_t* payload, std::size_t length)
{
    std::vector<std::uint8_t> bytes(kBinaryMagic.begin(), kBinaryMagic.end());
    bytes.push_back(marker);
    bytes.insert(bytes.end(), payload, payload + length);
    const std::uint64_t tableOffset = bytes.size();
    // The magic takes bytes 0 to 7, so the object starts at 8, and this one byte is the whole
    // offset table.
    bytes.push_back(static_cast<std::uint8_t>(kBinaryMagic.size()));  // the object's offset
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(1);  // offset size
    bytes.push_back(1);  // reference size
    // Ends the 32-byte trailer with three big-endian numbers: one object, the root at index 0, and
    // the start of the offset table. For a date that start is 8 bytes of magic, 1 of marker and 8
    // of payload, so 17.
    for (std::uint64_t field : {std::uint64_t{1}, std::uint64_t{0}, tableOffset})
        for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(field >> shift));
    return parseBinary(bytes.data(), bytes.size());
}

std::array<std::uint8_t, 8> bigEndian(std::uint64_t value)
{
    std::array<std::uint8_t, 8> bytes{};
    // Byte 0 takes the top eight bits and byte 7 the lowest, so 258 ends in the bytes 1 and 2.
    for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
    return bytes;
}

/// The encoding of `node` alone as a binary list's object: its marker byte and payload.
std::vector<std::uint8_t> binaryObjectOf(plist_t node)
{
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &raw, &length);
    const BinaryBuffer buffer(raw, &plist_to_bin_free);
    constexpr std::size_t kOverhead = 8 + 1 + 32;  // magic, one-byte offset table, trailer
    // An empty result tells the callers to fall back on what the library's getters gave them.
    if (raw == nullptr || length <= kOverhead) return {};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(raw);
    // Cuts off the magic in front and the offset table and trailer behind. A date makes 50 bytes
    // in total, of which bytes 8 to 16 remain: the marker and eight bytes of payload. This holds
    // for a single scalar node, whose offset table is one byte long.
    return std::vector<std::uint8_t>(bytes + kBinaryMagic.size(), bytes + length - 1 - 32);
}

Value integerValue(plist_t node)
{
    std::uint64_t bits = 0;
    plist_get_uint_val(node, &bits);
    // Up to the int64 maximum the signed and unsigned readings agree, so the detour through the
    // binary form is needed only for larger bit patterns.
    if (bits <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return Value(static_cast<std::int64_t>(bits));
    // An eight-byte integer is signed; only the sixteen-byte form holds unsigned values above
    // the int64 range.
    const std::vector<std::uint8_t> object = binaryObjectOf(node);
    // With all 64 bits set, the sixteen-byte form means 18446744073709551615 and the eight-byte
    // form means -1.
    if (!object.empty() && object[0] == 0x14) return Value(bits);
    return Value(static_cast<std::int64_t>(bits));
}

Value dateValue(plist_t node)
{
    const std::vector<std::uint8_t> object = binaryObjectOf(node);
    // Nine bytes are the marker and a big-endian double. Its bits are put together again below, so
    // the date keeps its full precision and its sign.
    if (object.size() == 9 && object[0] == 0x33) {
        std::uint64_t bits = 0;
        for (std::size_t i = 1; i < 9; ++i) bits = (bits << 8) | object[i];
        return Value(Date::fromReferenceDate(std::bit_cast<double>(bits)));
    }
    std::int32_t seconds = 0;
    std::int32_t microseconds = 0;
    // Used only when the binary form did not have the expected shape; precise to microseconds, so
    // 2 seconds and 500000 microseconds give 2.5.
    plist_get_date_val(node, &seconds, &microseconds);
    return Value(Date::fromReferenceDate(seconds + microseconds / 1e6));
}

/// What one read carries down the tree: whether UIDs may appear, and how many texts were
/// repaired on the way.
struct ReadContext {
    PropertyList::UIDs uids;
    std::size_t repairedTexts = 0;
};

/// Text as the value layer and the writer need it: UTF-8 without zero bytes. Another
/// program may have written anything (Latin-1 bytes, lone surrogates); the bad parts become
/// replacement characters, so what is read can always be written again.
std::string storableText(std::string_view text, ReadContext& context)
{
    // Text that needs no repair is copied as it is and not counted.
    if (firstInvalidUtf8Offset(text) == std::string_view::npos && text.find('\0') == std::string_view::npos)
        return std::string(text);
    // Counts texts, not bad bytes: a string with five of them adds one.
    ++context.repairedTexts;
    std::string repaired = repairedUtf8(text);
    // A zero byte is valid UTF-8, so it needs its own pass after the repair. The three bytes put
    // in its place contain no zero, so searching again from the same position moves on to the next
    // one.
    for (std::size_t zero = repaired.find('\0'); zero != std::string::npos; zero = repaired.find('\0', zero))
        repaired.replace(zero, 1, "\xEF\xBF\xBD");
    return repaired;
}

// Declared ahead because containers and their elements convert each other recursively.
Result<Value> toValue(plist_t node, std::size_t depth, ReadContext& context);

Result<Value> arrayValue(plist_t node, std::size_t depth, ReadContext& context)
{
    ValueArray array;
    array.reserve(plist_array_get_size(node));
    // Iterated, not indexed: the library finds an element by index by walking its list.
    plist_array_iter iterator = nullptr;
    plist_array_new_iter(node, &iterator);
    // The library allocates the iterator and leaves freeing it to the caller. The owner also
    // covers the early return when an element fails.
    const std::unique_ptr<void, decltype(&std::free)> iteratorOwner(iterator, &std::free);
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(node, iterator, &item);
        // A null item marks the end of the array.
        if (item == nullptr) break;
        Result<Value> element = toValue(item, depth + 1, context);
        if (!element) return element;
        array.push_back(std::move(element).value());
    }
    return Value(std::move(array));
}

Result<Value> dictionaryValue(plist_t node, std::size_t depth, ReadContext& context)
{
    ValueDictionary dictionary;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    const std::unique_ptr<void, decltype(&std::free)> iteratorOwner(iterator, &std::free);
    for (;;) {
        // The library aborts on a key holding a zero byte; the input checks refuse those first.
        char* rawKey = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator, &rawKey, &item);
        // Each key is a copy the caller has to free, so it is owned per round, before the loop can
        // end or return.
        const std::unique_ptr<char, decltype(&std::free)> key(rawKey, &std::free);
        if (item == nullptr) break;
        Result<Value> element = toValue(item, depth + 1, context);
        if (!element) return element;
        // Different keys can become the same text once their bad bytes are replaced; the later
        // entry then takes the place of the earlier one.
        dictionary.insert_or_assign(storableText(key ? key.get() : "", context), std::move(element).value());
    }
    // XML has no UID element: a UID is written as a dictionary holding only "CF$UID".
    if (context.uids == PropertyList::UIDs::keep && dictionary.size() == 1) {
        // The single entry must have both the right key and a non-negative integer: {"CF$UID": 3}
        // becomes a UID, while {"CF$UID": -1} or a value of text stays a dictionary. Unless UIDs
        // are kept, such a dictionary is returned as it stands, not refused like a binary UID.
        const Value& index = dictionary.begin()->second;
        if (dictionary.begin()->first == kXmlUIDKey && (index.kind() == ValueKind::int64 || index.kind() == ValueKind::uint64) &&
            index.toInt64() >= 0)
            return Value(Boxed::of(PropertyListUID{index.toUInt64()}));
    }
    return Value(std::move(dictionary));
}

Result<Value> toValue(plist_t node, std::size_t depth, ReadContext& context)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return Value(flag != 0);
    }
    case PLIST_UINT: return integerValue(node);
    case PLIST_REAL: {
        double real = 0;
        plist_get_real_val(node, &real);
        return Value(real);
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        // When the library gives no pointer the length is forced to 0, so the view does not reach
        // past the empty literal.
        return Value(storableText(std::string_view(text ? text : "", text ? length : 0), context));
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return Value(Data(bytes, bytes ? length : 0));
    }
    case PLIST_DATE: return dateValue(node);
    case PLIST_UID: {
        if (context.uids == PropertyList::UIDs::reject)
            return makeError(malformed, "the property list holds a UID, which only keyed archives use");
        std::uint64_t index = 0;
        plist_get_uid_val(node, &index);
        return Value(Boxed::of(PropertyListUID{index}));
    }
    case PLIST_ARRAY:
    case PLIST_DICT:
        // Only containers are counted. The root stands at depth 0, so containers at depths 0 to
        // kMaximumDepth - 1 pass, and a scalar inside the innermost one is still accepted. This
        // also bounds the recursion.
        if (depth >= PropertyList::kMaximumDepth)
            return makeError(malformed, "the property list is nested deeper than " +
                                            std::to_string(PropertyList::kMaximumDepth) + " levels");
        return plist_get_node_type(node) == PLIST_ARRAY ? arrayValue(node, depth, context)
                                                         : dictionaryValue(node, depth, context);
    case PLIST_KEY:
    case PLIST_NONE: break;
    }
    return makeError(malformed, "the property list holds a node of unknown type");
}

// The nodes the library writes as XML. Binary lists are written by BinaryPropertyListWriter:
// the library's binary writer stores equal data objects once or twice depending on where
// their nodes lie in memory, so the same value came out as different bytes.
Result<Node> toNode(const Value& value, std::size_t depth, PropertyList::UIDs uids);

Result<Node> arrayNode(const ValueArray& array, std::size_t depth, PropertyList::UIDs uids)
{
    Node node(plist_new_array());
    for (const Value& element : array) {
        Result<Node> child = toNode(element, depth + 1, uids);
        if (!child) return child.error();
        // The array takes over the child, so the child's Node has to let go of it. If a later
        // element fails, freeing the array frees the children already added.
        plist_array_append_item(node.get(), child->release());
    }
    return node;
}

Result<Node> dictionaryNode(const ValueDictionary& dictionary, std::size_t depth, PropertyList::UIDs uids)
{
    Node node(plist_new_dict());
    for (const auto& [key, element] : dictionary) {
        // Checked before the key is passed on as a C string, which would end at the first zero
        // byte.
        if (std::string fault = plistcheck::textFault(key, "the dictionary key \"" + key + "\""); !fault.empty())
            return plistcheck::unwritable(fault);
        Result<Node> child = toNode(element, depth + 1, uids);
        if (!child) return child.error();
        plist_dict_set_item(node.get(), key.c_str(), child->release());
    }
    return node;
}

Result<Node> unsignedNode(std::uint64_t value)
{
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return Node(plist_new_uint(value));
    // Above the int64 range only the sixteen-byte integer is read back as unsigned.
    std::array<std::uint8_t, 16> payload{};
    // The payload is big-endian, so the value goes into the last eight bytes and the first eight
    // stay zero. The smallest value to come this way is 9223372036854775808, which an eight-byte
    // integer would bring back as a negative number.
    const auto low = bigEndian(value);
    std::copy(low.begin(), low.end(), payload.begin() + 8);
    Node node = nodeFromBinaryObject(0x14, payload.data(), payload.size());
    if (!node) return plistcheck::unwritable("the integer " + std::to_string(value) + " could not be stored");
    return node;
}

Result<Node> dateNode(Date date)
{
    const double seconds = date.timeIntervalSinceReferenceDate();
    // Checked against the XML format because these nodes are used for XML output only.
    if (std::string fault = plistcheck::dateFault(seconds, PropertyList::Format::xml); !fault.empty())
        return plistcheck::unwritable(fault);
    // Passes on the exact bits of the double instead of splitting it into seconds and
    // microseconds, which would round it.
    const auto payload = bigEndian(std::bit_cast<std::uint64_t>(seconds));
    Node node = nodeFromBinaryObject(0x33, payload.data(), payload.size());
    if (!node) return plistcheck::unwritable("the date could not be stored");
    return node;
}

// The counterpart of toValue. Scalars become a node directly, containers recurse with the depth
// raised by one, and kinds a property list cannot hold end in the error at the bottom.
Result<Node> toNode(const Value& value, std::size_t depth, PropertyList::UIDs uids)
{
    switch (value.kind()) {
    case ValueKind::boolean: return Node(plist_new_bool(value.toBool() ? 1 : 0));
    case ValueKind::int32:
    case ValueKind::int64:
        // Stored as the two's-complement bits: an eight-byte integer, which readers take as signed.
        return Node(plist_new_uint(static_cast<std::uint64_t>(value.toInt64())));
    case ValueKind::uint64: return unsignedNode(value.toUInt64());
    case ValueKind::float32:
    case ValueKind::float64: return Node(plist_new_real(value.toDouble()));
    case ValueKind::string:
        if (std::string fault = plistcheck::textFault(value.asString(), "a string"); !fault.empty())
            return plistcheck::unwritable(fault);
        return Node(plist_new_string(value.asString().c_str()));
    case ValueKind::data: {
        const Data& data = value.asData();
        return Node(plist_new_data(reinterpret_cast<const char*>(data.bytes()), data.length()));
    }
    case ValueKind::date: return dateNode(value.asDate());
    case ValueKind::array:
    case ValueKind::dictionary:
        // Tested before going down, so a value nested too deeply is refused with an error instead
        // of recursing on.
        if (std::string fault = plistcheck::depthFault(depth); !fault.empty()) return plistcheck::unwritable(fault);
        return value.isArray() ? arrayNode(value.asArray(), depth, uids) : dictionaryNode(value.asDictionary(), depth, uids);
    case ValueKind::boxed:
        if (uids == PropertyList::UIDs::keep) {
            if (const auto uid = value.unbox<PropertyListUID>()) return Node(plist_new_uid(uid->index));
        }
        // Reached by a UID when UIDs are not kept, and by a boxed value of another type; both are
        // reported as an unwritable kind.
        break;
    case ValueKind::none:
    case ValueKind::null:
    case ValueKind::url:
    case ValueKind::object: break;
    }
    return plistcheck::unwritable(plistcheck::kindFault(value.kind()));
}

Error withPath(const std::string& path, const Error& error)
{
    // Domain and code stay the same, so callers can still tell the errors apart; only the
    // description gains the path.
    return Error(error.domain(), error.code(), path + ": " + error.description());
}

// Takes the error number as an argument because errno may have changed by the time the message is
// built, for instance through closing the file.
Error fileError(const std::string& path, std::string_view action, int number)
{
    return makeError(fileFailure, path + ": could not " + std::string(action) + " (" + std::strerror(number) + ")");
}

Result<Value> parse(const Data& data, ReadContext& context)
{
    if (data.empty()) return makeError(malformed, "the property list is empty");
    // The library takes the length as 32 bits; a larger one would be cut off when it is narrowed
    // below.
    if (data.length() > std::numeric_limits<std::uint32_t>::max())
        return makeError(malformed, "the property list is larger than 4 GB");

    // The length is tested first so that the comparison does not read past short data. Whatever
    // does not start with the magic is treated as XML.
    const bool binary = data.length() >= kBinaryMagic.size() &&
                        std::memcmp(data.bytes(), kBinaryMagic.data(), kBinaryMagic.size()) == 0;
    // Runs on the raw bytes, ahead of the parser, because the expansion of shared containers would
    // already have happened by the time there is a tree to inspect. A binary list of 1000 bytes
    // may expand to 8000 nodes.
    const std::string fault =
        binary ? plistcheck::checkBinary(data.span(), PropertyList::kMaximumDepth,
                                         std::max(kMinimumNodeAllowance, kNodesPerInputByte * data.length()))
               : plistcheck::checkXmlNesting(data.span(), PropertyList::kMaximumDepth);
    if (!fault.empty()) return makeError(malformed, fault);

    plist_t root = nullptr;
    const auto* bytes = reinterpret_cast<const char*>(data.bytes());
    const auto length = static_cast<std::uint32_t>(data.length());
    if (binary) plist_from_bin(bytes, length, &root);
    else plist_from_xml(bytes, length, &root);
    // Owns the tree from here on, also when toValue fails. It is freed on return, so the resulting
    // Value must not point into it.
    const Node owner(root);
    if (root == nullptr)
        return makeError(malformed, binary ? "the binary property list is not valid"
                                           : "the data is not a valid XML property list");
    return toValue(root, 0, context);
}

}  // namespace

Result<Value> PropertyList::read(const Data& data, UIDs uids)
{
    // The count of repaired texts is dropped here; only the file variant below logs it.
    ReadContext context{uids};
    return parse(data, context);
}

Result<Value> PropertyList::readFile(const std::string& path, UIDs uids)
{
    return readFile(path, std::numeric_limits<std::uint32_t>::max(), uids);
}

Result<Value> PropertyList::readFile(const std::string& path, std::uint64_t maximumBytes, UIDs uids)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return fileError(path, "open the file", errno);
    struct stat info {};
    // Asks about the open descriptor rather than the path, so the checks concern the same file
    // that is read afterwards, even if the path is replaced meanwhile.
    if (::fstat(file, &info) != 0) {
        // Saved first, since close may overwrite errno.
        const int number = errno;
        ::close(file);
        return fileError(path, "read the file", number);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(file);
        return makeError(fileFailure, path + ": is not a regular file");
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // A caller can lower the limit but not raise it above what the parser's 32-bit length can
    // express.
    const std::uint64_t limit = std::min<std::uint64_t>(maximumBytes, std::numeric_limits<std::uint32_t>::max());
    // Compared before the buffer is allocated, so an oversized file costs no memory. A file of
    // exactly the limit is accepted.
    if (size > limit) {
        ::close(file);
        return makeError(malformed, path + ": the file holds " + std::to_string(size) + " bytes, more than the " +
                                        std::to_string(limit) + " such a file may hold");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    // One read may deliver fewer bytes than asked for, so this repeats until the size found above
    // is reached. An empty file skips the loop and is refused by parse.
    while (done < bytes.size()) {
        const ssize_t count = ::read(file, bytes.data() + done, bytes.size() - done);
        // A signal interrupted the call before any data arrived, so it is simply tried again.
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            // A count of 0 means the file ended before the expected size, for example because it
            // was shortened meanwhile. That sets no errno, so EIO stands in for it.
            const int number = count < 0 ? errno : EIO;
            ::close(file);
            return fileError(path, "read the file", number);
        }
        done += static_cast<std::size_t>(count);
    }
    ::close(file);
    ReadContext context{uids};
    Result<Value> value = parse(Data(std::move(bytes)), context);
    if (!value) return withPath(path, value.error());
    // Repairs do not make the read fail; the value is returned and the warning is the only trace
    // of them.
    if (context.repairedTexts > 0)
        log("Warning: %@: %lu texts were not valid UTF-8; their bad bytes were replaced", path, context.repairedTexts);
    return value;
}

Result<Data> PropertyList::write(const Value& value, Format format, UIDs uids)
{
    if (format == Format::binary) return BinaryPropertyListWriter::write(value, uids);
    Result<Node> root = toNode(value, 0, uids);
    if (!root) return root.error();
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root->get(), &raw, &length);
    // Takes the buffer right after the call, so it goes back through the library's own free
    // function on both returns below.
    const XmlBuffer buffer(raw, &plist_to_xml_free);
    if (raw == nullptr) return plistcheck::unwritable("the value could not be written as XML");
    return Data(raw, length);
}

VoidResult PropertyList::writeFile(const Value& value, const std::string& path, Format format, UIDs uids)
{
    // The value is converted completely before the file is touched, so one that cannot be written
    // leaves an existing file as it was.
    Result<Data> data = write(value, format, uids);
    if (!data) return withPath(path, data.error());
    return FileManager::writeAtomically(*data, path);
}

}  // namespace platform
