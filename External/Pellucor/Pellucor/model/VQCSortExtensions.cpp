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

/// The number, or the largest integer in place of a missing one when those go last.
double sortValue(const Value& number, bool missingLast) noexcept
{
    if (missingLast && number.toInt64() == KWCMetadataNotFound) return std::numeric_limits<double>::infinity();
    return number.toDouble();
}

const Value& orMissing(const Value& number)
{
    static const Value missing(KWCMetadataNotFound);
    return number.isNoneOrNull() ? missing : number;
}

bool sortsKeysInCircleOfFifths()
{
    static const platform::Defaults::BoolSetting setting =
        platform::Defaults::standard().boolSetting(VQCSortKeysInCircleOfFifthKey);
    return setting.value();
}

}  // namespace

int circleOfFifthsPosition(std::int32_t key) noexcept
{
    const std::int32_t low = key & 1;
    const std::int32_t signature = (key - low) / 2;
    return 2 * ((7 * signature) % 12) + low;
}

int bpmCompare(const Value& receiver, const Value& other, bool ascending)
{
    return order(sortValue(receiver, ascending), sortValue(orMissing(other), ascending));
}

int keyCompare(const Value& receiver, const Value& other, bool ascending)
{
    const Value& argument = orMissing(other);
    if (!sortsKeysInCircleOfFifths()) return bpmCompare(receiver, argument, ascending);
    if (ascending) {
        const bool receiverMissing = receiver.toInt64() < 0, argumentMissing = argument.toInt64() < 0;
        if (receiverMissing || argumentMissing) return order(receiverMissing, argumentMissing);
    }
    return order(circleOfFifthsPosition(receiver.toInt()), circleOfFifthsPosition(argument.toInt()));
}

int keyCompare(const Value& receiver, const Value& other) { return keyCompare(receiver, other, true); }

int keyMatchCompare(const Value& receiver, const Value& other)
{
    const Value& argument = orMissing(other);
    if ((receiver.toInt64() & ~std::int64_t(1)) == (argument.toInt64() & ~std::int64_t(1))) return 0;
    return order(receiver.toDouble(), argument.toDouble());
}
