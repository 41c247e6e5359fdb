#pragma once
#include "Platform/Foundation/Boxed.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/URL.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace platform {

class Object;
class Value;

using ValueArray = std::vector<Value>;
using ValueDictionary = std::map<std::string, Value, std::less<>>;

/// What a value holds. The numeric kinds are kept apart, as stored files and peers see them.
enum class ValueKind : std::uint8_t {
    none,        ///< no value at all (a missing key, an unset property)
    null,        ///< the null object: a placeholder that is present
    boolean,
    int32,
    int64,
    uint64,
    float32,
    float64,
    string,      ///< UTF-8 text
    data,
    date,
    url,
    array,
    dictionary,
    object,      ///< a counted object
    boxed,       ///< a small struct
};

PLATFORM_API const char* valueKindName(ValueKind kind) noexcept;

/// One value of any kind the key-value machinery, property lists and archives carry.
/// Copies are cheap: text, bytes, arrays and dictionaries are shared, objects are retained.
class PLATFORM_API Value {
public:
    Value() noexcept;
    static Value null();

    Value(bool value) noexcept;
    Value(int value) noexcept;
    Value(unsigned int value) noexcept;                // widened to int64
    Value(long value) noexcept;
    Value(long long value) noexcept;
    Value(unsigned long value) noexcept;
    Value(unsigned long long value) noexcept;
    Value(float value) noexcept;
    Value(double value) noexcept;
    Value(const char* text);
    Value(std::string text);
    Value(std::string_view text);
    Value(Data data);
    Value(Date date) noexcept;
    Value(URL url);
    Value(ValueArray array);
    Value(ValueDictionary dictionary);
    Value(Boxed boxed) noexcept;
    Value(Ref<Object> object) noexcept;
    Value(Object* object) noexcept;
    template <class T, class = std::enable_if_t<std::is_convertible_v<T*, Object*> && !std::is_same_v<T, Object>>>
    Value(const Ref<T>& object) noexcept : Value(static_cast<Object*>(object.get())) {}
    template <class T, class = std::enable_if_t<std::is_convertible_v<T*, Object*>>>
    Value(T* object) noexcept : Value(static_cast<Object*>(object)) {}

    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    ValueKind kind() const noexcept { return static_cast<ValueKind>(_storage.index()); }
    bool isNone() const noexcept { return kind() == ValueKind::none; }
    bool isNull() const noexcept { return kind() == ValueKind::null; }
    /// None or the null object: nothing usable.
    bool isNoneOrNull() const noexcept { return isNone() || isNull(); }
    /// Booleans count as numbers, as the platform's number objects do.
    bool isNumber() const noexcept;
    bool isFloatingPoint() const noexcept { return kind() == ValueKind::float32 || kind() == ValueKind::float64; }
    bool isString() const noexcept { return kind() == ValueKind::string; }
    bool isArray() const noexcept { return kind() == ValueKind::array; }
    bool isDictionary() const noexcept { return kind() == ValueKind::dictionary; }
    bool isObject() const noexcept { return kind() == ValueKind::object; }

    /// Numeric readings with the platform's coercions: numbers convert, text is parsed from
    /// its start ("12abc" gives 12), anything else gives 0 / false.
    bool toBool() const noexcept;
    std::int32_t toInt() const noexcept;
    std::int64_t toInt64() const noexcept;
    std::uint64_t toUInt64() const noexcept;
    float toFloat() const noexcept;
    double toDouble() const noexcept;
    /// Text for strings, the description for numbers, URLs' absolute strings; else empty.
    std::string toString() const;

    /// The text `%@` prints.
    std::string description() const;

    /// Typed views; a view of another kind gives an empty default.
    const std::string& asString() const noexcept;
    const Data& asData() const noexcept;
    Date asDate() const noexcept;
    const URL& asURL() const noexcept;
    const ValueArray& asArray() const noexcept;
    const ValueDictionary& asDictionary() const noexcept;
    Object* asObject() const noexcept;
    Ref<Object> objectRef() const noexcept;
    template <class T>
    T* as() const noexcept { return dynamic_cast<T*>(asObject()); }
    template <class T>
    std::optional<T> unbox() const noexcept
    {
        const Boxed* box = std::get_if<Boxed>(&_storage);
        return box ? box->as<T>() : std::nullopt;
    }

    /// A dictionary's entry, or none.
    Value operator[](std::string_view key) const;
    /// The number of elements of an array or entries of a dictionary; 0 otherwise.
    std::size_t count() const noexcept;

    /// Equality as the platform's objects define it: numbers compare by value across kinds,
    /// arrays and dictionaries element by element, objects by `isEqual`.
    friend PLATFORM_API bool operator==(const Value& a, const Value& b);

    /// Agrees with ==: numbers equal across kinds hash alike.
    std::size_t hash() const;

    /// Orders numbers, texts and dates; -1, 0 or 1. Values that do not compare give 0.
    static int compare(const Value& a, const Value& b);

private:
    struct NullTag {
        friend bool operator==(NullTag, NullTag) noexcept { return true; }
    };
    using Storage = std::variant<std::monostate, NullTag, bool, std::int32_t, std::int64_t, std::uint64_t, float,
                                 double, std::shared_ptr<const std::string>, Data, Date, URL,
                                 std::shared_ptr<const ValueArray>, std::shared_ptr<const ValueDictionary>,
                                 Ref<Object>, Boxed>;
    Storage _storage;
};

}  // namespace platform
