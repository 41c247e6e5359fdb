/*
 * Exports media library items into the cache folder and checks the resulting file, its name and
 * the URL the track then gives. The fixture points the application container at a temporary folder
 * and claims an old system version, so that items qualify for export. Tests make a sound file,
 * wrap it in an item track and hand it to run(), which turns the main loop until the delegate has
 * recorded a success or an error. What they then compare is the track's URL, the folder's contents
 * and the exporter's static list of recent exports.
 */
#include "Classes/tracks/QBAVAssetExporter.h"

#include "Classes/tracks/DJTMediaItemTrack.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/SystemVersion.h"
#include "Platform/Media/AudioStreamCopy.h"
#include "Platform/Media/FileAsset.h"
#include "Platform/Media/MediaItem.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"
#include "Support/MovieFixtureFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::Ref;
using platform::Value;

/// Records how each export ended.
class ExportResults : public platform::Object, public QBAVAssetExporterDelegate {
public:
    void assetExporterDidExportTrack(QBAVAssetExporter&) override { ++exported; }
    void assetExporterDidFailWithError(QBAVAssetExporter&, const std::optional<platform::Error>& error) override
    {
        // A failure that comes without an error is kept as 0, so the vector's size still counts
        // the failures and run() sees the end.
        errors.push_back(error ? error->code() : 0);
    }
    int exported = 0;
    std::vector<std::int64_t> errors;
};

/// A container of its own on an old system; items over files the test makes.
class QBAVAssetExporterTest : public ::testing::Test {
protected:
    // The recent exports are reached through static functions and would carry over from one test
    // to the next, so they are forgotten here, after the root has moved to this test's folder.
    QBAVAssetExporterTest()
    {
        platform::ApplicationContainer::setRootOverride(home.path());
        QBAVAssetExporter::forgetRecentExports();
    }
    // The list is forgotten while the root still points at this test's folder. The folder itself
    // is a member and outlives this body, so the override never names a deleted one.
    ~QBAVAssetExporterTest() override
    {
        QBAVAssetExporter::forgetRecentExports();
        platform::ApplicationContainer::setRootOverride({});
    }
    // The duration is what the library record claims, not what the file holds: a test can state
    // 1800.5 seconds over a short file.
    Ref<DJTMediaItemTrack> itemTrack(const std::string& path, std::uint64_t id, double duration = 2.0,
                                     std::uint64_t mediaType = platform::MediaItem::kMediaTypeMusic)
    {
        platform::MusicLibraryRecord record;
        record.persistentID = id;
        record.relativePath = platform::URL::fileURL(path).lastPathComponent();
        record.mediaType = mediaType;
        record.tags.durationSeconds = duration;
        return DJTMediaItemTrack::trackWithMediaItem(platform::make<platform::MediaItem>(record, path));
    }
    // Without encoder arguments the WAV itself is returned, under its prefixed name: "five.wav"
    // gives "source-five.wav.wav", whose extension is still wav.
    std::string song(const std::string& name, const std::string& arguments)
    {
        const std::string wav = files.writeWav("source-" + name + ".wav", {std::vector<float>(22050, 0.25f), std::vector<float>(22050, 0.25f)});
        return arguments.empty() ? wav : files.encode(wav, name, arguments);
    }
    /// Runs the export to its end; the results.
    Ref<ExportResults> run(const Ref<QBTrack>& track)
    {
        auto results = platform::make<ExportResults>();
        const auto exporter = platform::make<QBAVAssetExporter>(track);
        // The delegate is passed as a plain pointer; results is declared before the exporter, so
        // it outlives this reference to it.
        exporter->setDelegate(results.get());
        exporter->start();
        // Either outcome ends the wait. A wait that runs out is a test failure but still returns,
        // with both counts at zero.
        EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return results->exported + results->errors.size() > 0; }));
        return results;
    }
    // Sorted, so that comparisons do not depend on the order of the listing. A folder that cannot
    // be listed counts as empty.
    static std::vector<std::string> cachedFiles()
    {
        const auto listed = platform::FileManager::contentsOfFolder(QBAVAssetExporter::cacheFolder());
        std::vector<std::string> names = listed ? listed.value() : std::vector<std::string>{};
        std::sort(names.begin(), names.end());
        return names;
    }

    qbtest::TemporaryFolder home;
    qbtest::AudioFixtureFiles files;
    // Just below 994.0, the version at which the rules test expects exporting to have stopped.
    platform::SystemVersion::Override oldSystem{993.9};
};

TEST_F(QBAVAssetExporterTest, OnAnOldSystemALibraryItemIsCopiedIntoTheCacheAndPlaysFromThere)
{
    const std::string source = song("Aac Song.m4a", "-c:a aac -b:a 128k");
    ASSERT_FALSE(source.empty());
    // The cached name comes from the ID in upper-case hexadecimal, not from the source's name:
    // 0xABC gives "ABC" plus the container's extension.
    const Ref<DJTMediaItemTrack> track = itemTrack(source, 0xABC);
    ASSERT_TRUE(track->exportAsset());
    // The track has no playable URL until the export has put its file in place.
    EXPECT_FALSE(track->URL().isValid());
    const Ref<ExportResults> results = run(track);
    EXPECT_EQ(results->exported, 1);
    const std::string target = platform::paths::join(QBAVAssetExporter::cacheFolder(), "ABC.m4a");
    EXPECT_EQ(track->URL(), platform::URL::fileURL(target));
    const auto coding = platform::AudioStreamCopy::soundCoding(target);
    ASSERT_TRUE(coding);
    EXPECT_EQ(coding.value(), platform::AudioStreamCopy::SoundCoding::aac);

    // The same item again reuses the file.
    const Ref<DJTMediaItemTrack> again = itemTrack(source, 0xABC);
    EXPECT_EQ(run(again)->exported, 1);
    EXPECT_EQ(again->URL(), platform::URL::fileURL(target));
    // Two exports of one ID leave a single entry, so a repeat does not use up a second place in
    // the list.
    EXPECT_EQ(QBAVAssetExporter::recentExports(), (std::vector<std::string>{"ABC.m4a"}));
}

TEST_F(QBAVAssetExporterTest, OfFiveExportsTheNewestFourStay)
{
    const std::string source = song("five.wav", "");
    // One source serves all five, since the ID alone tells the cached files apart. Exported in the
    // order 1 to 5, the first is the one whose file must be gone from the folder.
    for (std::uint64_t id = 1; id <= 5; ++id) ASSERT_EQ(run(itemTrack(source, id))->exported, 1);
    EXPECT_EQ(cachedFiles(), (std::vector<std::string>{"2.wav", "3.wav", "4.wav", "5.wav"}));
}

TEST_F(QBAVAssetExporterTest, TheContainerFollowsTheExtensionOrWithPicturesTheSound)
{
    const std::string aiff = song("Song.aiff", "-c:a pcm_s16be");
    const std::string wave = song("plain.wav", "");
    // A plain copy of the WAV under another extension: the bytes are the same, yet "bwf" has to
    // map to a wav container.
    const std::string bwf = files.folder().pathOf("Broadcast.bwf");
    ASSERT_TRUE(platform::FileManager::copy(wave, bwf).ok());
    qbtest::MovieFixtureFiles movies;
    const std::string movie = movies.redThenBlue("clip.mp4", 64, 48, true);
    ASSERT_FALSE(movie.empty());
    const struct {
        std::string path;
        std::uint64_t id;
        const char* file;
    } cases[] = {{aiff, 0xA1, "A1.aif"}, {bwf, 0xB1, "B1.wav"}, {movie, 0xC1, "C1.m4a"}};
    for (const auto& c : cases) {
        const Ref<DJTMediaItemTrack> track = itemTrack(c.path, c.id);
        ASSERT_EQ(run(track)->exported, 1) << c.file;
        const std::string target = platform::paths::join(QBAVAssetExporter::cacheFolder(), c.file);
        EXPECT_EQ(track->URL(), platform::URL::fileURL(target));
        const auto asset = platform::FileAsset::assetWithURL(platform::URL::fileURL(target));
        ASSERT_TRUE(asset) << c.file;
        EXPECT_TRUE(asset.value()->hasAudioTracks());
        // For the movie this shows that the pictures were left behind and just the sound went into
        // the m4a.
        EXPECT_FALSE(asset.value()->hasVideoTracks()) << c.file;
    }
}

TEST_F(QBAVAssetExporterTest, AnItemWithoutAFileFailsAsNotAvailable)
{
    // Built from attributes alone, the track has an ID but no file behind it.
    const Ref<DJTMediaItemTrack> track = DJTMediaItemTrack::trackWithAttributes({{"Persistent ID", Value("FFFF1")}});
    ASSERT_TRUE(track);
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    const Ref<ExportResults> results = run(track);
    EXPECT_EQ(results->errors, (std::vector<std::int64_t>{QBAVAssetExporter::kAssetNotAvailableError}));
    EXPECT_EQ(log.count("Error: unable to get asset URL from media item"), 1u);
}

TEST_F(QBAVAssetExporterTest, APersistentIDBecomesAFileNameOnlyMadeSafe)
{
    // Separators and line breaks become underscores and leading dots go, while inner dots stay:
    // "../../etc/x" ends as "_.._etc_x". Names with nothing left, such as "..", fall back to
    // "track".
    const struct {
        const char* id;
        const char* name;
    } cases[] = {{"1F2E", "1F2E"}, {"../../etc/x", "_.._etc_x"}, {"..", "track"}, {".", "track"}, {"", "track"},
                 {".hidden", "hidden"}, {"a\\b", "a_b"}, {"a\nb", "a_b"}};
    for (const auto& c : cases) EXPECT_EQ(QBAVAssetExporter::safeFileName(c.id), c.name) << c.id;
}

TEST_F(QBAVAssetExporterTest, OnlyOldSystemsExportAndNeitherVideosNorLongItems)
{
    const std::string source = song("rules.wav", "");
    // The rows sit on the limits: 1800 seconds still exports and 1800.5 does not, a duration of 0
    // is no obstacle, and 994.0 is already too new. A music video is refused even when short.
    const struct {
        double system;
        double duration;
        std::uint64_t type;
        bool exports;
    } cases[] = {
        {993.9, 2.0, platform::MediaItem::kMediaTypeMusic, true},
        {993.9, 0.0, platform::MediaItem::kMediaTypeMusic, true},
        {993.9, 1800.0, platform::MediaItem::kMediaTypeMusic, true},
        {993.9, 1800.5, platform::MediaItem::kMediaTypeMusic, false},
        {993.9, 2.0, platform::MediaItem::kMediaTypeMusicVideo, false},
        {994.0, 2.0, platform::MediaItem::kMediaTypeMusic, false},
        {1600.0, 2.0, platform::MediaItem::kMediaTypeMusic, false},
    };
    for (const auto& c : cases) {
        // Laid over the fixture's own override for one turn of the loop.
        const platform::SystemVersion::Override system(c.system);
        const Ref<DJTMediaItemTrack> track = itemTrack(source, 7, c.duration, c.type);
        EXPECT_EQ(track->exportAsset(), c.exports) << c.system << " " << c.duration << " " << c.type;
        EXPECT_EQ(static_cast<bool>(track->assetExporter()), c.exports);
        // No export is run here, so an item that needs one has no URL yet, while the others give a
        // valid one straight away.
        EXPECT_EQ(track->URL().isValid(), !c.exports);
    }
}

}  // namespace
