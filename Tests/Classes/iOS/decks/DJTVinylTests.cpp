#include "Classes/iOS/decks/DJTVinyl.h"

#include "Support/GuiApplicationSuite.h"

#include "Classes/iOS/decks/DJTTurntableViewConfigs.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Image.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using platform::Image;
using platform::make;

/// A plain grey record of 200 × 200 pixels at scale 2 and a red tape marker.
class DJTVinylTest : public qbtest::GuiApplicationSuite {
protected:
    /// Lets every composing requested so far finish and come back to the main thread.
    static void settle()
    {
        DJTVinyl::sharedSerialQueueForVinylImageCreation().sync([] {});
        platform::RunLoop::main().runUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(30));
    }
    platform::Ref<DJTVinyl> makeVinyl()
    {
        return make<DJTVinyl>(record, tape, DJTTurntableViewConfigs::turntableViewConfigsForType(0));
    }

    platform::Ref<Image> record = Image::filled(200, 200, 0xFF606060, 2.0);
    platform::Ref<Image> tape = Image::filled(200, 200, 0x40FF0000, 2.0);
};

TEST_F(DJTVinylTest, OnlyTheNewestComposingIsShown)
{
    const auto vinyl = makeVinyl();
    settle();
    const std::uint64_t before = vinyl->currentImageID();
    vinyl->setShowTapeMarker(!vinyl->showTapeMarker());
    vinyl->setShowTapeMarker(!vinyl->showTapeMarker());
    vinyl->setShowTapeMarker(true);
    EXPECT_GE(vinyl->currentImageID(), before + 1);
    settle();
    // With the tape: reddened.
    const std::uint32_t shown = vinyl->contents()->pixelAt(100, 100);
    EXPECT_GT((shown >> 16) & 0xFF, shown & 0xFF) << std::hex << shown;
    vinyl->setShowTapeMarker(false);
    settle();
    EXPECT_EQ(vinyl->contents()->pixelAt(100, 100), 0xFF606060u);
}

TEST_F(DJTVinylTest, ARecordThatWentAwayTakesNothing)
{
    auto vinyl = makeVinyl();
    vinyl->setShowTapeMarker(true);
    const platform::Weak<DJTVinyl> gone(vinyl.get());
    vinyl = nullptr;
    settle();   // the composing finishes after the layer is released: nothing is applied
    EXPECT_FALSE(gone.lock());
}

TEST_F(DJTVinylTest, AnOblongArtworkOverTheWholeRecordIsCutRound)
{
    const auto vinyl = makeVinyl();
    vinyl->setShowArtworkOnLabel(false);
    const auto shown = vinyl->vinylImgForCoverArtwork(Image::filled(300, 200, 0xFF2040E0, 1.0).get());
    ASSERT_TRUE(shown);
    // Blue in the ring between label and rim, nothing outside the record's circle.
    const std::uint32_t ring = shown->pixelAt(shown->pixelWidth() / 2, shown->pixelHeight() / 8);
    EXPECT_GT(ring & 0xFF, (ring >> 16) & 0xFF) << std::hex << ring;
    EXPECT_EQ(shown->pixelAt(1, 1) >> 24, 0u);
    // No artwork: the skin's record.
    EXPECT_EQ(vinyl->vinylImgForCoverArtwork(nullptr), record);
}

TEST_F(DJTVinylTest, LoudPassagesEngraveDarkerGroovesOnAPlainRecordAndBrighterOnArtwork)
{
    // The first half quiet, the second loud: the song's start at the rim, its end at the label.
    std::vector<std::uint8_t> values(400, 10);
    std::fill(values.begin() + 200, values.end(), 250);
    const double big = 400, inner = 200;   // a ring of 100 pixels: at scale 2, a stroke every 4
    const auto plain = DJTVinyl::imageWithWaveGraving(big, inner, values, 0, 2.0);
    const auto over = DJTVinyl::imageWithWaveGraving(big, inner, values, 1, 2.0);
    ASSERT_TRUE(plain && over);
    EXPECT_EQ(plain->pixelWidth(), 400);
    // Along a radius, near the rim (quiet) and near the label (loud): the darkest red of the
    // plain record and the strongest white of the strokes over artwork.
    const auto darkest = [](const Image& image, int from, int to) {
        int least = 255;
        for (int y = from; y < to; ++y) least = std::min(least, static_cast<int>((image.pixelAt(200, y) >> 16) & 0xFF));
        return least;
    };
    const auto brightest = [](const Image& image, int from, int to) {
        int most = 0;
        for (int y = from; y < to; ++y) most = std::max(most, static_cast<int>(image.pixelAt(200, y) >> 24));
        return most;
    };
    EXPECT_LT(darkest(*plain, 60, 95), darkest(*plain, 5, 40) - 15);
    EXPECT_GT(brightest(*over, 60, 95), brightest(*over, 5, 40) + 100);
    // The label of the plain record stays clear.
    EXPECT_EQ(plain->pixelAt(200, 200) >> 24, 0u);
}

}  // namespace
