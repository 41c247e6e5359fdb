/*
 * Checks how a presentation mirrors the media group it is taken from. The tests change a group and
 * read the presentation straight afterwards, without running an event loop, so the group's list,
 * loading state and error must reach it by observation before the changing call returns. A
 * presentation may also be attached late, and then has to pick up the state the group already has.
 * The rest covers the small value objects a presentation hands out, above all sort options, whose
 * equality and hash must agree for hashed sets to work.
 */
#include "Pellucor/model/KWCMediaGroupPresentation.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Pellucor/model/KWCMediaGroupChildMediaGroupsPresentation.h"
#include "Pellucor/model/KWCMediaGroupMediaObjectsPresentation.h"
#include "Pellucor/model/KWCMediaGroupPresentationPlaceholder.h"
#include "Pellucor/model/KWCMediaGroupPresentationSortOption.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/ObservationInfo.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace platform;
using qbtest::makeGroup;
using qbtest::makeObject;

namespace {

// The group does not own what it returns, as the test of a let-go presentation shows, so callers
// keep the reference for as long as they want the presentation to follow the group.
Ref<KWCMediaGroupPresentation> presentationOf(const Ref<KWCMutableMediaGroup>& group)
{
    return group->presentation();
}

TEST(KWCMediaGroupPresentationTest, ShowsTheGroupsMediaObjectsAndFollowsThem)
{
    const auto group = makeGroup("g");
    group->setMediaObjects(KWCMediaObjectArray{makeObject("a"), makeObject("b")});
    const auto presentation = presentationOf(group);
    // Asserted rather than expected, because the next line looks inside the optional and must not
    // run when it is empty.
    ASSERT_TRUE(presentation->content().has_value());
    EXPECT_EQ(presentation->content()->size(), 2u);
    group->addMediaObject(makeObject("c"));
    EXPECT_EQ(presentation->content()->size(), 3u);
    // A group without a list gives a presentation without content, which is not the same as an
    // empty list.
    group->setMediaObjects(std::nullopt);
    EXPECT_FALSE(presentation->content().has_value());
}

TEST(KWCMediaGroupPresentationTest, AttachedToALoadingGroupItShowsItsCurrentListAndIsLoading)
{
    const auto group = makeGroup("g");
    // The task starts before the presentation exists, so no change notice can tell it about the
    // loading; it has to read the group's state when it attaches.
    group->startTask("load");
    const auto presentation = presentationOf(group);
    EXPECT_FALSE(presentation->error().has_value());
    EXPECT_FALSE(presentation->content().has_value());  // the group has no list yet
    EXPECT_TRUE(presentation->isLoading());

    const auto withList = makeGroup("h");
    withList->setMediaObjects(KWCMediaObjectArray{makeObject("a")});
    withList->startTask("load");
    // A running load does not hide a list that is already there. The temporary presentation lives
    // until the end of this statement, long enough for the size to be read.
    EXPECT_EQ(presentationOf(withList)->content()->size(), 1u);
}

TEST(KWCMediaGroupPresentationTest, AFailedGroupLeavesTheErrorAndNoContent)
{
    const auto group = makeGroup("g");
    // Set before the presentation is made, so the error too has to be picked up on attaching.
    group->setError(Error("com.apple.photos", 1001, "Authorization Denied"));
    const auto presentation = presentationOf(group);
    ASSERT_TRUE(presentation->error().has_value());
    EXPECT_EQ(presentation->error()->code(), 1001);
    EXPECT_FALSE(presentation->content().has_value());
    EXPECT_FALSE(presentation->sections().has_value());

    group->setError(std::nullopt);  // the error stays until the next load starts
    EXPECT_TRUE(presentation->error().has_value());
    // Starting a task is what clears the presentation's copy of the error; clearing the group's
    // own error above did not.
    group->startTask("retry");
    EXPECT_FALSE(presentation->error().has_value());
}

TEST(KWCMediaGroupPresentationTest, LoadingObserversHearTheGroupsLoading)
{
    const auto group = makeGroup("g");
    const auto presentation = presentationOf(group);
    std::vector<bool> seen;
    const Observation observation = presentation->observe(KWCMediaGroupPresentation::kLoading.name(), Observe::newValue,
                                                          [&](const Change& c) { seen.push_back(c.newValue.toBool()); });
    group->startTask("t");
    group->finishTask("t");
    // Loading can also be set on the presentation itself, and its observers hear that in the same
    // way.
    presentation->setLoading(true);
    // The start gives true, the finish false and the direct set true. Three entries also show that
    // observing does not deliver the current value first.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
}

TEST(KWCMediaGroupPresentationTest, ALetGoPresentationStopsObservingItsGroup)
{
    const auto group = makeGroup("g");
    // Counts the observers registered on the group for one key by collecting their entries.
    const auto observersOf = [&group](const Key& key) {
        std::vector<std::shared_ptr<detail::ObservationEntry>> entries;
        group->observationInfo().entriesFor(key, entries);
        return entries.size();
    };
    const std::vector<Key> keys{KWCMediaGroup::kMediaObjects, KWCMediaGroup::kChildGroups, KWCMediaGroup::kLoading,
                                KWCMediaGroup::kError};
    // Counts are compared with this baseline, so the test holds even if the group has observers of
    // its own.
    std::vector<std::size_t> before;
    for (const Key& key : keys) before.push_back(observersOf(key));
    Weak<KWCMediaGroupPresentation> gone;
    {
        // The only strong reference sits in this inner scope; the weak one outside it does not
        // keep the presentation alive.
        const auto presentation = presentationOf(group);
        gone = Weak<KWCMediaGroupPresentation>(presentation);
        for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(observersOf(keys[i]), before[i] + 1) << keys[i].name();
    }
    EXPECT_TRUE(gone.expired());
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(observersOf(keys[i]), before[i]) << keys[i].name();
    // Changes after it went reach nobody (under the sanitizers, no freed presentation is called).
    group->setMediaObjects(KWCMediaObjectArray{makeObject("a")});
    group->startTask("t");
    EXPECT_TRUE(gone.expired());
}

TEST(KWCMediaGroupPresentationTest, TheChildGroupsPresentationShowsChildGroups)
{
    const auto group = makeGroup("g");
    // The class is chosen before the presentation is asked for, so that the group makes one of
    // this kind.
    group->setPresentationClass(&KWCMediaGroupChildMediaGroupsPresentation::staticClassInfo());
    const auto presentation = presentationOf(group);
    EXPECT_FALSE(presentation->content().has_value());
    group->setChildGroups(KWCMediaGroupArray{makeGroup("a"), makeGroup("b")});
    ASSERT_TRUE(presentation->content().has_value());
    EXPECT_EQ(presentation->content()->size(), 2u);
}

TEST(KWCMediaGroupPresentationTest, ASectionMapsItsRowsFromItsLocation)
{
    // The range starts at 10 and holds 5 rows, and a row's index is the location plus the row: row
    // 0 gives 10, and row 4, the last, gives 14.
    const auto section = KWCMediaGroupPresentation::presentationSectionWithName("B", {10, 5});
    EXPECT_EQ(section->name(), "B");
    EXPECT_EQ(section->contentIndexForRow(0), 10u);
    EXPECT_EQ(section->contentIndexForRow(4), 14u);
    const auto placeholder = KWCMediaGroupPresentation::presentationPlaceholderWithName("Show all albums", makeGroup("albums"));
    EXPECT_EQ(placeholder->name(), "Show all albums");
    EXPECT_EQ(placeholder->mediaGroup()->identifier(), "albums");
}

TEST(KWCMediaGroupPresentationSortOptionTest, OptionsSortingByOneAttributeAreEqualAndHashAlike)
{
    const auto fast = KWCMediaGroupPresentation::presentationSortOptionWithName("Fastest", "bpm");
    const auto slow = KWCMediaGroupPresentation::presentationSortOptionWithName("Slowest", "bpm");
    // The two options now differ in name and in direction, yet must stay equal: the attribute they
    // sort by is what counts.
    slow->setAscending(true);
    EXPECT_FALSE(fast->ascending());
    EXPECT_TRUE(fast->isEqual(*slow));
    EXPECT_EQ(fast->hash(), slow->hash());
    // The reverse case: the same name with another attribute is a different option.
    EXPECT_FALSE(fast->isEqual(*KWCMediaGroupPresentation::presentationSortOptionWithName("Fastest", "key")));
    int notices = 0;
    // No values are asked for with the notice, since the test just counts how often it comes.
    const Observation observation = fast->observe(KWCMediaGroupPresentationSortOption::kAscending.name(), Observe::none,
                                                  [&](const Change&) { ++notices; });
    fast->setAscending(true);
    EXPECT_EQ(notices, 1);
}

/// A presentation's own kind of option, sorting by the same attribute as a plain one.
class TitledSortOption : public KWCMediaGroupPresentationSortOption {
    QB_OBJECT(TitledSortOption)
public:
    using KWCMediaGroupPresentationSortOption::KWCMediaGroupPresentationSortOption;
};

// The description is built once, on the first call, and names the plain option's class as its
// parent. Having a class description of its own is what sets this option apart from a plain one.
const ClassInfo& TitledSortOption::staticClassInfo()
{
    static const auto info =
        ClassInfo::describe<TitledSortOption>("TitledSortOption", KWCMediaGroupPresentationSortOption::staticClassInfo());
    return info;
}

TEST(KWCMediaGroupPresentationSortOptionTest, OptionsOfTwoClassesAreNeverEqualSoHashedSetsKeepBoth)
{
    const auto plain = KWCMediaGroupPresentation::presentationSortOptionWithName("BPM", "bpm");
    const auto titled = make<TitledSortOption>("BPM", "bpm");
    const auto titledToo = make<TitledSortOption>("Tempo", "bpm");
    // Neither way round: an equal pair that hashed apart would be lost by a hashed lookup.
    EXPECT_FALSE(plain->isEqual(*titled));
    EXPECT_FALSE(titled->isEqual(*plain));
    EXPECT_TRUE(titled->isEqual(*titledToo));
    EXPECT_EQ(titled->hash(), titledToo->hash());

    // Hash and equality go through the options' own methods, so the set compares what the options
    // say and not which object a reference points to.
    const auto hashOf = [](const Ref<KWCMediaGroupPresentationSortOption>& option) { return option->hash(); };
    const auto equal = [](const Ref<KWCMediaGroupPresentationSortOption>& a, const Ref<KWCMediaGroupPresentationSortOption>& b) {
        return a->isEqual(*b);
    };
    std::unordered_set<Ref<KWCMediaGroupPresentationSortOption>, decltype(hashOf), decltype(equal)> options(8, hashOf, equal);
    options.insert(plain);
    options.insert(titled);
    options.insert(titledToo);
    // Three go in and two stay: the second titled option equals the first and is dropped, while
    // the plain one is kept beside it.
    EXPECT_EQ(options.size(), 2u);
    // Newly made options with other names are found, so a lookup needs just the right class and
    // attribute.
    EXPECT_TRUE(options.contains(KWCMediaGroupPresentation::presentationSortOptionWithName("Other", "bpm")));
    EXPECT_TRUE(options.contains(make<TitledSortOption>("Other", "bpm")));
}

}  // namespace
