/*
 * Checks how an Effect keeps its current value in range, announces changes and locks or resets.
 * Tests build an effect through makeEffect, change it by setter or by key, and read back its
 * values. Where notices matter, a NoticeCounter is attached after construction, so that it counts
 * only what the test itself causes. The constructor and the range setters leave the current value
 * alone; clamping happens when a value is set or reset.
 */
#include "Classes/core/Effect.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The initialiser follows the order default, minimum, maximum, current; the remaining four fields
// are the same for all the effects made here.
platform::Ref<Effect> makeEffect(float defaultValue, float minValue, float maxValue, float current)
{
    return Effect::effectWithName("Test", {defaultValue, minValue, maxValue, current, true, false, 0.0f, 0.0f});
}

/// Counts the notices of one key of an effect.
struct NoticeCounter {
    // The callback captures this, so a counter has to stay at its address for as long as it
    // observes; do not copy or move one.
    NoticeCounter(Effect& effect, const char* key)
        : token(effect.observe(platform::KeyPath(key), platform::Observe::newValue,
                               [this](const platform::Change&) { ++count; }))
    {
    }
    // Declared ahead of token, so it is set to 0 before the observation starts and is still there
    // while token is being destroyed.
    int count = 0;
    platform::Observation token;
};

struct SetCase {
    float defaultValue, minValue, maxValue, start;
    float set;
    float expected;
    // How often isReset should be announced: 1 when the call makes the state flip, otherwise 0.
    int isResetNotices;
};
class EffectSetCurrentValueTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(EffectSetCurrentValueTest, ClampsAndAnnouncesResetStateOnlyWhenItFlips)
{
    const SetCase& c = GetParam();
    auto effect = makeEffect(c.defaultValue, c.minValue, c.maxValue, c.start);
    NoticeCounter current(*effect, "currentValue");
    NoticeCounter reset(*effect, "isReset");
    effect->setCurrentValue(c.set);
    EXPECT_FLOAT_EQ(effect->currentValue(), c.expected);
    EXPECT_EQ(reset.count, c.isResetNotices);
    EXPECT_EQ(current.count, 1);  // every call of the setter is announced
}

// In the third row -3 is clamped to 0; the effect started at its default of 0.5, so isReset turns
// false and is announced once. In the first row the value moves from 0.5 to 1 with a default of 0,
// so it is not reset before or after and no notice is due.
INSTANTIATE_TEST_SUITE_P(Table, EffectSetCurrentValueTest,
                         ::testing::Values(SetCase{0.0f, 0.0f, 1.0f, 0.5f, 1.7f, 1.0f, 0},   // above the range
                                           SetCase{0.0f, 0.0f, 1.0f, 1.0f, 1.7f, 1.0f, 0},   // again: nothing new
                                           SetCase{0.5f, 0.0f, 1.0f, 0.5f, -3.0f, 0.0f, 1},  // below, leaves reset
                                           SetCase{0.5f, 0.0f, 1.0f, 0.4f, 0.5f, 0.5f, 1},   // becomes reset
                                           SetCase{0.5f, 0.0f, 1.0f, 0.5f, 0.6f, 0.6f, 1},   // leaves reset
                                           SetCase{0.5f, 0.0f, 1.0f, 0.6f, 0.7f, 0.7f, 0},   // stays not reset
                                           SetCase{0.5f, 0.0f, 1.0f, 0.6f, 0.6f, 0.6f, 0}));  // same value

TEST(EffectTest, IgnoresNonFiniteValues)
{
    auto effect = makeEffect(0.5f, 0.0f, 1.0f, 0.3f);
    NoticeCounter current(*effect, "currentValue");
    effect->setCurrentValue(std::numeric_limits<float>::quiet_NaN());
    // Infinity is dropped and not clamped: clamping would have moved the value to the maximum of
    // 1. The same holds for a value that arrives by key, as below.
    effect->setCurrentValue(std::numeric_limits<float>::infinity());
    effect->setValueForKey(platform::Value(-std::numeric_limits<double>::infinity()), Effect::kCurrentValue);
    EXPECT_FLOAT_EQ(effect->currentValue(), 0.3f);
    EXPECT_EQ(current.count, 0);
}

TEST(EffectTest, LockTakesTheCurrentValueWhenLockingAndWhenUnlocking)
{
    auto effect = makeEffect(0.5f, 0.0f, 1.0f, 0.3f);
    effect->setIsLocked(true);
    EXPECT_FLOAT_EQ(effect->lockedValue(), 0.3f);
    effect->setCurrentValue(0.8f);
    effect->setIsLocked(true);  // unchanged flag: the locked value stays
    EXPECT_FLOAT_EQ(effect->lockedValue(), 0.3f);
    // Unlocking changes the flag, so the locked value is taken again and becomes the 0.8 set in
    // the meantime.
    effect->setIsLocked(false);
    EXPECT_FLOAT_EQ(effect->lockedValue(), 0.8f);
}

TEST(EffectTest, ResetClampsTheDefaultIntoTheRangeButLocksAtTheDefault)
{
    auto effect = makeEffect(2.0f, 0.0f, 1.0f, 0.5f);
    effect->reset();
    EXPECT_FLOAT_EQ(effect->currentValue(), 1.0f);
    EXPECT_FLOAT_EQ(effect->lockedValue(), 2.0f);
    // Reset means that the current value equals the default. Here 1 is compared with 2, so the
    // effect does not count as reset even straight after reset().
    EXPECT_FALSE(effect->isReset());
}

TEST(EffectTest, MakingKeepsAnUnclampedCurrentValueAndCachesIt)
{
    auto effect = makeEffect(0.5f, 0.0f, 1.0f, 3.0f);
    EXPECT_FLOAT_EQ(effect->currentValue(), 3.0f);
    EXPECT_FLOAT_EQ(effect->cachedValue(), 3.0f);
    effect->setMinValue(0.0f);
    // The value of 3 stays above the new maximum of 0.9 until a value is next set.
    effect->setMaxValue(0.9f);  // changing the range does not re-clamp
    EXPECT_FLOAT_EQ(effect->currentValue(), 3.0f);
}

TEST(EffectTest, KeysAnswerByNameAndUndefinedKeysAreHarmless)
{
    auto effect = makeEffect(0.5f, 0.0f, 1.0f, 0.5f);
    effect->setValueForKey(platform::Value(true), Effect::kIsLocked);
    EXPECT_TRUE(effect->valueForKey(platform::Key("isLocked")).toBool());
    // Current value and default are both 0.5, so the state is true without having been set. It is
    // derived from them, which is why writing the key below has no effect.
    EXPECT_TRUE(effect->valueForKey(Effect::kIsReset).toBool());
    effect->setValueForKey(platform::Value(false), Effect::kIsReset);  // accepted, changes nothing
    EXPECT_TRUE(effect->isReset());
    const platform::LogCapture capture;
    EXPECT_TRUE(effect->valueForKey(platform::Key("bogus")).isNone());
    EXPECT_TRUE(capture.contains("Warning: accessing undefined key \"bogus\" in Effect"));
}

}  // namespace
