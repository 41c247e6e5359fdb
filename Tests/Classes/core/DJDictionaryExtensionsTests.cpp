/*
 * Checks helpers that store and read typed values in a value dictionary, link key paths and build
 * effect descriptions. They work on an ordinary dictionary, so the tests look directly at its
 * entries.
 */
#include "Classes/core/DJDictionaryExtensions.h"

#include <gtest/gtest.h>

namespace {

// A missing key reads as zero or false, so these accessors alone cannot tell it from a stored
// zero.
TEST(DJDictionaryExtensionsTest, TypedAccessorsGiveZeroForMissingKeys)
{
    platform::ValueDictionary dictionary;
    EXPECT_EQ(DJDictionaryExtensions::intForKey(dictionary, "count"), 0);
    EXPECT_EQ(DJDictionaryExtensions::floatForKey(dictionary, "level"), 0.0f);
    EXPECT_FALSE(DJDictionaryExtensions::boolForKey(dictionary, "on"));
}

TEST(DJDictionaryExtensionsTest, TypedAccessorsReadWhatWasStored)
{
    platform::ValueDictionary dictionary;
    DJDictionaryExtensions::setIntForKey(dictionary, -7, "count");
    DJDictionaryExtensions::setFloatForKey(dictionary, 0.25f, "level");
    DJDictionaryExtensions::setBoolForKey(dictionary, true, "on");
    DJDictionaryExtensions::setBoolForKey(dictionary, false, "on");
    EXPECT_EQ(DJDictionaryExtensions::intForKey(dictionary, "count"), -7);
    EXPECT_EQ(DJDictionaryExtensions::floatForKey(dictionary, "level"), 0.25f);
    EXPECT_FALSE(DJDictionaryExtensions::boolForKey(dictionary, "on"));
    // The kinds are checked as well as the values, since a number stored under another type could
    // still read back equal.
    EXPECT_EQ(dictionary["count"].kind(), platform::ValueKind::int32);
    EXPECT_EQ(dictionary["level"].kind(), platform::ValueKind::float32);
    EXPECT_EQ(dictionary["on"].kind(), platform::ValueKind::boolean);
}

TEST(DJDictionaryExtensionsTest, MapsTheObserverKeyPathUnderTheModelKeyPath)
{
    platform::ValueDictionary dictionary;
    DJDictionaryExtensions::mapObserverKeyPathToModelKeyPath(dictionary, "volume", "turntable1.effects.gain");
    // The observer path is passed first but becomes the value; the model path is the key, so
    // lookups go from model to observer.
    EXPECT_EQ(dictionary["turntable1.effects.gain"], platform::Value("volume"));
}

TEST(DJDictionaryExtensionsTest, DescribesAnEffect)
{
    const auto effect = DJDictionaryExtensions::effectWithName("gain", 0.0f, -1.0f, 1.0f, 0.5f, true);
    EXPECT_EQ(effect.size(), 6u);
    EXPECT_EQ(effect.at("name"), platform::Value("gain"));
    EXPECT_EQ(effect.at("currentValue").toFloat(), 0.5f);
    EXPECT_EQ(effect.at("minValue").toFloat(), -1.0f);
    EXPECT_TRUE(effect.at("isEnabled").toBool());

    const auto locked = DJDictionaryExtensions::effectWithName("pan", 0.5f, 0.0f, 1.0f, 0.5f, false, true, 0.75f);
    // Passing the lock flag and its value adds isLocked and lockedValue to the six entries of the
    // short form. Locked and enabled are separate flags.
    EXPECT_EQ(locked.size(), 8u);
    EXPECT_TRUE(locked.at("isLocked").toBool());
    EXPECT_EQ(locked.at("lockedValue").toFloat(), 0.75f);
    EXPECT_FALSE(locked.at("isEnabled").toBool());
}

}  // namespace
