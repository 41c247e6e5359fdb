/*
 * Turns an object or value into a keyed archive: a flat table of entries that refer to each other
 * by index, written as a property list. `archive` encodes the root under the top dictionary,
 * referenceTo recurses through containers and objects, and `finish` assembles and writes the
 * result. An object's encode calls back into the public encode methods, which store into the
 * dictionary last pushed on a stack. Errors do not stop the walk: the first is recorded, null
 * references stand in for what failed, and `finish` returns the error instead of data.
 */
#include "Platform/Foundation/ArchiveWriter.h"

#include "Platform/Foundation/Archivable.h"
#include "Platform/Foundation/KeyedArchiveFormat.h"
#include "Platform/Foundation/Object.h"

#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

using namespace archiveformat;

namespace {

// Code 2 marks a failure to write; ArchiveReader uses 1 and 3 in the same domain.
Error archiveError(std::string description) { return Error("KeyedArchive", 2, std::move(description)); }

}  // namespace

struct ArchiveWriter::Impl {
    ArchiveWriter* writer = nullptr;
    ValueDictionary top;  // "$top": written like an object's keys, holding only the root
    // Index 0 is taken by the null entry from the start, so reference 0 means null and real
    // entries begin at 1.
    ValueArray objects{Value(kNullEntry)};
    // Keyed by address, which is how a shared object is stored once. An object must therefore stay
    // alive until the archive is finished.
    std::unordered_map<const Object*, std::uint64_t> objectIndexes;
    // The objects whose encode is still running; meeting one of them again is a cycle rather than
    // sharing.
    std::unordered_set<const Object*> objectsBeingEncoded;
    std::map<std::string, std::uint64_t, std::less<>> strings;
    std::map<std::string, std::uint64_t, std::less<>> classes;
    // The pointers lead to `top` and to local dictionaries in referenceTo, so each push there
    // needs its pop before that function returns.
    std::vector<ValueDictionary*> encoding;  // the dictionaries of the objects being encoded, innermost last
    std::size_t depth = 0;
    std::optional<Error> error;

    std::uint64_t append(Value entry)
    {
        objects.push_back(std::move(entry));
        return objects.size() - 1;
    }

    // Equal texts share an entry: storing "a", "b", "a" into a new table gives 1, 2, 1.
    std::uint64_t stringIndex(std::string_view text)
    {
        if (const auto found = strings.find(text); found != strings.end()) return found->second;
        const std::uint64_t index = append(Value(text));
        strings.emplace(std::string(text), index);
        return index;
    }

    /// The class dictionary for `name` and its superclass names, stored once per class.
    Value classReference(const std::string& name, const ValueArray& chain)
    {
        // Looked up by name alone; the chain counts only the first time a name is stored.
        auto found = classes.find(name);
        if (found == classes.end())
            found = classes.emplace(name, append(ValueDictionary{{std::string(kClassNameKey), name},
                                                                 {std::string(kClassChainKey), chain}}))
                        .first;
        return reference(found->second);
    }

    Value valueClassReference(std::string_view name)
    {
        return classReference(std::string(name), ValueArray{Value(name), Value(kRootClassName)});
    }

    // Lists the class and then its superclasses. The last level, which has no superclass, is
    // written as kRootClassName instead of its own name, so a class with two superclasses gives
    // three names.
    Value objectClassReference(const ClassInfo& info)
    {
        ValueArray chain;
        for (const ClassInfo* level = &info; level; level = level->superclass())
            chain.emplace_back(level->superclass() ? std::string_view(level->name()) : kRootClassName);
        return classReference(info.name(), chain);
    }

    /// Enters one more level of nesting, or fails the archive when that is too deep; each
    /// successful call is paired with `--depth`.
    bool enter()
    {
        if (depth >= PropertyList::kMaximumDepth) {
            fail(archiveError("the value is nested deeper than " + std::to_string(PropertyList::kMaximumDepth) +
                              " levels"));
            return false;
        }
        ++depth;
        return true;
    }

    // Writes into the innermost object being encoded, or into the top dictionary when there is
    // none. Storing a key twice keeps the later entry.
    void set(std::string_view key, Value entry) { encoding.back()->insert_or_assign(escapedKey(key), std::move(entry)); }

    // Appends a new entry on each call, so equal dates or URLs are not shared as strings are.
    // Field names are the format's own and are not escaped.
    Value instance(std::string_view className, std::initializer_list<std::pair<std::string_view, Value>> fields)
    {
        ValueDictionary keys{{std::string(kClassKey), valueClassReference(className)}};
        for (const auto& [field, value] : fields) keys.emplace(std::string(field), value);
        return reference(append(Value(std::move(keys))));
    }

    // Stores a value in the table and gives a reference to it. Strings and objects are reused;
    // other kinds get a new entry each time, except none, which is reference 0.
    Value referenceTo(const Value& value)
    {
        switch (value.kind()) {
        case ValueKind::none: return reference(0);
        case ValueKind::null: return instance(kNullClass, {});
        case ValueKind::string: return reference(stringIndex(value.asString()));
        case ValueKind::boolean:
        case ValueKind::int64:
        case ValueKind::uint64:
        case ValueKind::float64:
        case ValueKind::data: return reference(append(value));
        // Widened, as is float32 below, because the reader accepts only the 64-bit kinds in the
        // object table.
        case ValueKind::int32: return reference(append(Value(value.toInt64())));
        case ValueKind::float32: return reference(append(Value(value.toDouble())));
        case ValueKind::date:
            return instance(kDateClass, {{kTimeField, Value(value.asDate().timeIntervalSinceReferenceDate())}});
        case ValueKind::url:
            // The null base marks the URL as absolute; the reader refuses any other base.
            return instance(kURLClass, {{kURLBaseField, reference(0)},
                                        {kURLRelativeField, reference(stringIndex(value.asURL().absoluteString()))}});
        case ValueKind::array: return arrayReference(value.asArray());
        case ValueKind::dictionary: return dictionaryReference(value.asDictionary());
        case ValueKind::object: return referenceTo(value.asObject());
        case ValueKind::boxed: break;
        }
        // Reached by a boxed value, which has no form in the archive.
        fail(archiveError(std::string("a value of kind ") + valueKindName(value.kind()) + " cannot be archived"));
        return reference(0);
    }

    Value arrayReference(const ValueArray& array)
    {
        if (!enter()) return reference(0);
        // Holds the place by index, not by C++ reference, since adding the elements can move the
        // table. For the array "a", "a" in a new table: 1 is the array, 2 the string, 3 the array
        // class, and both elements refer to 2.
        const std::uint64_t index = append(Value());  // the container comes before its elements
        ValueArray elements;
        elements.reserve(array.size());
        for (const Value& element : array) elements.push_back(referenceTo(element));
        // The right side is evaluated before `objects[index]`, so the class entry it may append
        // cannot leave that access dangling.
        objects[index] = ValueDictionary{{std::string(kClassKey), valueClassReference(kArrayClass)},
                                         {std::string(kObjectsField), Value(std::move(elements))}};
        --depth;
        return reference(index);
    }

    Value dictionaryReference(const ValueDictionary& dictionary)
    {
        if (!enter()) return reference(0);
        const std::uint64_t index = append(Value());
        ValueArray keys;
        ValueArray elements;
        for (const auto& [key, element] : dictionary) {
            // These keys are stored as plain strings and not escaped, unlike the keys an object
            // encodes.
            keys.push_back(reference(stringIndex(key)));
            elements.push_back(referenceTo(element));
        }
        objects[index] = ValueDictionary{{std::string(kClassKey), valueClassReference(kDictionaryClass)},
                                         {std::string(kKeysField), Value(std::move(keys))},
                                         {std::string(kObjectsField), Value(std::move(elements))}};
        --depth;
        return reference(index);
    }

    Value referenceTo(const Object* object)
    {
        if (object == nullptr) return reference(0);
        if (const auto found = objectIndexes.find(object); found != objectIndexes.end()) {
            // Encoded in full already, so a second use refers to the same entry and the reader
            // gives back one object.
            if (!objectsBeingEncoded.contains(object)) return reference(found->second);
            fail(archiveError("an object of class " + object->className() +
                              " refers back to itself, and an archive cannot hold a cycle"));
            return reference(0);
        }
        const auto* archivable = dynamic_cast<const Archivable*>(object);
        if (archivable == nullptr) {
            fail(archiveError("an object of class " + object->className() + " cannot be archived"));
            return reference(0);
        }
        if (!enter()) return reference(0);
        const std::uint64_t index = append(Value());
        // Both records must be made before encode runs; otherwise an object that reaches itself
        // would be encoded again and again until the depth limit.
        objectIndexes.emplace(object, index);
        objectsBeingEncoded.insert(object);
        ValueDictionary keys{{std::string(kClassKey), objectClassReference(object->classInfo())}};
        // From here to the pop, the encode methods store into this object's keys. A nested object
        // pushes its own and restores this one when done.
        encoding.push_back(&keys);
        archivable->encode(*writer);
        encoding.pop_back();
        objectsBeingEncoded.erase(object);
        // Filled in only now, as the keys are complete once encode has returned.
        objects[index] = Value(std::move(keys));
        --depth;
        return reference(index);
    }

    void fail(Error failure)
    {
        if (!error) error = std::move(failure);
    }
};

ArchiveWriter::ArchiveWriter() : _impl(std::make_unique<Impl>())
{
    _impl->writer = this;
    // The bottom of the stack is the top dictionary, so encoding the root needs no special case.
    _impl->encoding.push_back(&_impl->top);
}
ArchiveWriter::~ArchiveWriter() = default;

Result<Data> ArchiveWriter::archive(const Object& root, PropertyList::Format format)
{
    ArchiveWriter writer;
    writer.encodeObject(kRootKey, &root);
    return writer.finish(format);
}

Result<Data> ArchiveWriter::archive(const Value& root, PropertyList::Format format)
{
    ArchiveWriter writer;
    writer.encodeValue(kRootKey, root);
    return writer.finish(format);
}

// Moves the top dictionary and the table out, so it can be called only once per writer.
Result<Data> ArchiveWriter::finish(PropertyList::Format format)
{
    if (_impl->error) return *_impl->error;
    const ValueDictionary archive{
        {std::string(kArchiverKey), Value(kArchiverName)},
        {std::string(kVersionKey), Value(kVersion)},
        {std::string(kTopKey), Value(std::move(_impl->top))},
        {std::string(kObjectsKey), Value(std::move(_impl->objects))},
    };
    return PropertyList::write(Value(archive), format, PropertyList::UIDs::keep);
}

void ArchiveWriter::encodeBool(std::string_view key, bool value) { _impl->set(key, Value(value)); }
void ArchiveWriter::encodeInt32(std::string_view key, std::int32_t value) { _impl->set(key, Value(std::int64_t{value})); }
void ArchiveWriter::encodeInt64(std::string_view key, std::int64_t value) { _impl->set(key, Value(value)); }
// A double holds each float value exactly, so decodeFloat gets the same number back.
void ArchiveWriter::encodeFloat(std::string_view key, float value) { _impl->set(key, Value(double{value})); }
void ArchiveWriter::encodeDouble(std::string_view key, double value) { _impl->set(key, Value(value)); }
void ArchiveWriter::encodeString(std::string_view key, std::string_view value)
{
    _impl->set(key, reference(_impl->stringIndex(value)));
}
void ArchiveWriter::encodeData(std::string_view key, const Data& value) { _impl->set(key, _impl->referenceTo(Value(value))); }
void ArchiveWriter::encodeDate(std::string_view key, Date value) { _impl->set(key, _impl->referenceTo(Value(value))); }
void ArchiveWriter::encodeValue(std::string_view key, const Value& value) { _impl->set(key, _impl->referenceTo(value)); }
void ArchiveWriter::encodeObject(std::string_view key, const Object* object)
{
    _impl->set(key, _impl->referenceTo(object));
}
// An encode method returns nothing, so this is how an object reports that it cannot be stored. Its
// encode keeps running, and `finish` returns the error.
void ArchiveWriter::fail(Error error) { _impl->fail(std::move(error)); }

}  // namespace platform
