/*
 * Checks the additional details shown for library items: the cached tempo and key of an item's
 * track, and the way keys are named. Notices that a tempo or key was added may come from an
 * analysis thread; the source passes them on as update notices on the main thread. The fixture
 * records these update notices, with their object and whether they came on the main thread.
 * Settings and cached data are shared by the process, so each song gets its own file and the
 * settings are removed again afterwards.
 */
#include "Classes/model/QBMediaItemExtendedInfoDataSource.h"

#include "Classes/core/KeySignatureIndexAccessibilityTransformer.h"
#include "Classes/core/KeySignatureIndexTransformer.h"
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJCachedDataLibrary.h"
#include "Classes/tracks/QBTrackFactory.h"

#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/sources/KWCFileSystemMediaObject.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using platform::Ref;
using platform::Value;

/// A source of its own over a song file; the update notices it causes are kept with the
/// thread they came on.
class QBMediaItemExtendedInfoDataSourceTest : public ::testing::Test {
protected:
    QBMediaItemExtendedInfoDataSourceTest()
    {
        // No object is given, so updates for any item are recorded, as are those that name none.
        updates = platform::NotificationCenter::defaultCenter().addObserver(
            VQMediaDidUpdateMediaObjectExtendedInfoNotification, nullptr, [this](const platform::Notification& n) {
                // Both vectors grow together, so the same index in each belongs to the same
                // notice.
                updatedObjects.push_back(n.object);
                onMainThread.push_back(std::this_thread::get_id() == mainThread);
            });
    }
    ~QBMediaItemExtendedInfoDataSourceTest() override
    {
        // The settings are removed rather than set to false, so later tests see the default again.
        platform::Defaults::standard().removeObjectForKey(KeySignatureIndexTransformer::kMinorMajorDistinctionSetting);
        platform::Defaults::standard().removeObjectForKey(QBMediaItemExtendedInfoDataSource::kKeyDetectorEnabledSetting);
    }
    Ref<KWCFileSystemMediaObject> songObject(const std::string& name)
    {
        return platform::make<KWCFileSystemMediaObject>(
            platform::URL::fileURL(files.writeWav(name, {std::vector<float>(4410, 0.25f)})), nullptr);
    }

    qbtest::AudioFixtureFiles files;
    Ref<QBMediaItemExtendedInfoDataSource> source = platform::make<QBMediaItemExtendedInfoDataSource>();
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<Ref<platform::Object>> updatedObjects;
    std::vector<bool> onMainThread;
    // Declared last and so released first: no notice can reach the callback after the vectors it
    // fills are gone.
    platform::NotificationCenter::Token updates;
};

TEST_F(QBMediaItemExtendedInfoDataSourceTest, AnswersTheCachedTempoAndKeyOfAnItemsTrack)
{
    const Ref<KWCFileSystemMediaObject> item = songObject("cached.wav");
    const Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(Value(item));
    ASSERT_TRUE(track);
    EXPECT_TRUE(source->trackForMediaObject(*item));
    // An item without a cached tempo gives no value, not a tempo of 0.
    EXPECT_TRUE(source->bpmForMediaObject(*item).isNone());
    // The values are stored under the track but asked for by media object, so both have to lead to
    // the same cache entry.
    DJCachedDataLibrary::sharedCachedDataLibrary().setBpmForTrack(126.5f, *track);
    DJCachedDataLibrary::sharedCachedDataLibrary().setKeyForTrack(9, *track);
    EXPECT_FLOAT_EQ(source->bpmForMediaObject(*item).toFloat(), 126.5f);
    EXPECT_EQ(source->keyForMediaObject(*item).toInt(), 9);
}

TEST_F(QBMediaItemExtendedInfoDataSourceTest, ACacheNoticeFromAnotherThreadReachesTheLibraryOnTheMainThread)
{
    const Ref<KWCFileSystemMediaObject> item = songObject("analysed.wav");
    const Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(Value(item));
    ASSERT_TRUE(track);
    for (const std::string& name : {QBMediaItemExtendedInfoDataSource::kBPMAddedNotification,
                                    QBMediaItemExtendedInfoDataSource::kKeyAddedNotification}) {
        // The notice is posted on another thread and the thread is joined. The update still has to
        // wait for the main loop, which runs only after both posts.
        std::thread analysis([&] {
            platform::NotificationCenter::defaultCenter().post(name, track.get(), {{"track", Value(track)}});
        });
        analysis.join();
    }
    // The shared source, when another test installed it, re-posts as well.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return updatedObjects.size() >= 2; }));
    for (std::size_t i = 0; i < updatedObjects.size(); ++i) {
        // The cache notice names the track, while the update must name the track's media object,
        // which is what the library's lists know.
        EXPECT_EQ(updatedObjects[i].get(), track->mediaObject().get());
        EXPECT_TRUE(onMainThread[i]);
    }
}

TEST_F(QBMediaItemExtendedInfoDataSourceTest, TurningTheMinorMajorDistinctionOnRefreshesEveryList)
{
    platform::Defaults::standard().setBoolForKey(true, KeySignatureIndexTransformer::kMinorMajorDistinctionSetting);
    // The change of the setting is announced at once, without the main loop running in between.
    ASSERT_FALSE(updatedObjects.empty());
    // An update without an object concerns every item rather than a single one.
    for (const Ref<platform::Object>& object : updatedObjects) EXPECT_FALSE(object);
    const Ref<platform::ValueTransformer> key = source->valueTransformerForProperty("key");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->transformedValue(Value(9)), Value(std::string("C#m")));
    // The transformer obtained before the change is used again: it has to look up the setting on
    // each call, so the same index 9 turns from C#m into E.
    platform::Defaults::standard().setBoolForKey(false, KeySignatureIndexTransformer::kMinorMajorDistinctionSetting);
    EXPECT_EQ(key->transformedValue(Value(9)), Value(std::string("E")));
}

TEST_F(QBMediaItemExtendedInfoDataSourceTest, KeysAreNamedOrLeftEmpty)
{
    // Indices 0 to 23 are valid and come in pairs of a major key and its relative minor: without
    // the distinction 0 and 1 are both C, with it 1 is Am. -1 stands for no key and gives an empty
    // name quietly, while 24 and -2 are out of range and also log a warning.
    const struct {
        int index;
        bool distinction;
        const char* name;
        bool warns;
    } cases[] = {
        {0, false, "C", false},  {1, false, "C", false},   {1, true, "Am", false},  {9, false, "E", false},
        {9, true, "C#m", false}, {23, true, "G#m", false}, {-1, true, "", false},   {24, false, "", true},
        {-2, false, "", true},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps a warning from being counted again in the next one.
        platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
        EXPECT_EQ(KeySignatureIndexTransformer::keyName(c.index, c.distinction), c.name) << c.index;
        EXPECT_EQ(log.count("Warning: invalid key signature index passed to value transformer"), c.warns ? 1u : 0u) << c.index;
    }
    // Text is not converted to a number, even when it reads like a valid index.
    EXPECT_TRUE(KeySignatureIndexTransformer().transformedValue(Value(std::string("9"))).isNone());
    // Where the plain name would be empty, the accessible one is a dash, so there is something to
    // read out.
    EXPECT_EQ(KeySignatureIndexAccessibilityTransformer().transformedValue(Value(-1)), Value(std::string("-")));
    EXPECT_TRUE(source->valueTransformerForProperty("accessibleKey")->isKindOfClass(
        KeySignatureIndexAccessibilityTransformer::staticClassInfo()));
    // A property that needs no conversion has no transformer, so callers must expect null.
    EXPECT_FALSE(source->valueTransformerForProperty("title"));
}

TEST_F(QBMediaItemExtendedInfoDataSourceTest, KeysAreSupportedAsTheKeyDetectorSettingSays)
{
    // Both values are tried, since one of them alone could pass by matching the default.
    for (const bool enabled : {true, false}) {
        platform::Defaults::standard().setBoolForKey(enabled, QBMediaItemExtendedInfoDataSource::kKeyDetectorEnabledSetting);
        EXPECT_EQ(source->isKeySupported(), enabled);
    }
}

}  // namespace
