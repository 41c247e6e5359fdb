/*
 * Turns the bytes of a keyed archive back into values and objects. A call goes through
 * unarchiveValue, which has `open` check the top level and the class names, then decodes from the
 * root entry, following references recursively through a flat object table. When an entry is an
 * object, its Archivable::decode runs and calls back into the typed decoders, which read from the
 * innermost frame. Table, cache, frames and error sit in one Impl that lives for a single call. A
 * failure does not throw: the first error is recorded, later steps give empty values, and
 * unarchiveValue returns the error in place of the result.
 */
#include "Platform/Foundation/ArchiveReader.h"

#include "Platform/Foundation/Archivable.h"
#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/KeyedArchiveFormat.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/PropertyList.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace platform {

using namespace archiveformat;

namespace {

// Honest archives expand to about one value per byte; sharing containers can multiply that.
constexpr std::uint64_t kValuesPerArchiveByte = 8;
// Floor for small archives: 300 bytes would allow only 2400 values, so 4096 applies, while 1000
// bytes allow 8000.
constexpr std::uint64_t kMinimumSizeAllowance = 4096;

// Code 1 marks a malformed archive; a class that is not allowed or cannot be made gets code 3, so
// callers can tell the two apart.
Error archiveError(std::string description) { return Error("KeyedArchive", 1, "The archive is not valid: " + std::move(description)); }

// A reference is an index into the object table, held in its own UID type so that it cannot be
// mistaken for a plain integer. Gives nothing for a value of another type.
std::optional<std::uint64_t> referenceIndex(const Value& value)
{
    const auto uid = value.unbox<PropertyListUID>();
    if (!uid) return std::nullopt;
    return uid->index;
}

/// What a stored value is, for errors.
std::string kindText(const Value& value)
{
    // Tested before the kind, because the kind's name would not say that the value is a reference.
    if (referenceIndex(value)) return "a reference";
    return std::string("a value of kind ") + valueKindName(value.kind());
}

}  // namespace

// The state of one unarchive call. `open` must succeed before decodeEntry runs, since it fills the
// table and sizes the vectors that are indexed alongside it.
struct ArchiveReader::Impl {
    /// The keys of the object being decoded and its class name, for the typed decoders.
    struct Frame {
        // Borrowed from the entry being decoded, so it is valid only while decodeObject runs for
        // that entry.
        const ValueDictionary* keys;
        std::string className;
    };

    ArchiveReader* reader = nullptr;
    // Borrowed from the caller of unarchiveValue, whose list outlives the reader.
    const std::vector<std::string>* allowed = nullptr;
    // The object table; a reference's number is a position here. It must not change once `open` is
    // done, as entries are held by C++ reference during decoding.
    ValueArray objects;
    // By table index. An empty optional means not decoded yet, which differs from an entry that
    // was decoded.
    std::vector<std::optional<Value>> decoded;
    // By table index: set while an entry's contents are being decoded, which is how a cycle is
    // noticed.
    std::vector<bool> beingDecoded;
    std::vector<std::uint64_t> sizes;    // expanded size of each decoded entry
    std::vector<std::uint64_t> tallies;  // expanded sizes of the entries being decoded, innermost last
    std::uint64_t maximumSize = 0;
    // Innermost object last. An object that decodes another has its own frame back on top when the
    // inner one is finished.
    std::vector<Frame> frames;
    std::size_t depth = 0;
    std::optional<Error> error;

    void fail(Error failure)
    {
        // Keeps the first error: the ones after it are often mere consequences, such as a field
        // missing because its reference failed.
        if (!error) error = std::move(failure);
    }

    void failWith(std::string description) { fail(archiveError(std::move(description))); }

    // Records the failure and returns the empty optional, so that `open` can do both in one return
    // statement.
    std::nullopt_t refuse(std::string description)
    {
        failWith(std::move(description));
        return std::nullopt;
    }

    /// Reads the top level and checks every class the archive names before anything is made.
    std::optional<std::uint64_t> open(const Data& archive)
    {
        // References must survive parsing as UIDs, because referenceIndex recognises them by that
        // type.
        Result<Value> list = PropertyList::read(archive, PropertyList::UIDs::keep);
        if (!list) return refuse(list.error().description());
        if (!list->isDictionary()) return refuse("its property list is not a dictionary");
        const Value archiver = (*list)[kArchiverKey];
        if (!archiver.isString() || archiver.asString() != kArchiverName) return refuse("it does not name the keyed archiver");
        const Value table = (*list)[kObjectsKey];
        if (!table.isArray() || table.count() == 0) return refuse("it has no object table");
        const Value top = (*list)[kTopKey];
        if (!top.isDictionary()) return refuse("it has no top dictionary");
        const std::optional<std::uint64_t> root = referenceIndex(top[kRootKey]);
        if (!root) return refuse("its top dictionary has no root reference");

        objects = table.asArray();
        for (std::size_t index = 0; index < objects.size(); ++index) {
            // The whole table is scanned, not just what the root reaches, so a forbidden class
            // name fails the archive even when no object uses it.
            const Value className = objects[index][kClassNameKey];
            if (className.isNone()) continue;
            if (!className.isString())
                return refuse("object " + std::to_string(index) + " has a class name that is not a string");
            const std::string& name = className.asString();
            if (isValueClass(name) || ClassRegistry::shared().lookup(name, *allowed) != nullptr) continue;
            fail(Error("KeyedArchive", 3, "The archive holds an object of class \"" + name + "\", which is not allowed here"));
            return std::nullopt;
        }
        decoded.assign(objects.size(), std::nullopt);
        beingDecoded.assign(objects.size(), false);
        sizes.assign(objects.size(), 0);
        maximumSize = std::max(kMinimumSizeAllowance, kValuesPerArchiveByte * archive.length());
        // The root index is not range-checked here; decodeEntry does that, as for other
        // references.
        return root;
    }

    /// The class name of the dictionary entry `keys`, or empty after a failure.
    std::string classNameOf(const ValueDictionary& keys, std::uint64_t index)
    {
        const auto found = keys.find(kClassKey);
        const std::optional<std::uint64_t> classIndex =
            found == keys.end() ? std::nullopt : referenceIndex(found->second);
        if (!classIndex || *classIndex >= objects.size()) {
            failWith("object " + std::to_string(index) + " has no class");
            return {};
        }
        // The same field that `open` checked, so a name returned from here has passed the
        // allow-list or is a value class.
        const Value name = objects[*classIndex][kClassNameKey];
        if (!name.isString() || name.asString().empty()) {
            failWith("object " + std::to_string(index) + " refers to a class entry without a name");
            return {};
        }
        return name.asString();
    }

    // Follows a reference and refuses a value stored in place. Callers that accept both, such as
    // `field`, test with referenceIndex first.
    Value decode(const Value& stored)
    {
        const std::optional<std::uint64_t> index = referenceIndex(stored);
        if (!index) {
            failWith("a reference was expected, not " + kindText(stored));
            return {};
        }
        return decodeEntry(*index);
    }

    // Decodes an entry once and hands out the cached result afterwards, which is what makes two
    // references to an entry give the same object.
    Value decodeEntry(std::uint64_t index)
    {
        // Index 0 is the null reference and reads as none without a look at the table. After an
        // error nothing more is decoded, so the recursion unwinds quickly.
        if (error || index == 0) return {};
        if (index >= objects.size()) {
            failWith("it refers to object " + std::to_string(index) + ", which does not exist");
            return {};
        }
        if (decoded[index]) {
            // A cached result still adds its full size to the entry that refers to it.
            count(sizes[index]);
            return *decoded[index];
        }
        // Reached while the entry's own contents are being decoded. Without this test a cycle
        // would recurse until the depth limit.
        if (beingDecoded[index]) {
            failWith("object " + std::to_string(index) + " refers back to itself");
            return {};
        }
        if (depth >= PropertyList::kMaximumDepth) {
            failWith("it is nested deeper than " + std::to_string(PropertyList::kMaximumDepth) + " levels");
            return {};
        }
        ++depth;
        beingDecoded[index] = true;
        // Starts at 1 for the entry itself. An array of two strings has size 1 + 1 + 1 = 3; an
        // outer array that refers to it three times has 1 + 3 * 3 = 10, though just four entries
        // were decoded.
        tallies.push_back(1);
        Value value = decodeStoredEntry(index);
        const std::uint64_t size = tallies.back();
        tallies.pop_back();
        beingDecoded[index] = false;
        --depth;
        // Tested after the bookkeeping is undone, and before the cache is written, so a partial
        // value is not kept.
        if (error) return {};
        decoded[index] = value;
        // An object is shared by identity and walked by nobody, so it counts once where it is used.
        sizes[index] = value.isObject() ? 1 : size;
        // This entry's tally is already popped, so the size goes to the entry that refers to it.
        count(sizes[index]);
        return value;
    }

    /// Adds a decoded entry's expanded size to the entry being decoded. Shared containers
    /// decode once, but whoever walks the result walks every copy: a small archive of nested
    /// shared arrays would expand to more values than memory holds.
    void count(std::uint64_t size)
    {
        // The root has no entry around it; its own total was checked while its contents were
        // added.
        if (tallies.empty() || error) return;
        tallies.back() += size;  // both at most maximumSize: no overflow
        if (tallies.back() > maximumSize)
            failWith("it expands to more than " + std::to_string(maximumSize) + " values");
    }

    // Plain values are returned as they stand. A dictionary in the table is not a plain value: it
    // must name its class, which decides how its fields are read. An archived dictionary is such
    // an entry too, with lists of keys and values.
    Value decodeStoredEntry(std::uint64_t index)
    {
        const Value& entry = objects[index];
        switch (entry.kind()) {
        case ValueKind::boolean:
        case ValueKind::int64:
        case ValueKind::uint64:
        case ValueKind::float64:
        case ValueKind::string:
        case ValueKind::data: return entry;
        case ValueKind::dictionary: break;
        default:
            failWith("object " + std::to_string(index) + " is " + kindText(entry) + ", which an object table cannot hold");
            return {};
        }
        const ValueDictionary& keys = entry.asDictionary();
        const std::string className = classNameOf(keys, index);
        if (error) return {};
        // Mutable and immutable forms give the same kind of value, so the difference is lost on
        // reading.
        if (className == kArrayClass || className == kMutableArrayClass) return decodeArray(entry, index);
        if (className == kDictionaryClass || className == kMutableDictionaryClass) return decodeDictionary(entry, index);
        if (className == kStringClass || className == kMutableStringClass) return field(entry, kStringField, ValueKind::string, index);
        if (className == kDataClass || className == kMutableDataClass) return field(entry, kDataField, ValueKind::data, index);
        if (className == kDateClass) {
            // The time is a number in the entry itself, not a reference.
            const Value time = entry[kTimeField];
            if (time.isNumber()) return Value(Date::fromReferenceDate(time.toDouble()));
            failWith("the date at object " + std::to_string(index) + " has no time");
            return {};
        }
        // A null entry gives the null value, whereas the null reference, index 0, gives none.
        if (className == kNullClass) return Value::null();
        if (className == kURLClass) return decodeURL(entry, index);
        return decodeObject(keys, className, index);
    }

    // Accepts the value in place or behind one reference. When the reference itself fails, the
    // message below is recorded too late to replace the first error.
    Value field(const Value& entry, std::string_view name, ValueKind kind, std::uint64_t index)
    {
        Value value = entry[name];
        if (value.kind() == kind) return value;
        if (referenceIndex(value)) value = decode(value);
        if (value.kind() == kind) return value;
        failWith("object " + std::to_string(index) + " lacks its \"" + std::string(name) + "\"");
        return {};
    }

    // Decodes a list of references in order. A null reference stays in the result as none, so
    // positions still match between a dictionary's keys and values.
    std::optional<ValueArray> references(const Value& entry, std::string_view name, std::uint64_t index)
    {
        const Value list = entry[name];
        if (!list.isArray()) {
            failWith("the collection at object " + std::to_string(index) + " lacks its \"" + std::string(name) + "\"");
            return std::nullopt;
        }
        ValueArray values;
        values.reserve(list.count());
        for (const Value& element : list.asArray()) {
            values.push_back(decode(element));
            // Stops at once, so a broken long list is not walked to its end.
            if (error) return std::nullopt;
        }
        return values;
    }

    Value decodeArray(const Value& entry, std::uint64_t index)
    {
        std::optional<ValueArray> elements = references(entry, kObjectsField, index);
        return elements ? Value(std::move(*elements)) : Value();
    }

    Value decodeDictionary(const Value& entry, std::uint64_t index)
    {
        std::optional<ValueArray> keys = references(entry, kKeysField, index);
        std::optional<ValueArray> elements = keys ? references(entry, kObjectsField, index) : std::nullopt;
        if (!keys || !elements) return {};
        // Keys and values are paired by position, so unequal lists have no meaning and would read
        // past the shorter one.
        if (keys->size() != elements->size()) {
            failWith("the dictionary at object " + std::to_string(index) + " has " + std::to_string(keys->size()) +
                     " keys for " + std::to_string(elements->size()) + " values");
            return {};
        }
        ValueDictionary dictionary;
        for (std::size_t i = 0; i < keys->size(); ++i) {
            if (!(*keys)[i].isString()) {
                failWith("the dictionary at object " + std::to_string(index) + " has a key that is not a string");
                return {};
            }
            // The last of repeated keys wins: keys a, b, a with values 1, 2, 3 give a = 3 and b =
            // 2.
            dictionary.insert_or_assign((*keys)[i].asString(), (*elements)[i]);
        }
        return Value(std::move(dictionary));
    }

    Value decodeURL(const Value& entry, std::uint64_t index)
    {
        const Value base = entry[kURLBaseField];
        // A missing base and a null reference are both accepted. A base that fails to decode also
        // reads as none here; the error test after the next field catches it.
        if (!base.isNone() && !decode(base).isNone()) {
            failWith("the URL at object " + std::to_string(index) + " is relative to a base, which is not supported");
            return {};
        }
        const Value relative = field(entry, kURLRelativeField, ValueKind::string, index);
        if (error) return {};
        URL url = URL::fromString(relative.asString());
        if (!url.isValid()) {
            failWith("the URL at object " + std::to_string(index) + " is not valid");
            return {};
        }
        return Value(std::move(url));
    }

    // Makes an empty instance through the registry's factory, then lets it read its own keys from
    // the frame pushed here.
    Value decodeObject(const ValueDictionary& keys, const std::string& className, std::uint64_t index)
    {
        // `open` checked the name against the allow-list; look it up the same way again.
        const ClassInfo* info = ClassRegistry::shared().lookup(className, *allowed);
        // A class that is not found leaves this null, and the cast below then gives null as well,
        // so it shares one error with a class that is not Archivable.
        Ref<Object> object = info ? info->create() : nullptr;
        auto* archivable = dynamic_cast<Archivable*>(object.get());
        if (archivable == nullptr) {
            fail(Error("KeyedArchive", 3, "The archive holds an object of class \"" + className +
                                              "\", which cannot be made from an archive"));
            return {};
        }
        // Must come before `decode`, whose typed reads look at the last frame, and be popped on
        // success and failure alike, or the enclosing object would read the wrong keys.
        frames.push_back({&keys, className});
        VoidResult result = archivable->decode(*reader);
        frames.pop_back();
        // Keeps the domain and code of the object's error and adds the class name. When a typed
        // decoder has already recorded a failure, that one stands.
        if (!result) fail(Error(result.error().domain(), result.error().code(),
                                "The archive's " + className + " could not be decoded: " + result.error().description()));
        // Tested apart from the result: an object may return success although one of its typed
        // reads failed.
        if (error) return {};
        return Value(std::move(object));
    }

    /// The stored entry for `key` of the object being decoded, or none.
    Value stored(std::string_view key) const
    {
        // Outside an object's `decode` there are no keys to read, so a key counts as absent.
        if (frames.empty()) return {};
        // ArchiveWriter escapes keys the same way when it stores them; the two must stay in step.
        const auto found = frames.back().keys->find(escapedKey(key));
        return found == frames.back().keys->end() ? Value() : found->second;
    }

    void failWrongKind(std::string_view key, const Value& value, std::string_view expected)
    {
        const std::string className = frames.empty() ? std::string("object") : frames.back().className;
        failWith("the key \"" + std::string(key) + "\" of " + className + " holds " + kindText(value) + ", not " +
                 std::string(expected));
    }

    /// A number stored in the object's own dictionary, or none after a failure.
    Value number(std::string_view key)
    {
        Value value = stored(key);
        if (value.isNone() || value.isNumber()) return value;
        failWrongKind(key, value, "a number");
        return {};
    }

    /// The value a key refers to, checked against `kind`; none when absent or after a failure.
    Value referenced(std::string_view key, ValueKind kind, std::string_view expected)
    {
        // A value in place is checked like one behind a reference. An absent key and a null
        // reference both give none, which is not an error, so an object cannot tell them apart
        // here.
        const Value value = stored(key);
        if (value.isNone()) return {};
        const Value target = referenceIndex(value) ? decode(value) : value;
        if (error || target.isNone() || target.kind() == kind) return target;
        failWrongKind(key, target, expected);
        return {};
    }
};

ArchiveReader::ArchiveReader() : _impl(std::make_unique<Impl>()) { _impl->reader = this; }
ArchiveReader::~ArchiveReader() = default;

// The reader lives on this stack frame, so the borrowed allow-list stays valid throughout.
Result<Value> ArchiveReader::unarchiveValue(const Data& archive, const std::vector<std::string>& allowedClasses)
{
    ArchiveReader reader;
    reader._impl->allowed = &allowedClasses;
    const std::optional<std::uint64_t> root = reader._impl->open(archive);
    Value value = root ? reader._impl->decodeEntry(*root) : Value();
    // The error wins over whatever was decoded, so a partial result does not reach the caller.
    if (reader._impl->error) return *reader._impl->error;
    return value;
}

Result<Ref<Object>> ArchiveReader::unarchiveObject(const Data& archive, const std::vector<std::string>& allowedClasses)
{
    Result<Value> root = unarchiveValue(archive, allowedClasses);
    if (!root) return root.error();
    // A root that is none also ends here, as it is no object.
    if (!root->isObject())
        return archiveError("its root is " + kindText(*root) + ", not an object");
    return root->objectRef();
}

// Looks at the stored entry without following it, so a key that holds the null reference counts as
// present although decodeValue gives none for it.
bool ArchiveReader::containsKey(std::string_view key) const { return !_impl->stored(key).isNone(); }

bool ArchiveReader::decodeBool(std::string_view key) { return _impl->number(key).toBool(); }

// Converts to 64 bits first and then checks the range: 2147483647 passes, 2147483648 fails. An
// unsigned 64-bit value is refused by its kind, however small.
std::int32_t ArchiveReader::decodeInt32(std::string_view key)
{
    const Value value = _impl->number(key);
    const std::int64_t wide = value.toInt64();
    if (value.kind() == ValueKind::uint64 || wide < std::numeric_limits<std::int32_t>::min() ||
        wide > std::numeric_limits<std::int32_t>::max()) {
        _impl->failWith("the key \"" + std::string(key) + "\" holds " + value.description() +
                        ", which does not fit 32 bits");
        // The object's `decode` carries on with 0; decodeObject discards the object when `decode`
        // returns.
        return 0;
    }
    return static_cast<std::int32_t>(wide);
}

std::int64_t ArchiveReader::decodeInt64(std::string_view key)
{
    const Value value = _impl->number(key);
    if (value.kind() == ValueKind::uint64) {
        _impl->failWith("the key \"" + std::string(key) + "\" holds " + value.description() +
                        ", which does not fit 64 signed bits");
        return 0;
    }
    return value.toInt64();
}

float ArchiveReader::decodeFloat(std::string_view key) { return _impl->number(key).toFloat(); }
double ArchiveReader::decodeDouble(std::string_view key) { return _impl->number(key).toDouble(); }

std::string ArchiveReader::decodeString(std::string_view key)
{
    return _impl->referenced(key, ValueKind::string, "a string").asString();
}

Data ArchiveReader::decodeData(std::string_view key) { return _impl->referenced(key, ValueKind::data, "data").asData(); }
Date ArchiveReader::decodeDate(std::string_view key) { return _impl->referenced(key, ValueKind::date, "a date").asDate(); }

// Stricter than decodeString and decodeData about values in place: a string stored directly under
// the key fails here, while those accept it.
Value ArchiveReader::decodeValue(std::string_view key)
{
    const Value value = _impl->stored(key);
    // Numbers and Booleans live in the object's own dictionary; everything else is referred to.
    if (referenceIndex(value)) return _impl->decode(value);
    if (value.isNone() || value.isNumber()) return value;
    _impl->failWrongKind(key, value, "a number or a reference");
    return {};
}

Ref<Object> ArchiveReader::decodeObject(std::string_view key)
{
    return _impl->referenced(key, ValueKind::object, "an object").objectRef();
}

// Does not stop the running `decode`; the object is discarded after it returns.
void ArchiveReader::fail(Error error) { _impl->fail(std::move(error)); }

// Used by decodeObjectOfClass when the object exists but the cast to the wanted type fails.
void ArchiveReader::failWrongClass(std::string_view key, const Object& object)
{
    _impl->failWith("the key \"" + std::string(key) + "\" holds an object of class " + object.className() +
                    ", not one of the class expected");
}

}  // namespace platform
