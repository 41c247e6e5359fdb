/*
 * Turns the JSON text of an interface file into a tree of InterfaceElement records, giving up at
 * the first fault. read() loads the bytes and passes them to parse(), which checks the outer
 * object and hands its "view" to a Reader. The Reader walks down through element() for views and
 * value() for their properties and bindings, carrying a depth and a place such as
 * view.subviews[0].frame for messages. On a fault the message stays in the Reader while an empty
 * optional passes up through the callers, and parse() then returns that stored error.
 */
#include "Platform/UI/InterfaceFile.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/EdgeInsets.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace platform {

namespace {

using Json = nlohmann::json;

// Interface files are a few kilobytes; anything far larger is not one.
constexpr std::uint64_t kMaxFileBytes = 4 * 1024 * 1024;

// Names are matched exactly, case included. The array size must equal the number of entries:
// unfilled places would hold an empty name with event 0, and an empty key in a file would match
// them.
const std::array<std::pair<std::string_view, std::uint64_t>, 10> kEventNames{{
    {"touchDown", ControlEvent::touchDown},
    {"touchDownRepeat", ControlEvent::touchDownRepeat},
    {"touchDragInside", ControlEvent::touchDragInside},
    {"touchDragOutside", ControlEvent::touchDragOutside},
    {"touchDragEnter", ControlEvent::touchDragEnter},
    {"touchDragExit", ControlEvent::touchDragExit},
    {"touchUpInside", ControlEvent::touchUpInside},
    {"touchUpOutside", ControlEvent::touchUpOutside},
    {"touchCancel", ControlEvent::touchCancel},
    {"valueChanged", ControlEvent::valueChanged},
}};

/// A parse in progress: the place in the file for messages, the element count, the first error.
class Reader {
public:
    // The reading methods share one contract: an empty optional means that reject() has stored an
    // error. parse() relies on it when it dereferences error() without a test, so a new failure
    // path must go through fail() or reject().
    std::optional<InterfaceElement> element(const Json& json, const std::string& place, int depth);
    std::optional<Value> value(const Json& json, const std::string& place, int depth);
    const std::optional<Error>& error() const noexcept { return _error; }

    /// Keeps the first error; false, for the callers that answer whether they went on.
    bool reject(const std::string& place, const std::string& what)
    {
        // Code 1 stands for faulty content, here and in parse(). Code 2 is a format number that
        // does not match, and 3 a file that could not be read.
        if (!_error) _error = Error("InterfaceFile", 1, place + ": " + what);
        return false;
    }
    // T gives the empty optional its type, so a caller can record the fault and leave in one
    // return statement.
    template <class T>
    std::optional<T> fail(const std::string& place, const std::string& what)
    {
        reject(place, what);
        return std::nullopt;
    }

private:
    std::optional<std::vector<double>> numbers(const Json& json, std::size_t count, const std::string& place);
    std::optional<Value> typedValue(const std::string& type, const Json& json, const std::string& place);
    bool readActions(const Json& json, InterfaceElement& element, const std::string& place);

    std::optional<Error> _error;
    // Counts views over the whole tree and is never lowered, so one Reader serves one parse.
    std::size_t _elements = 0;
};

std::optional<std::vector<double>> Reader::numbers(const Json& json, std::size_t count, const std::string& place)
{
    // The count must match exactly, which lets callers index the result without checking its size.
    if (!json.is_array() || json.size() != count)
        return fail<std::vector<double>>(place, "expected an array of " + std::to_string(count) + " numbers");
    std::vector<double> result;
    for (const Json& number : json) {
        // Whole numbers and fractions both pass and become doubles, so [0, 0, 320, 44.5] is a
        // valid frame.
        if (!number.is_number()) return fail<std::vector<double>>(place, "expected numbers only");
        result.push_back(number.get<double>());
    }
    return result;
}

// Shifts the digits in from the left, four bits at a time: "#1A80ff" goes through 0x1, 0x1A and
// 0x1A8 to 0x1A80FF, and becomes 0xFF1A80FF with the opaque alpha.
std::optional<Ref<Color>> colorFromHex(std::string_view text)
{
    // Exactly six digits fill the low 24 bits, leaving the top byte free for the alpha.
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    std::uint32_t rgb = 0;
    for (char digit : text.substr(1)) {
        const int nibble = digit >= '0' && digit <= '9'   ? digit - '0'
                           : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                           : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                                                          : -1;
        if (nibble < 0) return std::nullopt;
        rgb = (rgb << 4) | std::uint32_t(nibble);
    }
    return Color::fromARGB(0xFF000000u | rgb);
}

// Converts the content of an object whose single key starts with "$"; that key is `type`. It takes
// no depth because none of these forms nests further values.
std::optional<Value> Reader::typedValue(const std::string& type, const Json& json, const std::string& place)
{
    if (type == "$rect" || type == "$insets") {
        const auto n = numbers(json, 4, place);
        if (!n) return std::nullopt;
        if (type == "$rect") return Value(Boxed::of(Rect{(*n)[0], (*n)[1], (*n)[2], (*n)[3]}));
        return Value(Boxed::of(EdgeInsets{(*n)[0], (*n)[1], (*n)[2], (*n)[3]}));
    }
    if (type == "$point" || type == "$size") {
        const auto n = numbers(json, 2, place);
        if (!n) return std::nullopt;
        if (type == "$point") return Value(Boxed::of(Point{(*n)[0], (*n)[1]}));
        return Value(Boxed::of(Size{(*n)[0], (*n)[1]}));
    }
    if (type == "$color") {
        // The text form is always opaque; a colour with a fourth component has to use the array
        // form.
        if (json.is_string()) {
            if (auto color = colorFromHex(json.get<std::string>())) return Value(*color);
            return fail<Value>(place, "a colour in text is \"#rrggbb\"");
        }
        const auto n = numbers(json, 4, place);
        if (!n) return std::nullopt;
        return Value(Color::rgb((*n)[0], (*n)[1], (*n)[2], (*n)[3]));
    }
    if (type == "$image") {
        if (!json.is_string()) return fail<Value>(place, "an image is named by a string");
        // The lookup runs during the parse, so the same text can succeed or fail depending on the
        // images in the main bundle. It also binds parsing to the threads that Image::named
        // allows.
        auto image = Image::named(json.get<std::string>());
        if (!image) return fail<Value>(place, "no image named \"" + json.get<std::string>() + "\"");
        return Value(image);
    }
    if (type == "$font") {
        if (!json.is_array() || json.size() != 2 || !json[0].is_string() || !json[1].is_number())
            return fail<Value>(place, "a font is [family, size]");
        const auto family = json[0].get<std::string>();
        const double size = json[1].get<double>();
        // Both ends are excluded: 0 and 1000 are refused, 0.5 and 999 pass.
        if (!(size > 0.0 && size < 1000.0)) return fail<Value>(place, "a font size lies between 0 and 1000");
        // These two words are reserved, so they never reach Font::named as family names.
        if (family == "System") return Value(Font::systemFont(size));
        if (family == "BoldSystem") return Value(Font::boldSystemFont(size));
        return Value(Font::named(family, size));
    }
    return fail<Value>(place, "unknown value type \"" + type + "\"");
}

std::optional<Value> Reader::value(const Json& json, const std::string& place, int depth)
{
    // A value exactly at kMaxDepth is still read. The check bounds the recursion through arrays
    // and objects.
    if (depth > InterfaceFile::kMaxDepth) return fail<Value>(place, "nested too deeply");
    switch (json.type()) {
    case Json::value_t::null: return Value::null();
    case Json::value_t::boolean: return Value(json.get<bool>());
    // The JSON library stores negative whole numbers as signed and the rest as unsigned: -5 lands
    // here, 5 in the next case and 5.0 in the one after.
    case Json::value_t::number_integer: return Value(json.get<std::int64_t>());
    case Json::value_t::number_unsigned: return Value(json.get<std::uint64_t>());
    case Json::value_t::number_float: return Value(json.get<double>());
    case Json::value_t::string: return Value(json.get<std::string>());
    case Json::value_t::array: {
        ValueArray array;
        for (std::size_t i = 0; i < json.size(); ++i) {
            auto item = value(json[i], place + "[" + std::to_string(i) + "]", depth + 1);
            if (!item) return std::nullopt;
            array.push_back(std::move(*item));
        }
        return Value(std::move(array));
    }
    case Json::value_t::object: {
        // The size is tested first because an empty object has no first key. {"$point": [1, 2]}
        // becomes a point, but with a second key beside it the object stays a dictionary whose
        // "$point" entry is a plain array.
        if (json.size() == 1 && json.begin().key().starts_with('$'))
            return typedValue(json.begin().key(), json.begin().value(), place);
        ValueDictionary dictionary;
        for (const auto& [key, item] : json.items()) {
            auto converted = value(item, place + "." + key, depth + 1);
            if (!converted) return std::nullopt;
            dictionary.emplace(key, std::move(*converted));
        }
        return Value(std::move(dictionary));
    }
    default: return fail<Value>(place, "a value of a kind interface files do not hold");
    }
}

// Appends to the element as it goes, so a failure can leave some actions added; element() then
// drops the whole element.
bool Reader::readActions(const Json& json, InterfaceElement& element, const std::string& place)
{
    if (!json.is_object()) return reject(place, "actions map event names to actions");
    for (const auto& [event, action] : json.items()) {
        const auto known = std::find_if(kEventNames.begin(), kEventNames.end(),
                                        [&](const auto& entry) { return entry.first == event; });
        if (known == kEventNames.end()) return reject(place, "unknown control event \"" + event + "\"");
        // The string test must come first, since get would throw on another kind. "a_" alone has
        // two characters, so "a_x" is the shortest name accepted.
        if (!action.is_string() || !action.get<std::string>().starts_with("a_") || action.get<std::string>().size() < 3)
            return reject(place + "." + event, "an action is named \"a_\" and a verb");
        element.actions.emplace_back(known->second, action.get<std::string>());
    }
    return true;
}

std::optional<InterfaceElement> Reader::element(const Json& json, const std::string& place, int depth)
{
    if (depth > InterfaceFile::kMaxDepth) return fail<InterfaceElement>(place, "nested too deeply");
    // The view counts itself before the test, so exactly kMaxElements views pass and the next one
    // fails.
    if (++_elements > InterfaceFile::kMaxElements) return fail<InterfaceElement>(place, "too many views");
    if (!json.is_object()) return fail<InterfaceElement>(place, "a view is an object");
    InterfaceElement element;
    // The JSON library keeps object members sorted by key, so keys arrive in alphabetical order,
    // not file order. The branches must therefore not depend on one another.
    for (const auto& [key, item] : json.items()) {
        const std::string at = place + "." + key;
        if (key == "class") {
            if (!item.is_string() || item.get<std::string>().empty()) return fail<InterfaceElement>(at, "a class name");
            element.className = item.get<std::string>();
        } else if (key == "frame") {
            const auto n = numbers(item, 4, at);
            if (!n) return std::nullopt;
            element.frame = Rect{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
        } else if (key == "autoresizing") {
            if (!item.is_array()) return fail<InterfaceElement>(at, "an array of names");
            for (const Json& name : item) {
                // An entry that is not a string takes the same path as an unknown name, and dump()
                // can print either in the message.
                const auto bit = name.is_string() ? AutoresizingMask::fromName(name.get<std::string>()) : std::nullopt;
                if (!bit) return fail<InterfaceElement>(at, "unknown autoresizing name " + name.dump());
                // The bits are combined, so the order of names does not matter and a repeated name
                // changes nothing.
                element.autoresizingMask |= *bit;
            }
        } else if (key == "tag") {
            // Signed and unsigned whole numbers both count as integers here; 3.0 does not.
            if (!item.is_number_integer()) return fail<InterfaceElement>(at, "a tag is an integer");
            element.tag = item.get<std::int64_t>();
        } else if (key == "outlet") {
            if (!item.is_string() || item.get<std::string>().empty()) return fail<InterfaceElement>(at, "an outlet name");
            element.outlet = item.get<std::string>();
        } else if (key == "properties") {
            if (!item.is_object()) return fail<InterfaceElement>(at, "properties map key paths to values");
            for (const auto& [path, raw] : item.items()) {
                // Values continue the depth of their view, so one limit covers both: a view at
                // depth 2 starts its property values at 3.
                auto converted = value(raw, at + "." + path, depth + 1);
                if (!converted) return std::nullopt;
                // Kept as a list in the sorted order of the key paths, not the order written in
                // the file.
                element.properties.emplace_back(path, std::move(*converted));
            }
        } else if (key == "actions") {
            if (!readActions(item, element, at)) return std::nullopt;
        } else if (key == "bindings") {
            if (!item.is_object()) return fail<InterfaceElement>(at, "bindings map control keys to descriptions");
            auto converted = value(item, at, depth + 1);
            if (!converted) return std::nullopt;
            for (const auto& [control, description] : converted->asDictionary()) {
                if (description.kind() != ValueKind::dictionary)
                    return fail<InterfaceElement>(at + "." + control, "a binding description is an object");
            }
            element.bindings = converted->asDictionary();
        } else if (key == "subviews") {
            if (!item.is_array()) return fail<InterfaceElement>(at, "subviews are an array");
            for (std::size_t i = 0; i < item.size(); ++i) {
                // The local variable hides the method of the same name, hence the explicit this.
                // Subviews keep their array order.
                auto child = this->element(item[i], at + "[" + std::to_string(i) + "]", depth + 1);
                if (!child) return std::nullopt;
                element.subviews.push_back(std::move(*child));
            }
        } else {
            // Refusing unknown keys turns a misspelling such as "subview" into an error instead of
            // a silently missing part.
            return fail<InterfaceElement>(at, "unknown key");
        }
    }
    // Tested after the loop because this catches a missing key; an empty class name has already
    // been refused above.
    if (element.className.empty()) return fail<InterfaceElement>(place, "a view names its class");
    return element;
}

// Lists a view before its subviews, depth first. Tag 0 counts as untagged and is left out, while a
// tag used twice appears twice.
void collectTags(const InterfaceElement& element, std::vector<std::int64_t>& tags)
{
    if (element.tag != 0) tags.push_back(element.tag);
    for (const auto& child : element.subviews) collectTags(child, tags);
}

}  // namespace

Result<InterfaceFile> InterfaceFile::parse(std::string_view text)
{
    // With exceptions turned off, malformed text yields a discarded value, which the next line
    // tests.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) return Error("InterfaceFile", 1, "not JSON");
    if (!json.is_object() || !json.contains("format") || !json.contains("view"))
        return Error("InterfaceFile", 1, "an interface file holds \"format\" and \"view\"");
    // Both required keys are known to be present by now, so a size of 2 rules out any other.
    if (json.size() != 2) return Error("InterfaceFile", 1, "an interface file holds only \"format\" and \"view\"");
    // The kind is tested before the number is read, so "1" in quotes or 1.5 is reported as a wrong
    // format too.
    if (!json["format"].is_number_integer() || json["format"].get<std::int64_t>() != kFormat)
        return Error("InterfaceFile", 2, "format " + json["format"].dump() + " is not " + std::to_string(kFormat));
    Reader reader;
    auto root = reader.element(json["view"], "view", 0);
    if (!root) return *reader.error();
    return InterfaceFile(std::move(*root));
}

Result<InterfaceFile> InterfaceFile::read(const std::string& path)
{
    auto data = FileManager::readFile(path, kMaxFileBytes);
    if (!data) return Error("InterfaceFile", 3, path + ": " + data.error().description());
    // The view borrows the bytes of `data`, which stays alive until the parse has returned.
    auto file = parse(std::string_view(reinterpret_cast<const char*>(data->bytes()), data->length()));
    // Puts the path in front but keeps the domain and code, so callers can still tell a wrong
    // format from faulty content.
    if (!file) return Error(file.error().domain(), file.error().code(), path + ": " + file.error().description());
    return file;
}

std::vector<std::int64_t> InterfaceFile::tags() const
{
    std::vector<std::int64_t> tags;
    collectTags(_root, tags);
    return tags;
}

}  // namespace platform
