/*
 * Maps C++ property types to and from Value at compile time, through three `if constexpr` chains
 * in which the first matching test wins. One chain names the kind to declare for a type; the
 * second boxes, asking the first which types need a Boxed wrapper; the third unboxes. Narrow tests
 * stand before broad ones, as bool is an integral type too.
 */
#pragma once
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace platform {

namespace detail {
// `Element` exists only in the Ref specialisation, so name it only in a branch guarded by `value`,
// which `if constexpr` discards for other types.
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Element = T; };
}  // namespace detail

/// The kind of value a property of C++ type `T` boxes to; the declared type of a getter.
template <class T>
constexpr ValueKind valueKindOf() noexcept
{
    // Unsigned types of up to 4 bytes declare int64 because int32 cannot hold the upper half of a
    // 32-bit one: 4000000000 is above 2147483647.
    if constexpr (std::is_same_v<T, bool>) return ValueKind::boolean;
    else if constexpr (std::is_enum_v<T>) return ValueKind::int32;
    else if constexpr (std::is_same_v<T, float>) return ValueKind::float32;
    else if constexpr (std::is_same_v<T, double>) return ValueKind::float64;
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) <= 4) return ValueKind::int32;
    else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T> && sizeof(T) <= 4) return ValueKind::int64;
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) return ValueKind::int64;
    else if constexpr (std::is_integral_v<T>) return ValueKind::uint64;
    else if constexpr (std::is_same_v<T, std::string>) return ValueKind::string;
    else if constexpr (std::is_same_v<T, Data>) return ValueKind::data;
    else if constexpr (std::is_same_v<T, Date>) return ValueKind::date;
    else if constexpr (std::is_same_v<T, URL>) return ValueKind::url;
    else if constexpr (std::is_same_v<T, ValueArray>) return ValueKind::array;
    else if constexpr (std::is_same_v<T, ValueDictionary>) return ValueKind::dictionary;
    else if constexpr (std::is_same_v<T, Value>) return ValueKind::none;  // any kind
    else if constexpr (detail::IsRef<T>::value || std::is_pointer_v<T>) return ValueKind::object;
    else return ValueKind::boxed;
}

/// Boxes a property value.
template <class T>
Value toValue(const T& value)
{
    // A scoped enum has no implicit conversion to a number, hence the cast; an enumerator outside
    // int's range would not survive it.
    if constexpr (std::is_enum_v<T>) return Value(static_cast<int>(value));
    else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) < 4)
        return Value(static_cast<int>(value));
    else if constexpr (valueKindOf<T>() == ValueKind::boxed) return Value(Boxed::of(value));
    else return Value(value);
}

/// Unboxes a value for a setter, with the platform's coercions (text to number, number to
/// Boolean); a value of the wrong kind gives the type's empty value.
template <class T>
T fromValue(const Value& value)
{
    // Integers of up to 4 bytes are read through toInt64 and then narrowed, so an unsigned
    // 4000000000 comes back whole, while 300 read as an 8-bit unsigned wraps to 44. Enums are not
    // checked against their enumerators. An object of another class gives null, and a raw pointer
    // result retains nothing, so something else must keep the object alive.
    if constexpr (std::is_same_v<T, Value>) return value;
    else if constexpr (std::is_same_v<T, bool>) return value.toBool();
    else if constexpr (std::is_enum_v<T>) return static_cast<T>(value.toInt());
    else if constexpr (std::is_same_v<T, float>) return value.toFloat();
    else if constexpr (std::is_same_v<T, double>) return value.toDouble();
    else if constexpr (std::is_same_v<T, std::uint64_t>) return value.toUInt64();
    else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4) return static_cast<T>(value.toInt64());
    else if constexpr (std::is_integral_v<T>) return static_cast<T>(value.toInt64());
    else if constexpr (std::is_same_v<T, std::string>) return value.toString();
    else if constexpr (std::is_same_v<T, Data>) return value.asData();
    else if constexpr (std::is_same_v<T, Date>) return value.asDate();
    else if constexpr (std::is_same_v<T, URL>) return value.asURL();
    else if constexpr (std::is_same_v<T, ValueArray>) return value.asArray();
    else if constexpr (std::is_same_v<T, ValueDictionary>) return value.asDictionary();
    else if constexpr (detail::IsRef<T>::value) return T(value.template as<typename detail::IsRef<T>::Element>());
    else if constexpr (std::is_pointer_v<T>) return value.template as<std::remove_pointer_t<T>>();
    else return value.template unbox<T>().value_or(T{});
}

}  // namespace platform
