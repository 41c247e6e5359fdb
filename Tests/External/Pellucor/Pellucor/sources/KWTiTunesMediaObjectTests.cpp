/*
 * Checks that a video thumbnail is made from artwork embedded in a media file. A song with a 64 by
 * 32 cover is encoded, wrapped in a library record and media item, and asked for its thumbnail.
 * The first request returns nothing, and an observer learns when the image is ready.
 */
#include "Pellucor/sources/KWTiTunesMediaObject.h"

#include "Pellucor/model/KWCMediaSource.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/Media/MediaItem.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(KWTiTunesMediaObjectImageTest, TheVideoThumbnailIsTheItemsArtworkFittedInto340By200)
{
    const qbtest::AudioFixtureFiles files;
    const std::string wav = files.writeWav("tone.wav", {std::vector<float>(4410, 0.25f)});
    const std::string song = files.encodeMp3WithCover(wav, "song.mp3", 64, 32);
    // An empty path means that no file was encoded, and without its cover the wait below could not
    // succeed.
    ASSERT_FALSE(song.empty());
    MusicLibraryRecord record;
    record.persistentID = 0x7B1D0C0DE;
    record.mediaType = MediaItem::kMediaTypeMusic;
    record.relativePath = "song.mp3";
    record.tags.durationSeconds = 0.1;
    const auto object = make<KWTiTunesMediaObject>(make<MediaItem>(record, song), nullptr);

    int announced = 0;
    const Observation observation =
        object->observe(KWCMediaObject::kVideoThumbnailImage.name(), Observe::none, [&](const Change&) { ++announced; });
    EXPECT_EQ(object->videoThumbnailImage(), nullptr);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return announced > 0; }));
    const Ref<Image> thumbnail = object->videoThumbnailImage();
    ASSERT_NE(thumbnail, nullptr);
    // The width limits the scale: 340 / 64 is 5.3125 and 200 / 32 is 6.25, so the smaller factor
    // gives 32 × 5.3125 = 170.
    EXPECT_EQ(thumbnail->pixelWidth(), 340);   // 64 × 32 scaled to fit, its aspect kept
    EXPECT_EQ(thumbnail->pixelHeight(), 170);
    EXPECT_EQ(announced, 1);
    // The cache is shared by all media objects, so the entry is removed to leave nothing for other
    // tests.
    KWCMediaObject::imageCache()->removeObjectForKey(object->videoThumbnailImageKey());
}

}  // namespace
