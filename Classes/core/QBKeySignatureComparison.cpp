/*
 * Orders key indices for sorting, either by number or by place on the circle of fifths.
 */
#include "Classes/core/QBKeySignatureComparison.h"

#include "Platform/Foundation/Defaults.h"

namespace {
int threeWay(int a, int b) noexcept
{
    return a < b ? -1 : (a > b ? 1 : 0);
}
}  // namespace

// Clearing the mode bit gives both modes of a tonic one place, so they compare equal. Keys 14 and
// 15 give 14 / 2 * 7 = 49, and 49 % 12 = 1.
int QBKeySignatureComparison::circleOfFifthsPlace(int key) noexcept
{
    // C++ division truncates and % keeps the dividend's sign, which puts -1 at -7.
    return ((key - (key & 1)) / 2 * 7) % 12;
}

int QBKeySignatureComparison::keySignatureCompare(int a, int b, KeyOrder order) noexcept
{
    if (order == KeyOrder::numeric) return threeWay(a, b);
    return threeWay(circleOfFifthsPlace(a), circleOfFifthsPlace(b));
}

KeyOrder QBKeySignatureComparison::keyOrderSetting()
{
    return platform::Defaults::standard().boolForKey("DJSortKeysInCircleOfFifth") ? KeyOrder::circleOfFifths
                                                                                  : KeyOrder::numeric;
}

int QBKeySignatureComparison::keySignatureCompare(int a, int b)
{
    // The setting is read anew on each call; passing a fixed order keeps a whole sort consistent.
    return keySignatureCompare(a, b, keyOrderSetting());
}
