/*
 * Checks how DJModelChangeDispatcher carries a change at a model key path to a key path of a
 * handler. The fixture hangs a deck with a count of 4 under a root model and keeps a second deck
 * as handler. A test builds a dispatcher, calls bind with the handler path first and the model
 * path second, then changes the model's deck and reads the handler.
 */
#include "Classes/core/DJModelChangeDispatcher.h"

#include "Support/TestModel.h"

#include <gtest/gtest.h>

namespace {

using Push = DJModelChangeDispatcher::Push;

struct Fixture : ::testing::Test {
    // Members are initialised before this body runs, so model and deck already exist here although
    // they are declared further down.
    Fixture()
    {
        model->setDeck(deck);
        deck->setCount(4);
    }
    platform::Ref<qbtest::TestRoot> model = platform::make<qbtest::TestRoot>();
    platform::Ref<qbtest::TestDeck> deck = platform::make<qbtest::TestDeck>();
    platform::Ref<qbtest::TestDeck> handler = platform::make<qbtest::TestDeck>();
};

struct PushCase {
    bool byDefault;
    Push push;
    // 4 means that bind itself pushed the model's count; 0 means that the handler kept its
    // starting count.
    int expectedFirst;
};
class DJModelChangeDispatcherPushTest : public Fixture, public ::testing::WithParamInterface<PushCase> {};

TEST_P(DJModelChangeDispatcherPushTest, PushesTheCurrentValueOnlyWhenAsked)
{
    auto dispatcher = platform::make<DJModelChangeDispatcher>(model, *handler, 4, GetParam().byDefault);
    dispatcher->bind("count", "deck.count", std::nullopt, GetParam().push);
    EXPECT_EQ(handler->count(), GetParam().expectedFirst);
    // A later change arrives whatever the push setting, which governs only the value sent while
    // binding.
    deck->setCount(9);
    EXPECT_EQ(handler->count(), 9);
}

// An explicit push wins over the constructor's flag: {false, yes} gives 4 and {true, no} gives 0.
// Only Push::byDefault defers to the flag.
INSTANTIATE_TEST_SUITE_P(Table, DJModelChangeDispatcherPushTest,
                         ::testing::Values(PushCase{true, Push::byDefault, 4}, PushCase{false, Push::byDefault, 0},
                                           PushCase{false, Push::yes, 4}, PushCase{true, Push::no, 0}));

TEST_F(Fixture, PrefixGoesInFrontOfBothPaths)
{
    auto handlerRoot = platform::make<qbtest::TestRoot>();
    handlerRoot->setDeck(handler);
    auto dispatcher = platform::make<DJModelChangeDispatcher>(model, *handlerRoot, 4, true);
    // The prefix turns both "count" paths into "deck.count", so the handler has to be a root with
    // a deck of its own here.
    dispatcher->bind("count", "count", std::string("deck."));
    EXPECT_EQ(handler->count(), 4);
    EXPECT_EQ(dispatcher->keyPathMappingDictionary().at("deck.count").toString(), "deck.count");
}

TEST_F(Fixture, TwoHandlerPathsBothReceiveAndStoppingRemovesBoth)
{
    auto dispatcher = platform::make<DJModelChangeDispatcher>(model, *handler, 4, false);
    dispatcher->bind("count", "deck.count");
    dispatcher->bind("level", "deck.count");
    // The dictionary is keyed by model path, so two bindings of one model path share an entry that
    // lists both handler paths.
    EXPECT_EQ(dispatcher->keyPathMappingDictionary().at("deck.count").count(), 2u);
    deck->setCount(5);
    EXPECT_EQ(handler->count(), 5);
    EXPECT_DOUBLE_EQ(handler->level(), 5.0);
    dispatcher->stopObserving();
    EXPECT_TRUE(dispatcher->keyPathMappingDictionary().empty());
    deck->setCount(6);
    EXPECT_EQ(handler->count(), 5);
}

TEST_F(Fixture, ReleasingTheDispatcherEndsItsObservations)
{
    {
        auto dispatcher = platform::make<DJModelChangeDispatcher>(model, *handler, 4, false);
        dispatcher->bind("count", "deck.count");
    }
    // The inner scope held the last reference to the dispatcher. The handler outlives it, so a
    // surviving observation would show up as a count of 12.
    deck->setCount(12);
    EXPECT_EQ(handler->count(), 0);
}

struct NullCase {
    bool suppress;
    bool useNullObject;
    bool expectCleared;
};
class DJModelChangeDispatcherNullTest : public Fixture, public ::testing::WithParamInterface<NullCase> {};

TEST_P(DJModelChangeDispatcherNullTest, NoneIsDroppedOrWrittenAsNone)
{
    auto song = platform::make<qbtest::TestSong>();
    deck->setSong(song);
    auto dispatcher = platform::make<DJModelChangeDispatcher>(model, *handler, 4, true, GetParam().suppress);
    dispatcher->bind("song", "deck.song");
    // Binding pushes the song first. Without that the handler would start out null and a dropped
    // none would look the same as a written one.
    ASSERT_EQ(handler->song(), song);
    // None can reach the dispatcher as an explicit null value set by key or as a null reference
    // from the setter; suppression has to treat both alike.
    if (GetParam().useNullObject) deck->setValueForKey(platform::Value::null(), qbtest::TestDeck::kSong);
    else deck->setSong(nullptr);
    EXPECT_EQ(handler->song() == nullptr, GetParam().expectCleared);
}

INSTANTIATE_TEST_SUITE_P(Table, DJModelChangeDispatcherNullTest,
                         ::testing::Values(NullCase{true, false, false}, NullCase{true, true, false},
                                           NullCase{false, false, true}, NullCase{false, true, true}));

TEST_F(Fixture, AGoneHandlerIsNotWritten)
{
    auto other = platform::make<qbtest::TestDeck>();
    auto dispatcher = platform::make<DJModelChangeDispatcher>(model, *other, 4, false);
    dispatcher->bind("count", "deck.count");
    // Drops the only reference to the handler. The dispatcher does not keep its handler alive, so
    // handler() answers null from here on.
    other = nullptr;
    deck->setCount(3);  // must not touch freed memory
    EXPECT_EQ(dispatcher->handler(), nullptr);
}

}  // namespace
