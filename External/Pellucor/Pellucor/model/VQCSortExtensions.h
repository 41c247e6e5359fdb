#pragma once
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string_view>

/// The comparators with which sortable lists order tempi and keys. Each answers -1 when the
/// receiver orders before the other number, 0 when they order the same and 1 after; a
/// missing other number counts as -1 (not determined). They are orderings whatever the
/// arguments, so a sort never sees a contradiction. Pure but for the key order setting, read
/// on every comparison without a lock; any thread.

/// The setting that orders keys round the circle of fifths.
inline constexpr std::string_view VQCSortKeysInCircleOfFifthKey = "DJSortKeysInCircleOfFifth";

/// Tempi by value; with `ascending`, a tempo of -1 orders after every known one.
int bpmCompare(const platform::Value& receiver, const platform::Value& other, bool ascending);
/// Key numbers (0–23), by number or round the circle of fifths as the setting says; with
/// `ascending`, a missing key orders after every known one.
int keyCompare(const platform::Value& receiver, const platform::Value& other, bool ascending);
/// `keyCompare` with `ascending` set.
int keyCompare(const platform::Value& receiver, const platform::Value& other);
/// A key number as `keyCompare` reads it: -1 for a missing one.
std::int64_t keyNumberOf(const platform::Value& number) noexcept;
/// `keyCompare` on key numbers read once with `keyNumberOf`: the same answers, for sorts
/// that compare the numbers side by side rather than the values they came from.
int keyCompare(std::int64_t receiver, std::int64_t other, bool ascending) noexcept;
/// 0 for two keys of one key signature (2n and 2n + 1), else the numbers' order.
int keyMatchCompare(const platform::Value& receiver, const platform::Value& other);

/// The position of a key number round the circle of fifths: the signatures in steps of
/// seven semitones from C, each signature's two keys side by side; -1 gives -13.
int circleOfFifthsPosition(std::int32_t key) noexcept;
