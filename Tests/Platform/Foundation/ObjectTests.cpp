/*
 * Covers the base object and the key-value access built on it: reference counting, the class
 * registry, associated values, and reading or writing properties by key and key path. Lifetimes
 * are followed through a counter raised by a destructor. Property tests go through model objects
 * whose class descriptions map string keys to typed getters and setters, with Value boxing what
 * passes between them. The last part describes a class of its own to show a shared instance and a
 * property that belongs to the class.
 */
#include "Platform/Foundation/Object.h"

#include "Platform/Foundation/KeyValueCoding.h"
#include "Platform/Foundation/Log.h"
#include "Support/TestModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace platform;
using qbtest::TestDeck;
using qbtest::TestRoot;
using qbtest::TestSong;

namespace {

// Makes destruction visible from outside. The counter is atomic because the last reference may be
// dropped on another thread.
class Counted : public Object {
public:
    explicit Counted(std::atomic<int>& destroyed) : _destroyed(destroyed) {}
    ~Counted() override { ++_destroyed; }

private:
    // Not owned: the counter must outlive every instance, so the tests declare it before their
    // references.
    std::atomic<int>& _destroyed;
};

}  // namespace

TEST(ObjectTest, StrongReferencesKeepAliveAndWeakOnesZero)
{
    std::atomic<int> destroyed = 0;
    Weak<Counted> weak;
    {
        Ref<Counted> strong = make<Counted>(destroyed);
        weak = strong;
        Ref<Counted> copy = strong;
        // Two strong references, "strong" and "copy"; the weak one adds nothing to the count.
        EXPECT_EQ(strong->retainCount(), 2);
        EXPECT_EQ(weak.lock().get(), strong.get());
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(weak.lock(), nullptr);
}

// One thread drops the last outside strong reference while another keeps trying to lock the weak
// one. Each lock must give either null or an object that stays alive while held. Many rounds are
// run because the overlap depends on timing.
TEST(ObjectTest, WeakLockRacingTheLastReleaseNeverYieldsAFreedObject)
{
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> destroyed = 0;
        Ref<Counted> strong = make<Counted>(destroyed);
        Weak<Counted> weak(strong);
        std::atomic<bool> go = false;
        std::thread reader([&] {
            // Spins so that the reader starts locking as close as possible to the release below.
            while (!go) {}
            for (int i = 0; i < 100; ++i) {
                if (Ref<Counted> locked = weak.lock()) {
                    // The reader holds a strong reference here, so the destructor can't have run
                    // yet.
                    EXPECT_EQ(destroyed.load(), 0);
                }
            }
        });
        go = true;
        strong = nullptr;
        // The reader may hold the last reference for a moment after the release above, so the
        // count is certain only once it has ended.
        reader.join();
        EXPECT_EQ(destroyed, 1);
    }
}

TEST(ObjectTest, ClassRegistryFindsClassesByNameWithTheirChainAndFactory)
{
    const ClassInfo* info = ClassRegistry::shared().lookup("TestDeck");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->superclass(), &Object::staticClassInfo());
    Ref<Object> made = info->create();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isKindOfClass("TestDeck"));
    EXPECT_TRUE(made->isKindOfClass(Object::staticClassInfo()));
    EXPECT_FALSE(made->isKindOfClass("TestSong"));
    EXPECT_TRUE(made->respondsTo("awakeFromNib"));
    EXPECT_FALSE(make<TestSong>()->respondsTo("awakeFromNib"));
    EXPECT_EQ(ClassRegistry::shared().lookup("NoSuchClass"), nullptr);
    // The list limits which class names may be found. A registered class that is missing from it
    // gives null, just as an unknown name does.
    EXPECT_EQ(ClassRegistry::shared().lookup("TestDeck", {"TestSong"}), nullptr);
    EXPECT_EQ(ClassRegistry::shared().lookup("TestDeck", {"TestSong", "TestDeck"}), info);
}

TEST(ObjectTest, DescriptionNamesClassAndAddress)
{
    auto deck = make<TestDeck>();
    char expected[64];
    // The address is printed through void*, as %p requires, so it can be compared with the text
    // the object builds.
    std::snprintf(expected, sizeof expected, "<TestDeck: %p>", static_cast<void*>(deck.get()));
    EXPECT_EQ(deck->description(), expected);
    EXPECT_EQ(format("%@", deck), expected);
}

TEST(ObjectTest, AssociatedValuesAreRetainedAndReplaceable)
{
    std::atomic<int> destroyed = 0;
    auto holder = make<TestDeck>();
    // The Value holds the sole reference to the new object, so the counter shows exactly when the
    // holder lets go of it.
    holder->setAssociatedValue("bindingInfo", Value(make<Counted>(destroyed)));
    EXPECT_EQ(destroyed, 0);
    EXPECT_NE(holder->associatedValue("bindingInfo").as<Counted>(), nullptr);
    holder->setAssociatedValue("bindingInfo", Value(7));
    // Storing 7 under the same key released the earlier object.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(holder->associatedValue("bindingInfo"), Value(7));
    // Storing an empty value makes the key read like one that was never set.
    holder->setAssociatedValue("bindingInfo", Value());
    EXPECT_TRUE(holder->associatedValue("bindingInfo").isNone());
    EXPECT_TRUE(holder->associatedValue("never set").isNone());
}

// Key-value coding

TEST(KeyValueCodingTest, TypedPropertiesBoxAndUnboxWithCoercion)
{
    auto deck = make<TestDeck>();
    // Text is converted by its leading digits, so "12abc" becomes 12 and the rest is ignored.
    deck->setValueForKey(Value("12abc"), TestDeck::kCount);
    EXPECT_EQ(deck->count(), 12);
    // 0.25 is exact in binary, so widening it from float to double loses nothing.
    deck->setValueForKey(Value(0.25f), TestDeck::kLevel);
    EXPECT_DOUBLE_EQ(deck->level(), 0.25);
    deck->setValueForKey(Value("YES"), TestDeck::kEnabled);
    EXPECT_TRUE(deck->isEnabled());
    // Reading boxes by the property's declared type, not by what was last written: count was set
    // from text and still comes back as an int32.
    EXPECT_EQ(deck->valueForKey(TestDeck::kCount).kind(), ValueKind::int32);
    EXPECT_EQ(deck->valueForKey(TestDeck::kLevel).kind(), ValueKind::float64);
    EXPECT_EQ(deck->declaredTypeOfKey(TestDeck::kGain), ValueKind::float32);
    EXPECT_EQ(deck->declaredTypeOfKey(TestDeck::kEnabled), ValueKind::boolean);
    EXPECT_EQ(deck->declaredTypeOfKey("nothing"), ValueKind::none);
}

TEST(KeyValueCodingTest, BooleanGetterAliasFindsTheProperty)
{
    auto deck = make<TestDeck>();
    deck->setEnabled(true);
    EXPECT_EQ(deck->valueForKey("enabled"), Value(true));
    // The getter's name works as a second key for the same property.
    EXPECT_EQ(deck->valueForKey("isEnabled"), Value(true));
}

TEST(KeyValueCodingTest, UndefinedKeysLogAndGiveNone)
{
    auto deck = make<TestDeck>();
    // Must exist before the accesses below, whose warnings it collects.
    LogCapture log;
    EXPECT_TRUE(deck->valueForKey("noSuchKey").isNone());
    deck->setValueForKey(Value(3), "noSuchKey");
    deck->setValueForKey(Value(3), TestDeck::kDoubleCount);  // read-only
    const std::string name = deck->description();
    EXPECT_TRUE(log.contains("Warning: accessing undefined key \"noSuchKey\" in " + name));
    EXPECT_TRUE(log.contains("Warning: setting undefined key \"noSuchKey\" in " + name));
    // Writing to a read-only key gives the same warning as writing to an unknown one, and the
    // value stays as it was.
    EXPECT_TRUE(log.contains("Warning: setting undefined key \"doubleCount\" in " + name));
    EXPECT_EQ(deck->doubleCount(), 0);
}

TEST(KeyValueCodingTest, KeyPathsThroughObjectsDictionariesAndArrays)
{
    auto root = make<TestRoot>();
    auto deck = make<TestDeck>();
    auto song = make<TestSong>();
    song->setName("/tmp/a.mp3");
    deck->setSong(song);
    root->setDeck(deck);
    EXPECT_EQ(root->valueForKeyPath("deck.song.name"), Value("/tmp/a.mp3"));
    // The path continues past the object's property into the string, which answers keys of its
    // own.
    EXPECT_EQ(root->valueForKeyPath("deck.song.name.lastPathComponent"), Value("a.mp3"));
    root->setValueForKeyPath(Value(5), "deck.count");
    EXPECT_EQ(deck->count(), 5);

    const Value dictionary(ValueDictionary{{"inner", Value(ValueDictionary{{"x", Value(3)}})}});
    EXPECT_EQ(valueForKeyPathOfValue(dictionary, "inner.x"), Value(3));
    // A missing dictionary key gives an empty value rather than a failure.
    EXPECT_TRUE(valueForKeyPathOfValue(dictionary, "inner.missing").isNone());

    auto second = make<TestDeck>();  // no song: the element reads as the null object
    root->setDecks({Value(deck), Value(second)});
    // A key applied to an array is applied to each element and gives an array of the same length.
    // The deck without a song puts a null in its place, so positions still match the decks.
    const Value paths = root->valueForKeyPath("decks.song.name");
    ASSERT_EQ(paths.count(), 2u);
    EXPECT_EQ(paths.asArray()[0], Value("/tmp/a.mp3"));
    EXPECT_TRUE(paths.asArray()[1].isNull());
    // Writing through an array sets the key on every element, so the second deck gets 9 as well.
    root->setValueForKeyPath(Value(9), "decks.count");
    EXPECT_EQ(second->count(), 9);
}

namespace {
struct OperatorCase {
    const char* path;
    Value expected;
};
}  // namespace

class CollectionOperatorTest : public ::testing::TestWithParam<OperatorCase> {};

TEST_P(CollectionOperatorTest, AppliesToArrays)
{
    ValueArray decks;
    // The smallest and the largest are both away from the front, so an operator that just returned
    // the first element would fail.
    for (int count : {3, 1, 8}) {
        auto deck = make<TestDeck>();
        deck->setCount(count);
        decks.emplace_back(deck);
    }
    // The root is a dictionary, so each path first picks an array by name and then applies the
    // operator to it. "none" gives the empty-array cases.
    const Value root(ValueDictionary{{"decks", Value(decks)}, {"none", Value(ValueArray{})}});
    EXPECT_EQ(valueForKeyPathOfValue(root, GetParam().path), GetParam().expected) << GetParam().path;
}

// For counts 3, 1 and 8 the sum is 12 and the average 12 / 3 = 4. An empty array counts and sums
// to 0, but has no maximum, so that gives an empty value.
INSTANTIATE_TEST_SUITE_P(Table, CollectionOperatorTest,
                         ::testing::Values(OperatorCase{"decks.@count", Value(3)}, OperatorCase{"decks.@sum.count", Value(12.0)},
                                           OperatorCase{"decks.@avg.count", Value(4.0)}, OperatorCase{"decks.@min.count", Value(1)},
                                           OperatorCase{"decks.@max.count", Value(8)}, OperatorCase{"none.@count", Value(0)},
                                           OperatorCase{"none.@sum.count", Value(0)}, OperatorCase{"none.@max.count", Value()}));

TEST(KeyValueCodingTest, StringAndURLKeys)
{
    EXPECT_EQ(valueForKeyOfValue(Value("/a/b/c.flac"), "pathExtension"), Value("flac"));
    EXPECT_EQ(valueForKeyOfValue(Value("/a/b/c.flac"), "stringByDeletingPathExtension"), Value("/a/b/c"));
    // Leading spaces are skipped and reading stops at the "x", which leaves 42.5.
    EXPECT_EQ(valueForKeyOfValue(Value("  42.5x"), "doubleValue"), Value(42.5));
    // Five bytes but three characters, because each accented letter takes two bytes in UTF-8. The
    // length counts characters.
    EXPECT_EQ(valueForKeyOfValue(Value("\xC3\xA9t\xC3\xA9"), "length"), Value(3));
    const Value url(URL::fileURL("/music/My Song.mp3"));
    // The path comes back with a plain space, not a percent escape.
    EXPECT_EQ(valueForKeyOfValue(url, "path"), Value("/music/My Song.mp3"));
    EXPECT_EQ(valueForKeyOfValue(url, "lastPathComponent"), Value("My Song.mp3"));
    EXPECT_EQ(valueForKeyOfValue(url, "isFileURL"), Value(true));
    EXPECT_EQ(valueForKeyOfValue(Value(7), "stringValue"), Value("7"));
}

namespace {

class SharedThing : public Object {
    QB_OBJECT(SharedThing)
public:
    static Ref<SharedThing> sharedInstance()
    {
        // Built on the first call and kept by this static reference until the program ends, so
        // later calls return the same object.
        static Ref<SharedThing> shared = make<SharedThing>();
        return shared;
    }
    // Belongs to the class, so the value set by a test lasts for the rest of the process.
    static inline int classLevel = 3;
};

const ClassInfo& SharedThing::staticClassInfo()
{
    // The description is built once. It wraps the typed instance as a base reference, and the
    // class property is reached through a getter and setter that box and unbox the static member.
    static const ClassInfo info =
        ClassInfo::describe<SharedThing>("SharedThing", Object::staticClassInfo())
            .sharedInstance([] { return Ref<Object>(SharedThing::sharedInstance()); })
            .classProperty("classLevel", [] { return Value(classLevel); }, [](const Value& v) { classLevel = v.toInt(); });
    return info;
}

}  // namespace

TEST(ObjectTest, ClassesMayOfferASharedInstanceAndClassLevelProperties)
{
    const ClassInfo& info = SharedThing::staticClassInfo();
    EXPECT_TRUE(info.answers("sharedInstance"));
    EXPECT_FALSE(TestDeck::staticClassInfo().answers("sharedInstance"));
    EXPECT_EQ(info.sharedInstance().get(), SharedThing::sharedInstance().get());
    // A class that offers no shared instance gives null here, in line with answers() being false
    // for it.
    EXPECT_EQ(TestDeck::staticClassInfo().sharedInstance(), nullptr);
    const ClassInfo::ClassProperty* level = info.classProperty("classLevel");
    ASSERT_NE(level, nullptr);
    // The setter converts with toInt(), so the text "7" is stored as the number 7.
    level->set(Value("7"));
    EXPECT_EQ(level->get(), Value(7));
    EXPECT_EQ(info.classProperty("missing"), nullptr);
}
