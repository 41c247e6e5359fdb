/*
 * Holds one value of many possible kinds and converts, prints, compares and hashes it.
 * Constructors choose the stored kind; the typed getters hand back an empty default when the kind
 * differs, so conversions and lookups need no checks of their own. Numbers are reduced to a common
 * numeric form before they are compared, which makes equality work across number kinds, and
 * hashing follows the same rule. Printing, hashing and dictionary lookup build on the getters and
 * recurse into nested containers.
 */
#include "Platform/Foundation/Value.h"

#include "Platform/Foundation/Object.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace platform {
namespace {

// One lasting empty string, so that asString can return a reference even when the value holds no
// text.
const std::string& emptyString()
{
    static const std::string empty;
    return empty;
}

// The result is a view into the caller's text, which has to outlive it.
std::string_view skipSpace(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    return text;
}

// Reads a number from the start of a text, ignoring what follows, as text-to-number coercion does.
double parseDouble(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// Reads optional space, a sign and decimal digits, stopping at the first other character: "
// -12abc" gives -12, and a text without leading digits gives 0. Numbers out of range stop at the
// nearest limit.
std::int64_t parseInteger(const std::string& text)
{
    std::string_view rest = skipSpace(text);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    std::int64_t result = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') break;
        const int digit = c - '0';
        // Tests before multiplying, as signed overflow is undefined. With 922337203685477580 read
        // so far, a 7 still fits and gives the maximum, while an 8 returns a limit; for a negative
        // number that limit is exactly -9223372036854775808.
        if (result > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
        result = result * 10 + digit;
    }
    return negative ? -result : result;
}

// Decides by the first character left after space, one sign and leading zeros: "-007" is true
// through its 7, "yes" through its y, while "000" and "no" are false. "0.5" is false too, because
// the point is what remains.
bool parseBool(const std::string& text)
{
    std::string_view rest = skipSpace(text);
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) rest.remove_prefix(1);
    while (!rest.empty() && rest.front() == '0') rest.remove_prefix(1);
    if (rest.empty()) return false;
    const char c = rest.front();
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// Gives the shortest digits that read back as the same number of that type. The template keeps a
// float a float: 0.1f prints as "0.1", where widening it to double first would show the extra
// digits of its rounding.
template <class Number>
std::string shortestText(Number value)
{
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Indents the first line and every line after a break. Each enclosing container applies it again,
// so nested text moves four spaces further in per level.
std::string indent(const std::string& text)
{
    std::string result = "    ";
    for (char c : text) {
        result += c;
        if (c == '\n') result += "    ";
    }
    return result;
}

// The numeric payload of a value, split by kind so that comparisons lose nothing.
struct Numeric {
    // The kind tells which one of the three fields below is set; the others keep their zero.
    enum class Kind { none, signedInt, unsignedInt, floating } kind = Kind::none;
    std::int64_t s = 0;
    std::uint64_t u = 0;
    double d = 0.0;
};

}  // namespace

const char* valueKindName(ValueKind kind) noexcept
{
    // Indexed by the enumerator's number, so the names have to stay in the order of ValueKind, and
    // a new kind needs its name in the same place.
    static const char* const names[] = {"none", "null", "boolean", "int32", "int64", "uint64", "float32", "float64",
                                        "string", "data", "date", "url", "array", "dictionary", "object", "boxed"};
    return names[static_cast<int>(kind)];
}

Value::Value() noexcept = default;
// Null is a stored kind of its own, unequal to the default value, which holds nothing.
Value Value::null() { Value value; value._storage = NullTag{}; return value; }
Value::Value(bool value) noexcept : _storage(value) {}
Value::Value(int value) noexcept : _storage(std::int32_t(value)) {}
// A 32-bit unsigned number fits a signed 64-bit one, so only the wider unsigned types below need
// the uint64 kind.
Value::Value(unsigned int value) noexcept : _storage(std::int64_t(value)) {}
Value::Value(long value) noexcept : _storage(std::int64_t(value)) {}
Value::Value(long long value) noexcept : _storage(std::int64_t(value)) {}
Value::Value(unsigned long value) noexcept : _storage(std::uint64_t(value)) {}
Value::Value(unsigned long long value) noexcept : _storage(std::uint64_t(value)) {}
Value::Value(float value) noexcept : _storage(value) {}
Value::Value(double value) noexcept : _storage(value) {}
// A null pointer becomes an empty string, as constructing a std::string from null is undefined.
Value::Value(const char* text) : Value(std::string(text ? text : "")) {}
// The text is shared and constant, so copying the value copies a pointer and no copy can change
// another's text. Arrays and dictionaries are held the same way.
Value::Value(std::string text) : _storage(std::make_shared<const std::string>(std::move(text))) {}
Value::Value(std::string_view text) : Value(std::string(text)) {}
Value::Value(Data data) : _storage(std::move(data)) {}
Value::Value(Date date) noexcept : _storage(date) {}
Value::Value(URL url) : _storage(std::move(url)) {}
Value::Value(ValueArray array) : _storage(std::make_shared<const ValueArray>(std::move(array))) {}
Value::Value(ValueDictionary dictionary) : _storage(std::make_shared<const ValueDictionary>(std::move(dictionary))) {}
Value::Value(Boxed boxed) noexcept : _storage(boxed) {}
Value::Value(Ref<Object> object) noexcept
{
    // A null reference leaves the default storage in place instead of making an object value,
    // because description, hash and equality dereference the object without a check.
    if (object) _storage = std::move(object);
}
Value::Value(Object* object) noexcept : Value(Ref<Object>(object)) {}

Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

// Booleans count as numbers, so true equals 1 and hashes like it.
bool Value::isNumber() const noexcept
{
    switch (kind()) {
    case ValueKind::boolean:
    case ValueKind::int32:
    case ValueKind::int64:
    case ValueKind::uint64:
    case ValueKind::float32:
    case ValueKind::float64:
        return true;
    default:
        return false;
    }
}

// Maps each number kind to the field that holds it exactly: int64 covers booleans and int32, and
// double covers float. Other kinds give none.
static Numeric numericOf(const Value& value) noexcept
{
    Numeric n;
    switch (value.kind()) {
    case ValueKind::boolean:
    case ValueKind::int32:
    case ValueKind::int64:
        n.kind = Numeric::Kind::signedInt;
        n.s = value.toInt64();
        break;
    case ValueKind::uint64:
        n.kind = Numeric::Kind::unsignedInt;
        n.u = value.toUInt64();
        break;
    case ValueKind::float32:
    case ValueKind::float64:
        n.kind = Numeric::Kind::floating;
        n.d = value.toDouble();
        break;
    default:
        break;
    }
    return n;
}

// Fractions are tested as doubles, since 0.5 would be cut to 0 as an integer. Text has its own
// rule because "yes" has no digits. Kinds without a number are false, through the 0 that toInt64
// gives them.
bool Value::toBool() const noexcept
{
    switch (kind()) {
    case ValueKind::boolean: return std::get<bool>(_storage);
    case ValueKind::string: return parseBool(asString());
    case ValueKind::float32:
    case ValueKind::float64: return toDouble() != 0.0;
    case ValueKind::uint64: return toUInt64() != 0;
    default: return toInt64() != 0;
    }
}

std::int32_t Value::toInt() const noexcept
{
    // Floating values are clamped before the cast, which is undefined out of range: 3e9 gives
    // 2147483647. Integers and text go through 64 bits and keep the low 32, so 4294967297 becomes
    // 1.
    if (isFloatingPoint()) {
        const double d = toDouble();
        // Only NaN differs from itself.
        if (!(d == d)) return 0;
        if (d >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
        if (d <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(d);
    }
    return static_cast<std::int32_t>(toInt64());
}

std::int64_t Value::toInt64() const noexcept
{
    switch (kind()) {
    case ValueKind::boolean: return std::get<bool>(_storage) ? 1 : 0;
    case ValueKind::int32: return std::get<std::int32_t>(_storage);
    case ValueKind::int64: return std::get<std::int64_t>(_storage);
    case ValueKind::uint64: return static_cast<std::int64_t>(std::get<std::uint64_t>(_storage));
    case ValueKind::float32:
    case ValueKind::float64: {
        const double d = toDouble();
        if (!(d == d)) return 0;
        // The constant is 2 to the power 63, the first double too large for the type; the signed
        // maximum itself has no exact double. Smaller doubles can be cast directly.
        if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
        if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(d);
    }
    case ValueKind::string: return parseInteger(asString());
    default: return 0;
    }
}

std::uint64_t Value::toUInt64() const noexcept
{
    if (kind() == ValueKind::uint64) return std::get<std::uint64_t>(_storage);
    // Parsed as unsigned rather than through toInt64, which would stop numbers above the signed
    // maximum at that limit.
    if (kind() == ValueKind::string) {
        const std::string& text = asString();
        return std::strtoull(text.c_str(), nullptr, 10);
    }
    return static_cast<std::uint64_t>(toInt64());
}

float Value::toFloat() const noexcept { return static_cast<float>(toDouble()); }

double Value::toDouble() const noexcept
{
    switch (kind()) {
    case ValueKind::float32: return std::get<float>(_storage);
    case ValueKind::float64: return std::get<double>(_storage);
    case ValueKind::uint64: return static_cast<double>(std::get<std::uint64_t>(_storage));
    case ValueKind::string: return parseDouble(asString());
    // This function and toInt64 call each other, but for different kinds: floating values are
    // finished here and integers there, so the calls end.
    default: return static_cast<double>(toInt64());
    }
}

// Containers, data and the empty kinds have no plain text form and give an empty string, where
// description would show their contents or a placeholder.
std::string Value::toString() const
{
    switch (kind()) {
    case ValueKind::string: return asString();
    case ValueKind::url: return asURL().absoluteString();
    case ValueKind::none:
    case ValueKind::null:
    case ValueKind::data:
    case ValueKind::array:
    case ValueKind::dictionary:
    case ValueKind::boxed:
        return {};
    default: return description();
    }
}

std::string Value::description() const
{
    switch (kind()) {
    case ValueKind::none: return "(null)";
    case ValueKind::null: return "<null>";
    case ValueKind::boolean: return std::get<bool>(_storage) ? "1" : "0";
    case ValueKind::int32:
    case ValueKind::int64: return std::to_string(toInt64());
    case ValueKind::uint64: return std::to_string(toUInt64());
    case ValueKind::float32: return shortestText(std::get<float>(_storage));
    case ValueKind::float64: return shortestText(std::get<double>(_storage));
    case ValueKind::string: return asString();
    case ValueKind::data: {
        static const char hex[] = "0123456789abcdef";
        std::string text = "<";
        const Data& data = asData();
        for (std::size_t i = 0; i < data.length(); ++i) {
            // A space comes before every fifth byte's digits, so the bytes de ad be ef 01 print as
            // "<deadbeef 01>".
            if (i > 0 && i % 4 == 0) text += ' ';
            text += hex[data.bytes()[i] >> 4];
            text += hex[data.bytes()[i] & 15];
        }
        return text + ">";
    }
    case ValueKind::date: return shortestText(asDate().timeIntervalSince1970());
    case ValueKind::url: return asURL().absoluteString();
    // Elements are described recursively, indented and parted by commas: 1 and 2 print on a line
    // each as "1," and "2". Dictionary entries below end in a semicolon instead, the last one
    // included.
    case ValueKind::array: {
        const ValueArray& array = asArray();
        if (array.empty()) return "(\n)";
        std::string text = "(\n";
        for (std::size_t i = 0; i < array.size(); ++i)
            text += indent(array[i].description()) + (i + 1 < array.size() ? ",\n" : "\n");
        return text + ")";
    }
    case ValueKind::dictionary: {
        std::string text = "{\n";
        for (const auto& [key, value] : asDictionary()) text += indent(key + " = " + value.description()) + ";\n";
        return text + "}";
    }
    case ValueKind::object: return asObject()->description();
    case ValueKind::boxed: return "<boxed value>";
    }
    return {};
}

// Another kind gives the shared empty string, so callers must test the kind where an empty text
// and no text differ. The reference to a stored text lasts only while some value still holds it.
const std::string& Value::asString() const noexcept
{
    const auto* text = std::get_if<std::shared_ptr<const std::string>>(&_storage);
    return text ? **text : emptyString();
}

const Data& Value::asData() const noexcept
{
    static const Data empty;
    const Data* data = std::get_if<Data>(&_storage);
    return data ? *data : empty;
}

Date Value::asDate() const noexcept
{
    const Date* date = std::get_if<Date>(&_storage);
    return date ? *date : Date();
}

const URL& Value::asURL() const noexcept
{
    static const URL empty;
    const URL* url = std::get_if<URL>(&_storage);
    return url ? *url : empty;
}

const ValueArray& Value::asArray() const noexcept
{
    static const ValueArray empty;
    const auto* array = std::get_if<std::shared_ptr<const ValueArray>>(&_storage);
    return array ? **array : empty;
}

const ValueDictionary& Value::asDictionary() const noexcept
{
    static const ValueDictionary empty;
    const auto* dictionary = std::get_if<std::shared_ptr<const ValueDictionary>>(&_storage);
    return dictionary ? **dictionary : empty;
}

Object* Value::asObject() const noexcept
{
    const Ref<Object>* object = std::get_if<Ref<Object>>(&_storage);
    return object ? object->get() : nullptr;
}

Ref<Object> Value::objectRef() const noexcept { return Ref<Object>(asObject()); }

// A missing key and a value that is not a dictionary both give the default value, so chained
// lookups such as v["a"]["b"] need no test in between.
Value Value::operator[](std::string_view key) const
{
    const ValueDictionary& dictionary = asDictionary();
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? Value() : found->second;
}

std::size_t Value::count() const noexcept
{
    if (isArray()) return asArray().size();
    if (isDictionary()) return asDictionary().size();
    return 0;
}

// Returns -1, 0 or 1. If either side is floating, both are compared as doubles, so
// 9007199254740993 equals the double 9007199254740992. NaN is neither less nor greater and gives
// 0, which callers must handle if that matters.
static int compareNumbers(const Numeric& a, const Numeric& b) noexcept
{
    using K = Numeric::Kind;
    if (a.kind == K::floating || b.kind == K::floating) {
        const double x = a.kind == K::floating ? a.d : a.kind == K::unsignedInt ? double(a.u) : double(a.s);
        const double y = b.kind == K::floating ? b.d : b.kind == K::unsignedInt ? double(b.u) : double(b.s);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.kind == K::unsignedInt && b.kind == K::unsignedInt) return a.u < b.u ? -1 : a.u > b.u ? 1 : 0;
    // A negative number is below any unsigned one and has to be caught before the cast, which
    // would turn -1 into the largest uint64.
    if (a.kind == K::unsignedInt) return b.s < 0 ? 1 : a.u < std::uint64_t(b.s) ? -1 : a.u > std::uint64_t(b.s) ? 1 : 0;
    // Swapping the sides reaches the line above, so this recursion goes one level deep.
    if (b.kind == K::unsignedInt) return -compareNumbers(b, a);
    return a.s < b.s ? -1 : a.s > b.s ? 1 : 0;
}

bool operator==(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber()) {
        const Numeric x = numericOf(a), y = numericOf(b);
        // NaN is unequal to everything, itself included, and is caught here because compareNumbers
        // would report 0.
        if ((x.kind == Numeric::Kind::floating && std::isnan(x.d)) || (y.kind == Numeric::Kind::floating && std::isnan(y.d)))
            return false;
        return compareNumbers(x, y) == 0;
    }
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case ValueKind::none:
    case ValueKind::null: return true;
    case ValueKind::string: return a.asString() == b.asString();
    case ValueKind::data: return a.asData() == b.asData();
    case ValueKind::date: return a.asDate() == b.asDate();
    case ValueKind::url: return a.asURL() == b.asURL();
    case ValueKind::array: return a.asArray() == b.asArray();
    case ValueKind::dictionary: return a.asDictionary() == b.asDictionary();
    // The same object is equal without asking it; otherwise the left object decides.
    case ValueKind::object: return a.asObject() == b.asObject() || a.asObject()->isEqual(*b.asObject());
    case ValueKind::boxed: return std::get<Boxed>(a._storage) == std::get<Boxed>(b._storage);
    default: return false;
    }
}

// The result depends on the order in which values are folded in, so arrays with the same elements
// in another order normally hash differently.
static std::size_t combine(std::size_t seed, std::size_t value) noexcept
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Values that compare equal must get the same hash, so a change to operator== has to be matched
// here.
std::size_t Value::hash() const
{
    // Numbers equal across kinds are equal as doubles too, so they hash by their double.
    if (isNumber()) return std::hash<double>{}(toDouble());
    switch (kind()) {
    case ValueKind::string: return std::hash<std::string>{}(asString());
    case ValueKind::data: return asData().hash();
    case ValueKind::date: return std::hash<double>{}(asDate().timeIntervalSinceReferenceDate());
    case ValueKind::url: return std::hash<std::string>{}(asURL().absoluteString());
    case ValueKind::array: {
        std::size_t seed = asArray().size();
        for (const Value& element : asArray()) seed = combine(seed, element.hash());
        return seed;
    }
    case ValueKind::dictionary: {
        std::size_t seed = asDictionary().size();
        // Entries are folded in iteration order, so equal dictionaries have to iterate alike to
        // hash alike.
        for (const auto& [key, value] : asDictionary()) seed = combine(combine(seed, std::hash<std::string>{}(key)), value.hash());
        return seed;
    }
    case ValueKind::object: return asObject()->hash();
    // Only the type is hashed, so boxed values of one type all collide and equality tells them
    // apart.
    case ValueKind::boxed: return std::hash<const void*>{}(std::get<Boxed>(_storage).type());
    default: return static_cast<std::size_t>(kind());
    }
}

namespace {

template <class T>
int threeWay(T a, T b) noexcept
{
    // Uses only the less-than operator, so a NaN on either side gives 0.
    return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

// Orders numbers with numbers, text with text and dates with dates. A 0 also means that the pair
// has no order, as with a string and a number, so it must not be read as equality.
int Value::compare(const Value& a, const Value& b)
{
    // Sorts compare two numbers of one kind again and again: those go straight to their order.
    if (a.kind() == b.kind()) {
        switch (a.kind()) {
        case ValueKind::int32: return threeWay(std::get<std::int32_t>(a._storage), std::get<std::int32_t>(b._storage));
        case ValueKind::int64: return threeWay(std::get<std::int64_t>(a._storage), std::get<std::int64_t>(b._storage));
        case ValueKind::float64: return threeWay(std::get<double>(a._storage), std::get<double>(b._storage));
        default: break;
        }
    }
    if (a.isNumber() && b.isNumber()) return compareNumbers(numericOf(a), numericOf(b));
    if (a.isString() && b.isString()) {
        // Compares character codes without a locale, so "B" sorts before "a". The library promises
        // only the sign of its result, hence the reduction to -1, 0 or 1.
        const int c = a.asString().compare(b.asString());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.kind() == ValueKind::date && b.kind() == ValueKind::date)
        return a.asDate() < b.asDate() ? -1 : b.asDate() < a.asDate() ? 1 : 0;
    return 0;
}

}  // namespace platform
