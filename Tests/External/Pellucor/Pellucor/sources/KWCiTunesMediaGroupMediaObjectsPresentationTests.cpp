/*
 * Checks the presentation that turns a group's media objects into the rows of a song list,
 * filtered and sorted. Filtering and clearing a sort take effect at once, while a sort empties the
 * content, runs in the background and publishes its rows through the main loop. Tests therefore
 * set an option, wait until sorting has ended and compare the identifiers of the rows. The sort
 * operation object serves as a trace: a different one means that the rows were set up again.
 * Changes of attributes are gathered for a short time, which one test checks with a clock moved by
 * hand.
 */
#include "Pellucor/sources/KWCiTunesMediaGroupMediaObjectsPresentation.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Pellucor/model/KWCMediaGroupPresentationSortOption.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

using namespace platform;
using Presentation = KWCiTunesMediaGroupMediaObjectsPresentation;

namespace {

class KWCiTunesPresentationTest : public ::testing::Test {
protected:
    // Gives three objects whose columns sort differently, so a sort by the wrong attribute shows:
    // by bpm they run b, a, c, by duration b, c, a, and by key c, a, b.
    void SetUp() override
    {
        const struct {
            const char* id;
            const char* name;
            const char* artist;
            double bpm;
            double duration;
            int key;
        } rows[] = {{"a", "Alpha", "zed", 120, 300, 3}, {"b", "beta", "Ana", 90, 200, 8}, {"c", "Gamma", "émile", 128, 250, 1}};
        for (const auto& row : rows) {
            auto object = qbtest::makeObject(row.id);
            object->setName(row.name);
            object->setAttributes(ValueDictionary{{"artist", Value(row.artist)}, {"bpm", Value(row.bpm)}, {"duration", Value(row.duration)},
                                                  {"key", Value(row.key)}});
            objects.push_back(object);
        }
        // The group is filled before the presentation is set up on it, so its first content
        // already holds all three.
        group->setMediaObjects(objects);
        presentation->initWithMediaGroup(group);
    }
    // The defaults outlive the test, so the setting that the key order test flips is removed
    // again.
    void TearDown() override { Defaults::standard().removeObjectForKey("DJSortKeysInCircleOfFifth"); }

    Ref<KWCMediaGroupPresentationSortOption> option(const std::string& attribute, bool ascending)
    {
        return qbtest::sortOptionFor(*presentation, attribute, ascending);
    }
    // Turns the main loop until the sort has ended, since its result is published there.
    bool settles() { return qbtest::MainLoopWaiter::runUntil([&] { return !presentation->isSorting(); }); }
    // Missing content and empty content both give an empty list here; a test that must tell them
    // apart looks at content() itself.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> ids;
        // The cast to a reference throws when a row is not a media object, which fails the test
        // rather than skipping the row.
        if (presentation->content())
            for (const auto& row : *presentation->content()) ids.push_back(dynamic_cast<KWCMediaObject&>(*row).identifier());
        return ids;
    }

    Ref<KWCMutableMediaGroup> group = qbtest::makeGroup("group");
    KWCMediaObjectArray objects;
    Ref<Presentation> presentation = make<Presentation>();
};

TEST_F(KWCiTunesPresentationTest, OffersItsNineteenSortOptionsAndFilterableAttributes)
{
    const auto options = presentation->availableSortOptions();
    ASSERT_EQ(options.size(), 19U);
    EXPECT_EQ(options.front()->mediaObjectAttributeName(), "sortName");
    // Positions are part of what is checked: other code and the last test here pick options by
    // index.
    EXPECT_EQ(options[6]->mediaObjectAttributeName(), "key");
    EXPECT_EQ(options.back()->mediaObjectAttributeName(), "sampleRate");
    // Each option carries its own starting direction, and this one starts descending.
    EXPECT_FALSE(options[5]->ascending());
    EXPECT_EQ(presentation->availableSortOptions()[0], options[0]);  // made once
    EXPECT_EQ(presentation->filterableMediaObjectAttributes(),
              (std::vector<std::string>{"name", "artist", "album", "genre", "comments", "grouping"}));
    EXPECT_TRUE(presentation->enabledUserInterfaceOptions().empty());
}

TEST_F(KWCiTunesPresentationTest, SortsByEachKindOfComparisonInTheBackground)
{
    const struct {
        const char* attribute;
        bool ascending;
        std::vector<std::string> order;
    } cases[] = {
        {"bpm", false, {"c", "a", "b"}},  {"bpm", true, {"b", "a", "c"}},      {"duration", true, {"b", "c", "a"}},
        {"duration", false, {"a", "c", "b"}}, {"artist", true, {"b", "c", "a"}}, {"sortName", true, {"a", "b", "c"}},
        {"sortName", false, {"c", "b", "a"}}, {"year", true, {"a", "b", "c"}},  // no values: the group's order stays
    };
    // One presentation goes through all the cases, so each also shows that the rows of the
    // previous sort are dropped.
    for (const auto& entry : cases) {
        presentation->setSortOption(option(entry.attribute, entry.ascending));
        // Read before the main loop turns again, so the sorted rows cannot have been published
        // yet.
        EXPECT_FALSE(presentation->content()) << entry.attribute;
        EXPECT_TRUE(presentation->isLoading()) << entry.attribute;
        ASSERT_TRUE(settles());
        EXPECT_EQ(rows(), entry.order) << entry.attribute << (entry.ascending ? " up" : " down");
        EXPECT_FALSE(presentation->isLoading());
    }
}

TEST_F(KWCiTunesPresentationTest, ClearingTheSortShowsTheGroupsOrderAtOnce)
{
    presentation->setSortOption(option("bpm", true));
    // The sort from the line above is still under way and has to be cancelled here; its late
    // result would otherwise replace the group's order.
    presentation->setSortOption(nullptr);
    EXPECT_EQ(rows(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(presentation->isLoading());
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(rows(), (std::vector<std::string>{"a", "b", "c"}));  // the cancelled sort publishes nothing
}

TEST_F(KWCiTunesPresentationTest, TheSameFilterObjectSetsUpOnce)
{
    int setups = 0;
    // Each setup replaces the content, so counting changes of "content" counts setups.
    const Observation counting = presentation->observe(KeyPath("content"), Observe::none, [&](const Change&) { ++setups; });
    const Predicate filter = Predicate::contains(KeyPath("artist"), "e");
    presentation->setFilterPredicate(filter);
    EXPECT_EQ(setups, 1);
    // "zed" and "émile" contain an e and "Ana" does not. The matches keep the group's order.
    EXPECT_EQ(rows(), (std::vector<std::string>{"a", "c"}));
    presentation->setFilterPredicate(filter);
    EXPECT_EQ(setups, 1);
    // Built anew with the same meaning, it still causes a setup: the comparison is by filter
    // object, not by what the filter says.
    presentation->setFilterPredicate(Predicate::contains(KeyPath("artist"), "e"));
    EXPECT_EQ(setups, 2);
    presentation->setFilterPredicate(std::nullopt);
    EXPECT_EQ(rows(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(KWCiTunesPresentationTest, TheKeyOrderSettingResortsOnlyAKeySort)
{
    // A second presentation of the same group, sorted by another attribute, shows that the setting
    // leaves other sorts alone.
    const auto byBpm = make<Presentation>();
    byBpm->initWithMediaGroup(group);
    byBpm->setSortOption(option("bpm", true));
    presentation->setSortOption(option("key", true));
    ASSERT_TRUE(settles());
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !byBpm->isSorting(); }));
    // Both sorts have ended by now, but each presentation still holds its last operation, so a
    // replaced one can be told by identity.
    const Ref<Operation> keySort = presentation->sortOperation(), bpmSort = byBpm->sortOperation();
    // Writes the opposite of the current value, so that it is a real change whatever the setting
    // was. The new sort has to be in place when this call returns, as the next line checks.
    Defaults::standard().setBoolForKey(!Defaults::standard().boolForKey("DJSortKeysInCircleOfFifth"), "DJSortKeysInCircleOfFifth");
    EXPECT_NE(presentation->sortOperation(), keySort);
    EXPECT_EQ(byBpm->sortOperation(), bpmSort);
    ASSERT_TRUE(settles());
}

TEST_F(KWCiTunesPresentationTest, GathersAttributeChangesOfItsObjectsIntoOneSetup)
{
    presentation->setSortOption(option("bpm", true));
    ASSERT_TRUE(settles());
    // From here the main loop's time moves only through the driver, so the gaps below are exact
    // and not subject to a slow machine.
    RunLoopDriver driver(RunLoop::main(), std::make_shared<ManualClock>());
    const auto changed = [](const Ref<KWCMediaObject>& object) {
        NotificationCenter::defaultCenter().post(KWCMediaObjectAttributesDidChangeNotification, object.get());
    };
    const Ref<Operation> before = presentation->sortOperation();
    // Changes come 150 ms apart, less than the 0.2 s delay, so each one starts the delay again and
    // no setup happens in 1.5 s.
    for (int i = 0; i < 10; ++i) {
        changed(objects[static_cast<std::size_t>(i % 3)]);
        driver.runFor(std::chrono::milliseconds(150));
    }
    EXPECT_EQ(presentation->sortOperation(), before);
    // An object of no row must not restart the delay. The last real change is 150 ms old here;
    // with the next 60 ms that makes 210 ms, just past the delay. Had this one counted, only 60 ms
    // would have passed.
    changed(qbtest::makeObject("elsewhere"));
    driver.runFor(std::chrono::milliseconds(60));
    const Ref<Operation> after = presentation->sortOperation();
    EXPECT_NE(after, before);  // 0.2 s after the last of the ten
    // One more second shows that the ten changes led to a single setup, with none left waiting.
    driver.runFor(std::chrono::seconds(1));
    EXPECT_EQ(presentation->sortOperation(), after);
    // The wait goes through the driver because the main loop is still under its control.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil(driver, [&] { return !presentation->isSorting(); }));

    // Neither filter nor sort: the rows show the objects themselves, nothing is set up.
    presentation->setSortOption(nullptr);
    int setups = 0;
    const Observation counting = presentation->observe(KeyPath("content"), Observe::none, [&](const Change&) { ++setups; });
    changed(objects[0]);
    driver.runFor(std::chrono::seconds(1));
    EXPECT_EQ(setups, 0);
}

TEST_F(KWCiTunesPresentationTest, CountsItsSongs)
{
    EXPECT_EQ(presentation->userInterfaceStatusString(), "3 Songs");
    // The group is changed without touching the presentation, whose status text has to follow by
    // itself.
    group->setMediaObjects(KWCMediaObjectArray{objects[0]});
    EXPECT_EQ(presentation->userInterfaceStatusString(), "1 Song");
    group->setMediaObjects(KWCMediaObjectArray{});
    // With no songs the text is empty, not "0 Songs".
    EXPECT_EQ(presentation->userInterfaceStatusString(), "");
}

TEST_F(KWCiTunesPresentationTest, AGroupNamingItAsItsPresentationClassMakesIt)
{
    // The group is given only the class description and makes the presentation from it when first
    // asked.
    group->setPresentationClass(&Presentation::staticClassInfo());
    const auto made = dynamicRefCast<Presentation>(group->presentation());
    ASSERT_NE(made, nullptr);
    // The made presentation is already set up on its group: with no sort chosen, all rows are
    // there without waiting.
    EXPECT_EQ(made->content()->size(), 3U);
    made->setSortOption(made->availableSortOptions()[1]);  // artist, descending
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !made->isSorting(); }));
    ASSERT_EQ(made->content()->size(), 3U);
}

}  // namespace
