/*
 * Checks the source of tempo and key for media objects, and how news of a change travels. A
 * notification posted for an object reaches each living data source, which makes that object
 * announce its tempo and key, so that observers read them again. The source need not be the shared
 * one to listen, but it stops once released. The shared slot owns its source, and the fixture
 * empties it after each test.
 */
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

/// Records will- and did-change notices of "bpm" and "key" on one object, in order.
class NoticeRecorder {
public:
    // With Observe::prior the block runs twice for a change, first with isPrior set. The blocks
    // capture `this`, so a recorder has to stay where it was made while its observations live.
    explicit NoticeRecorder(Object& object)
    {
        for (const Key* key : {&KWCMediaObject::kBpm, &KWCMediaObject::kKey}) {
            _observations.push_back(object.observe(key->name(), Observe::prior, [this, key](const Change& change) {
                _notices.push_back((change.isPrior ? "will " : "did ") + key->name());
            }));
        }
    }
    const std::vector<std::string>& notices() const { return _notices; }

private:
    std::vector<Observation> _observations;
    std::vector<std::string> _notices;
};

class PlainObject : public Object {};

class VQMediaObjectExtendedInfoDataSourceTest : public ::testing::Test {
protected:
    void TearDown() override { VQMediaObjectExtendedInfoDataSource::setSharedDataSource(nullptr); }
};

TEST_F(VQMediaObjectExtendedInfoDataSourceTest, AnUpdateEmptiesTheCachesAndAnnouncesTempoThenKey)
{
    const auto dataSource = make<qbtest::TestExtendedInfoDataSource>();
    VQMediaObjectExtendedInfoDataSource::setSharedDataSource(dataSource);
    const auto object = qbtest::makeObject("a");
    object->setAttributes(ValueDictionary{});
    // This read matters: it leaves the not-found answer in the object's cache, so the 126 stored
    // next can only appear below if the update empties that cache.
    EXPECT_EQ(object->bpm().toInt64(), KWCMetadataNotFound);
    dataSource->bpms["a"] = Value(126);
    const NoticeRecorder recorder(*object);

    NotificationCenter::defaultCenter().post(VQMediaDidUpdateMediaObjectExtendedInfoNotification, object.get());

    // The two changes are nested: both are announced as coming before either is announced as done.
    EXPECT_EQ(recorder.notices(), (std::vector<std::string>{"will bpm", "will key", "did bpm", "did key"}));
    EXPECT_EQ(object->bpm(), Value(126));
}

TEST_F(VQMediaObjectExtendedInfoDataSourceTest, AnObjectThatIsNoMediaObjectStillHearsOfIt)
{
    // Never installed as the shared source, yet it hears the notification: being alive is enough.
    const auto dataSource = make<VQMediaObjectExtendedInfoDataSource>();
    const auto item = make<PlainObject>();
    const NoticeRecorder recorder(*item);
    NotificationCenter::defaultCenter().post(VQMediaDidUpdateMediaObjectExtendedInfoNotification, item.get());
    // A \"will\" and a \"did\" for each of the two keys, on an object that has no such properties
    // of its own.
    EXPECT_EQ(recorder.notices().size(), 4u);
}

TEST_F(VQMediaObjectExtendedInfoDataSourceTest, AReleasedDataSourceNoLongerListens)
{
    const auto item = make<PlainObject>();
    const NoticeRecorder recorder(*item);
    { const auto dataSource = make<VQMediaObjectExtendedInfoDataSource>(); }
    // The source's only reference ended with the block above, while the recorder still listens, so
    // an empty record means that nobody reacted to the post.
    NotificationCenter::defaultCenter().post(VQMediaDidUpdateMediaObjectExtendedInfoNotification, item.get());
    EXPECT_TRUE(recorder.notices().empty());
}

TEST_F(VQMediaObjectExtendedInfoDataSourceTest, TheBaseKnowsNothingButHowToShowTempoAndDuration)
{
    const auto dataSource = make<VQMediaObjectExtendedInfoDataSource>();
    const auto object = qbtest::makeObject("a");
    EXPECT_EQ(dataSource->trackForMediaObject(*object), nullptr);
    EXPECT_TRUE(dataSource->bpmForMediaObject(*object).isNone());
    EXPECT_TRUE(dataSource->keyForMediaObject(*object).isNone());
    EXPECT_FALSE(dataSource->isKeySupported());
    EXPECT_TRUE(dataSource->isPropertyExtendedInfo("bpm"));
    EXPECT_TRUE(dataSource->isPropertyExtendedInfo("key"));
    EXPECT_FALSE(dataSource->isPropertyExtendedInfo("duration"));
    // Tempo is rounded to a whole number, not cut: 127.6 shows as 128.
    EXPECT_EQ(dataSource->valueTransformerForProperty("bpm")->transformedValue(Value(127.6)), Value("128"));
    // 3725 seconds are 1 x 3600 + 2 x 60 + 5, shown with two digits for each part.
    EXPECT_EQ(dataSource->valueTransformerForProperty("duration")->transformedValue(Value(3725)), Value("01:02:05"));
    EXPECT_EQ(dataSource->valueTransformerForProperty("artist"), nullptr);
    EXPECT_NE(dataSource->valueTransformerForProperty("bpm"), dataSource->valueTransformerForProperty("bpm"));  // new each time
}

TEST_F(VQMediaObjectExtendedInfoDataSourceTest, InstallingReplacesAndReleasesThePreviousOne)
{
    // Watches the first source without keeping it alive. Once the inner block ends only the shared
    // slot holds it, so it must go when the slot is refilled.
    Weak<VQMediaObjectExtendedInfoDataSource> first;
    {
        const auto made = make<VQMediaObjectExtendedInfoDataSource>();
        first = Weak<VQMediaObjectExtendedInfoDataSource>(made);
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(made);
    }
    EXPECT_FALSE(first.expired());
    VQMediaObjectExtendedInfoDataSource::setSharedDataSource(make<qbtest::TestExtendedInfoDataSource>());
    EXPECT_TRUE(first.expired());
}

}  // namespace
