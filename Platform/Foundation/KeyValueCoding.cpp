/*
 * Reads and writes values by key path, whatever the kind of value. `valueForKeyPathOfValue` walks
 * the keys one by one through `valueForKeyOfValue`, which asks objects and dictionaries directly,
 * maps arrays element by element, and looks strings, URLs and numbers up in fixed accessor tables.
 * An `@` key met on an array takes over the rest of the path and folds the elements into one
 * result. Writing walks the same way but only takes effect on objects.
 */
#include "Platform/Foundation/KeyValueCoding.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/PathUtilities.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unordered_map>

namespace platform {
namespace {

using Accessor = std::function<Value(const Value&)>;

// Counts UTF-16 units in UTF-8 text from the lead bytes: a four-byte sequence needs a surrogate
// pair and counts two, anything else one. "a" followed by an emoji is five bytes and gives 3. A
// stray byte counts as one unit, and a sequence cut off at the end just ends the loop.
std::size_t utf16Length(const std::string& text)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t width = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        units += width == 4 ? 2 : 1;
        i += width;
    }
    return units;
}

// Converts byte by byte, so the length stays the same. The lambda takes an unsigned char because
// toupper and tolower are undefined for negative values other than EOF.
std::string mapCase(std::string text, int (*convert)(int))
{
    std::transform(text.begin(), text.end(), text.begin(), [convert](unsigned char c) { return static_cast<char>(convert(c)); });
    return text;
}

// `canonical` needs the whole path to exist; when it fails, the path comes back unchanged instead
// of an exception.
std::string resolveSymlinks(const std::string& path)
{
    std::error_code error;
    const auto resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved.string();
}

// With HOME set to `/home/me`, `~/Music` becomes `/home/me/Music`. Without HOME the text is
// returned as it is.
std::string expandTilde(const std::string& path)
{
    if (path.empty() || path[0] != '~') return path;
    const char* home = std::getenv("HOME");
    return home ? std::string(home) + path.substr(1) : path;
}

// Built on first use and shared from then on; the accessors capture nothing and work only on the
// value passed in. Standardizing a path is purely textual, while resolving symlinks asks the file
// system.
const std::unordered_map<std::string, Accessor>& stringKeys()
{
    static const std::unordered_map<std::string, Accessor> keys = {
        {"length", [](const Value& v) { return Value(static_cast<long>(utf16Length(v.asString()))); }},
        {"intValue", [](const Value& v) { return Value(v.toInt()); }},
        {"integerValue", [](const Value& v) { return Value(static_cast<long>(v.toInt64())); }},
        {"longLongValue", [](const Value& v) { return Value(static_cast<long>(v.toInt64())); }},
        {"floatValue", [](const Value& v) { return Value(v.toFloat()); }},
        {"doubleValue", [](const Value& v) { return Value(v.toDouble()); }},
        {"boolValue", [](const Value& v) { return Value(v.toBool()); }},
        {"uppercaseString", [](const Value& v) { return Value(mapCase(v.asString(), ::toupper)); }},
        {"lowercaseString", [](const Value& v) { return Value(mapCase(v.asString(), ::tolower)); }},
        {"description", [](const Value& v) { return v; }},
        {"lastPathComponent", [](const Value& v) { return Value(paths::lastComponent(v.asString())); }},
        {"pathExtension", [](const Value& v) { return Value(paths::extension(v.asString())); }},
        {"stringByDeletingPathExtension", [](const Value& v) { return Value(paths::deletingExtension(v.asString())); }},
        {"stringByDeletingLastPathComponent", [](const Value& v) { return Value(paths::deletingLastComponent(v.asString())); }},
        {"stringByExpandingTildeInPath", [](const Value& v) { return Value(expandTilde(v.asString())); }},
        {"stringByStandardizingPath",
         [](const Value& v) { return Value(std::filesystem::path(expandTilde(v.asString())).lexically_normal().string()); }},
        {"stringByResolvingSymlinksInPath", [](const Value& v) { return Value(resolveSymlinks(expandTilde(v.asString()))); }},
    };
    return keys;
}

const std::unordered_map<std::string, Accessor>& urlKeys()
{
    static const std::unordered_map<std::string, Accessor> keys = {
        {"absoluteString", [](const Value& v) { return Value(v.asURL().absoluteString()); }},
        {"description", [](const Value& v) { return Value(v.asURL().absoluteString()); }},
        {"path", [](const Value& v) { return Value(v.asURL().path()); }},
        {"lastPathComponent", [](const Value& v) { return Value(v.asURL().lastPathComponent()); }},
        {"pathExtension", [](const Value& v) { return Value(v.asURL().pathExtension()); }},
        {"scheme", [](const Value& v) { return Value(v.asURL().scheme()); }},
        {"host", [](const Value& v) { return Value(v.asURL().host()); }},
        {"query", [](const Value& v) { return Value(v.asURL().query()); }},
        {"isFileURL", [](const Value& v) { return Value(v.asURL().isFileURL()); }},
        {"URLByDeletingPathExtension", [](const Value& v) { return Value(v.asURL().deletingPathExtension()); }},
        {"URLByDeletingLastPathComponent", [](const Value& v) { return Value(v.asURL().deletingLastPathComponent()); }},
    };
    return keys;
}

// `unsignedIntValue` keeps the low 32 bits and widens them to long: 4294967297 becomes 1.
const std::unordered_map<std::string, Accessor>& numberKeys()
{
    static const std::unordered_map<std::string, Accessor> keys = {
        {"intValue", [](const Value& v) { return Value(v.toInt()); }},
        {"integerValue", [](const Value& v) { return Value(static_cast<long>(v.toInt64())); }},
        {"longLongValue", [](const Value& v) { return Value(static_cast<long>(v.toInt64())); }},
        {"unsignedIntegerValue", [](const Value& v) { return Value(static_cast<unsigned long>(v.toUInt64())); }},
        {"unsignedIntValue", [](const Value& v) { return Value(static_cast<long>(static_cast<unsigned>(v.toUInt64()))); }},
        {"floatValue", [](const Value& v) { return Value(v.toFloat()); }},
        {"doubleValue", [](const Value& v) { return Value(v.toDouble()); }},
        {"boolValue", [](const Value& v) { return Value(v.toBool()); }},
        {"stringValue", [](const Value& v) { return Value(v.description()); }},
        {"description", [](const Value& v) { return Value(v.description()); }},
    };
    return keys;
}

// An unknown key is logged and gives an empty Value, so a misspelt key path does not stop the
// caller.
Value fromTable(const std::unordered_map<std::string, Accessor>& table, const Value& target, const Key& key)
{
    const auto found = table.find(key.name());
    if (found != table.end()) return found->second(target);
    log("Warning: accessing undefined key \"%@\" in %@", key.name(), target);
    return Value();
}

// The empty check comes first because a path such as "a..b" contains an empty key.
bool isOperator(const Key& key) { return !key.empty() && key.name()[0] == '@'; }

Value applyOperator(const Key& op, const ValueArray& elements, const KeyPath& rest)
{
    const std::string& name = op.name();
    // Answered before any filtering: nulls are counted and `rest` is ignored.
    if (name == "@count") return Value(static_cast<long>(elements.size()));
    ValueArray values;
    values.reserve(elements.size());
    for (const Value& element : elements) {
        // With no further path, or just "self", the element itself is used, as in "@max.self" on
        // an array of numbers.
        Value v = rest.empty() || (rest.size() == 1 && rest.first().name() == "self") ? element : valueForKeyPathOfValue(element, rest);
        // Missing values take no part: `@avg` over 2, null and 4 is 6 / 2 = 3, although `@count`
        // gives 3 elements.
        if (!v.isNoneOrNull()) values.push_back(std::move(v));
    }
    if (name == "@sum" || name == "@avg") {
        double sum = 0.0;
        for (const Value& v : values) sum += v.toDouble();
        if (name == "@sum") return Value(sum);
        // The guard avoids dividing by zero; the average of nothing is 0, whereas `@min` and
        // `@max` of nothing give an empty Value.
        return Value(values.empty() ? 0.0 : sum / static_cast<double>(values.size()));
    }
    if (name == "@min" || name == "@max") {
        if (values.empty()) return Value();
        // The sign `compare` must return for an element to replace `best`. Equal elements do not,
        // so the first of them stays.
        const int wanted = name == "@min" ? -1 : 1;
        Value best = values.front();
        for (const Value& v : values)
            if (Value::compare(v, best) == wanted) best = v;
        return best;
    }
    log("Warning: unsupported collection operator \"%@\"", name);
    return Value();
}

}  // namespace

// Reads a single key; operators are not handled here but in `valueForKeyPathOfValue`.
Value valueForKeyOfValue(const Value& target, const Key& key)
{
    switch (target.kind()) {
    case ValueKind::object: return target.asObject()->valueForKey(key);
    case ValueKind::dictionary: return target[key.name()];
    case ValueKind::array: {
        ValueArray result;
        result.reserve(target.asArray().size());
        for (const Value& element : target.asArray()) {
            Value v = valueForKeyOfValue(element, key);
            // A missing value becomes null so the result keeps one slot per element: if the second
            // of three lacks the key, the result is first, null, third.
            result.push_back(v.isNone() ? Value::null() : std::move(v));
        }
        return Value(std::move(result));
    }
    case ValueKind::string: return fromTable(stringKeys(), target, key);
    case ValueKind::url: return fromTable(urlKeys(), target, key);
    case ValueKind::none:
    case ValueKind::null: return Value();
    // Kinds not named above end up here; those that count as numbers share one table.
    default:
        if (target.isNumber()) return fromTable(numberKeys(), target, key);
        log("Warning: accessing undefined key \"%@\" in %@", key.name(), target);
        return Value();
    }
}

// An empty path returns the target itself. For "songs.@count", the first step fetches the array
// and the second hands it to `applyOperator`.
Value valueForKeyPathOfValue(const Value& target, const KeyPath& path)
{
    Value current = target;
    const auto& keys = path.keys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The operator consumes all remaining keys, hence the return. On anything but an array, an
        // `@` key is looked up like any other.
        if (isOperator(keys[i]) && current.isArray())
            return applyOperator(keys[i], current.asArray(), KeyPath(std::vector<Key>(keys.begin() + i + 1, keys.end())));
        current = valueForKeyOfValue(current, keys[i]);
        // Only none stops the walk here. A null goes on to the next key, which turns it into an
        // empty Value, or is returned as null when it is the last.
        if (current.isNone()) return current;
    }
    return current;
}

// Follows the path to its last key and sets `value` there. For "song.title" it reads `song` from
// the object, then calls itself on that with "title".
void setValueForKeyPathOfValue(const Value& target, const Value& value, const KeyPath& path)
{
    if (path.empty()) return;
    // The path is not shortened: each element receives the whole of it, so one call can set the
    // same key on many objects, also when the array is met halfway down.
    if (target.isArray()) {
        for (const Value& element : target.asArray()) setValueForKeyPathOfValue(element, value, path);
        return;
    }
    Object* object = target.asObject();
    if (!object) return;  // immutable values cannot be set through
    if (path.size() == 1) {
        object->setValueForKey(value, path.first());
        return;
    }
    setValueForKeyPathOfValue(object->valueForKey(path.first()), value, path.rest());
}

}  // namespace platform
