#include "Pellucor/model/VQCSortExtensions.h"

#include "Pellucor/model/KWCMediaObject.h"
#include "Platform/Foundation/Defaults.h"

#include <cstdint>
#include <limits>

using platform::Value;

namespace {

template <class T>
int order(T a, T b) noexcept
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

/// A missing number, on either side, is the number -1: so each comparator answers the same
/// for a pair whichever side holds which, and a sort sees an ordering.
bool isMissing(const Value& number) noexcept { return number.isNoneOrNull(); }

/// The number by value, or past every number in place of -1 when missing values go last. A
/// number that is no number (NaN) counts as missing: it would order equal to every other.
double tempoSortValue(double value, bool missingLast) noexcept
{
    if (value != value) value = double(KWCMetadataNotFound);
    const bool minusOne = value > -2.0 && value <= -1.0;  // its integer value is -1
    if (missingLast && minusOne) return std::numeric_limits<double>::infinity();
    return value;
}

double tempoSortValue(const Value& number, bool missingLast) noexcept
{
    return tempoSortValue(isMissing(number) ? double(KWCMetadataNotFound) : number.toDouble(), missingLast);
}

bool sortsKeysInCircleOfFifths() noexcept
{
    // Read at every comparison, so the reading takes no lock.
    static const platform::Defaults::BoolSetting setting =
        platform::Defaults::standard().boolSetting(VQCSortKeysInCircleOfFifthKey);
    return setting.value();
}

/// Inside the library, so a sort's comparisons call no exported function for it.
inline int positionOnCircle(std::int32_t key) noexcept
{
    const std::int32_t low = key & 1;
    const std::int64_t signature = (std::int64_t(key) - low) / 2;  // wide: no overflow for any key
    return static_cast<int>(2 * ((7 * signature) % 12) + low);
}

}  // namespace

int circleOfFifthsPosition(std::int32_t key) noexcept { return positionOnCircle(key); }

int bpmCompare(const Value& receiver, const Value& other, bool ascending)
{
    return order(tempoSortValue(receiver, ascending), tempoSortValue(other, ascending));
}

std::int64_t keyNumberOf(const Value& number) noexcept { return isMissing(number) ? KWCMetadataNotFound : number.toInt64(); }

namespace {

int circleCompare(std::int64_t a, std::int64_t b, bool ascending) noexcept
{
    if (ascending && (a < 0 || b < 0)) return order(a < 0, b < 0);
    return order(positionOnCircle(static_cast<std::int32_t>(a)), positionOnCircle(static_cast<std::int32_t>(b)));
}

}  // namespace

int keyCompare(const Value& receiver, const Value& other, bool ascending)
{
    if (!sortsKeysInCircleOfFifths()) return bpmCompare(receiver, other, ascending);
    return circleCompare(keyNumberOf(receiver), keyNumberOf(other), ascending);
}

int keyCompare(std::int64_t receiver, std::int64_t other, bool ascending) noexcept
{
    if (!sortsKeysInCircleOfFifths())
        return order(tempoSortValue(double(receiver), ascending), tempoSortValue(double(other), ascending));
    return circleCompare(receiver, other, ascending);
}

int keyCompare(const Value& receiver, const Value& other) { return keyCompare(receiver, other, true); }

int keyMatchCompare(const Value& receiver, const Value& other)
{
    if ((keyNumberOf(receiver) & ~std::int64_t(1)) == (keyNumberOf(other) & ~std::int64_t(1))) return 0;
    return bpmCompare(receiver, other, false);
}
