/*
 * Checks that the Ogg Vorbis decoder opens, reads and seeks to the exact frame, and that it
 * refuses or works around damaged streams. Most tests encode a generated signal, sometimes edit or
 * join the resulting bytes, and open the file. Vorbis is lossy, so decoded sound is compared with
 * another decode, or by the place of a click and the strength of a tone, and not with the source
 * samples. The groups cover plain files, seeks, chained links, hostile streams, a source without a
 * size and false granule positions.
 */
#include "Platform/Audio/OggVorbisDecoder.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include "Support/AudioFixtureFiles.h"
#include "Support/DecodedAudio.h"
#include "Support/OggPageEditor.h"
#include "Support/SignalProbe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using qbtest::DecodedAudio;


TEST(OggVorbisDecoderTest, DecodesAndSeeksSampleExactly)
{
    qbtest::AudioFixtureFiles files;
    const auto source = qbtest::AudioFixtureFiles::toneWithClick(44100, 10000);
    const std::string path = files.encode(files.writeWav("in.wav", source), "tone.ogg", "-c:a libvorbis -q:a 6");
    ASSERT_FALSE(path.empty());
    auto opened = platform::OggVorbisDecoder::open(path);
    ASSERT_TRUE(opened) << opened.error().description();
    auto& decoder = *opened.value();
    EXPECT_EQ(decoder.sampleRate(), 44100.0);
    EXPECT_EQ(decoder.channelCount(), 2u);
    EXPECT_TRUE(decoder.isSeekable());
    EXPECT_EQ(decoder.totalFrames(), 44100);

    platform::AudioBufferStorage storage(2, 44100);
    platform::AudioBuffers all = storage.sized(44100);
    // Goes in as the room available and comes back as the number of frames delivered.
    std::uint32_t frames = 44100;
    ASSERT_TRUE(decoder.read(all, frames).ok());
    ASSERT_EQ(frames, 44100u);
    const float* left = all.channel(0);
    // The click is the loudest sample by magnitude, so its index shows whether the decode is
    // shifted against the source.
    const auto click = std::max_element(left, left + frames, [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_NEAR(double(click - left), 10000.0, 1.0);

    // The decoder stands at the end of the stream here, so this is a seek backwards. The 100
    // frames read must match the continuous decode above from frame 20000 on.
    ASSERT_TRUE(decoder.seek(20000).ok());
    EXPECT_EQ(decoder.tell(), 20000);
    platform::AudioBufferStorage partStorage(2, 100);
    platform::AudioBuffers part = partStorage.sized(100);
    std::uint32_t partFrames = 100;
    ASSERT_TRUE(decoder.read(part, partFrames).ok());
    ASSERT_EQ(partFrames, 100u);
    for (std::uint32_t i = 0; i < partFrames; ++i) EXPECT_NEAR(part.channel(1)[i], all.channel(1)[20000 + i], 1e-6);
}

TEST(OggVorbisDecoderTest, BytesThatAreNotOggFailWithTheLibrarysCode)
{
    qbtest::AudioFixtureFiles files;
    // An Ogg page begins with "OggS"; 5000 equal bytes contain no such mark, so no page can be
    // found.
    const auto opened = platform::OggVorbisDecoder::open(files.writeBytes("bad.ogg", std::vector<std::uint8_t>(5000, 0x42)));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().domain(), "OVErrorDomain");
    EXPECT_NE(opened.error().code(), 0);
}


// One page of audio (a second) and several (three): the last page, which holds no timestamps
// of its own after a seek, is sought as exactly as the first.
class OggVorbisDecoderSeekTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(OggVorbisDecoderSeekTest, SeeksOnEveryPageDeliverWhatAContinuousDecodeDelivers)
{
    const std::size_t frames = GetParam();
    qbtest::AudioFixtureFiles files;
    const auto source = qbtest::AudioFixtureFiles::toneWithClick(frames, frames / 3);
    const std::string path = files.encode(files.writeWav("in.wav", source), "tone.ogg", "-c:a libvorbis -q:a 6");
    auto opened = platform::OggVorbisDecoder::open(path);
    ASSERT_TRUE(opened) << opened.error().description();
    auto& decoder = *opened.value();
    ASSERT_EQ(decoder.totalFrames(), std::int64_t(frames));
    const auto continuous = DecodedAudio::readAll(decoder);
    ASSERT_EQ(continuous[0].size(), frames);
    // The click lies a third of the way in, at frame 14700 of 44100 or 44100 of 132300.
    EXPECT_NEAR(double(DecodedAudio::loudest(continuous[0])), double(frames / 3), 1.0);
    // For 44100 frames the targets are 777, 22050, 41100 and 44099, the last leaving a single
    // frame to read. Each round reads to the end, so the next seek starts from a finished stream.
    for (const std::size_t target : {std::size_t(777), frames / 2, frames - 3000, frames - 1}) {
        ASSERT_TRUE(decoder.seek(std::int64_t(target)).ok()) << target;
        EXPECT_EQ(decoder.tell(), std::int64_t(target));
        const auto part = DecodedAudio::readAll(decoder);
        ASSERT_EQ(part[1].size(), frames - target) << target;
        // One frame in seven is compared. ASSERT stops at the first difference, which keeps a
        // misplaced seek from filling the log.
        for (std::size_t i = 0; i < part[1].size(); i += 7)
            ASSERT_NEAR(part[1][i], continuous[1][target + i], 1e-6) << target << "+" << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, OggVorbisDecoderSeekTest, ::testing::Values(std::size_t(44100), std::size_t(132300)));

// A chained stream whose second link is mono, at the same or half the first link's rate:
// each link is read in its own format and delivered in the first link's.
struct ChainCase {
    const char* name;
    // Sets both the rate of the second link and its number of frames, so that link lasts one
    // second in either case.
    int secondRate;
    float tolerance;   // after a seek into a link that is resampled, the resampler restarts
};

class OggVorbisDecoderChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(OggVorbisDecoderChainTest, ReadsEachLinkInItsOwnFormat)
{
    qbtest::AudioFixtureFiles files;
    const int rate = GetParam().secondRate;
    // Links of a chained Ogg stream need serial numbers of their own, hence the different offsets.
    const std::string stereo = files.encode(files.writeWav("a.wav", qbtest::AudioFixtureFiles::toneWithClick(44100, 100)),
                                            "a.ogg", "-c:a libvorbis -serial_offset 1");
    const std::string mono = files.encode(files.writeWav("b.wav", {qbtest::SignalProbe::sine(880.0, std::size_t(rate), 0.5f, rate)}, rate),
                                          "b.ogg", "-c:a libvorbis -serial_offset 2");
    auto opened = platform::OggVorbisDecoder::open(files.concatenate("chain.ogg", {stereo, mono}));
    ASSERT_TRUE(opened) << opened.error().description();
    auto& decoder = *opened.value();
    EXPECT_EQ(decoder.sampleRate(), 44100.0);
    EXPECT_EQ(decoder.channelCount(), 2u);
    // The mono link counts in the first link's rate: 22050 frames at 22050 Hz become 44100, so
    // both cases total 88200.
    EXPECT_EQ(decoder.totalFrames(), 88200);
    const auto all = DecodedAudio::readAll(decoder);
    ASSERT_EQ(all[0].size(), 88200u);
    // Measures the second half of the first link, far from the click at frame 100: 440 Hz on the
    // left and 660 Hz on the right.
    EXPECT_NEAR(qbtest::SignalProbe::toneAmplitude(all[0], 440.0, 22050, 22050), 0.25, 0.02);
    EXPECT_NEAR(qbtest::SignalProbe::toneAmplitude(all[1], 660.0, 22050, 22050), 0.25, 0.02);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(qbtest::SignalProbe::toneAmplitude(all[std::size_t(c)], 880.0, 55125, 22050), 0.5, 0.02) << c;
    // From the seam on, both channels carry the same mono signal, so they are compared for
    // equality without a tolerance.
    for (std::size_t i = 44100; i < 88200; i += 13) ASSERT_EQ(all[0][i], all[1][i]) << i;

    // Halfway through the second link, 44100 + 22050, which leaves 22050 frames to the end.
    ASSERT_TRUE(decoder.seek(66150).ok());
    EXPECT_EQ(decoder.tell(), 66150);
    const auto part = DecodedAudio::readAll(decoder);
    ASSERT_EQ(part[0].size(), 22050u);
    for (std::size_t i = 0; i < part[0].size(); i += 7)
        ASSERT_NEAR(part[0][i], all[0][66150 + i], GetParam().tolerance) << i;
}

INSTANTIATE_TEST_SUITE_P(Links, OggVorbisDecoderChainTest,
    ::testing::Values(ChainCase{"monoAtTheSameRate", 44100, 1e-6f}, ChainCase{"monoAtHalfTheRate", 22050, 0.02f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OggVorbisDecoderTest, AnUnreadableLinkIsSkippedWithOneLogLine)
{
    qbtest::AudioFixtureFiles files;
    const std::string good = files.encode(files.writeWav("a.wav", qbtest::AudioFixtureFiles::toneWithClick(44100, 100)),
                                          "a.ogg", "-c:a libvorbis -serial_offset 1");
    auto slow = qbtest::AudioFixtureFiles::readBytes(good);
    // The middle link is a copy of the good one that now claims a rate of 1 Hz. It adds nothing to
    // the length: the two good links give 2 × 44100 = 88200 frames.
    qbtest::OggPageEditor::setVorbisRate(slow, 1);
    // Made before open(), so that a line logged while opening is captured.
    const platform::LogCapture log;
    auto opened = platform::OggVorbisDecoder::open(
        files.concatenate("chain.ogg", {good, files.writeBytes("slow.ogg", slow), good}));
    ASSERT_TRUE(opened) << opened.error().description();
    EXPECT_EQ(opened.value()->totalFrames(), 88200);
    EXPECT_EQ(DecodedAudio::readAll(*opened.value())[0].size(), 88200u);
    EXPECT_EQ(log.count("Skipped 1 unreadable links"), 1u);
}

// Streams built to hurt fail to open, with the domain and a code, before anything is made
// from what they state.
struct HostileCase {
    const char* name;
    // A plain function pointer; the lambdas in the table convert to it because they capture
    // nothing.
    std::vector<std::uint8_t> (*bytes)(const qbtest::AudioFixtureFiles& files, const std::string& goodOgg);
    // A part of the error text. Domain and code are checked alike for all cases, so this is what
    // shows that the intended check refused the stream.
    const char* reason;
};

class OggVorbisDecoderHostileTest : public ::testing::TestWithParam<HostileCase> {};

// Starts from a valid file of a tenth of a second, so the table's edit is what makes it
// unacceptable.
TEST_P(OggVorbisDecoderHostileTest, FailsToOpen)
{
    qbtest::AudioFixtureFiles files;
    const std::string good = files.encode(files.writeWav("a.wav", qbtest::AudioFixtureFiles::toneWithClick(4410, 100)),
                                          "a.ogg", "-c:a libvorbis");
    ASSERT_FALSE(good.empty());
    const auto opened = platform::OggVorbisDecoder::open(files.writeBytes("hostile.ogg", GetParam().bytes(files, good)));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().domain(), "OVErrorDomain");
    EXPECT_NE(opened.error().code(), 0);
    EXPECT_NE(opened.error().description().find(GetParam().reason), std::string::npos) << opened.error().description();
}

INSTANTIATE_TEST_SUITE_P(Table, OggVorbisDecoderHostileTest,
    ::testing::Values(
        HostileCase{"oneHertz",
                    [](const qbtest::AudioFixtureFiles&, const std::string& good) {
                        auto bytes = qbtest::AudioFixtureFiles::readBytes(good);
                        qbtest::OggPageEditor::setVorbisRate(bytes, 1);
                        return bytes;
                    },
                    "sample rate of 1 Hz"},
        HostileCase{"lengthNoFileOfItsSizeHolds",
                    [](const qbtest::AudioFixtureFiles&, const std::string& good) {
                        auto bytes = qbtest::AudioFixtureFiles::readBytes(good);
                        // 2^40 frames at 44100 Hz would be about 289 days of sound, claimed by a
                        // file that holds 0.1 seconds.
                        qbtest::OggPageEditor::setLastGranule(bytes, std::int64_t(1) << 40);
                        return bytes;
                    },
                    "more than its"},
        HostileCase{"tooManyLinks",
                    [](const qbtest::AudioFixtureFiles&, const std::string& good) {
                        const auto link = qbtest::AudioFixtureFiles::readBytes(good);
                        std::vector<std::uint8_t> bytes;
                        // The bound is inclusive, so kMaxLinks + 1 copies are joined, one more
                        // than allowed.
                        for (std::size_t i = 0; i <= platform::OggVorbisDecoder::kMaxLinks; ++i)
                            bytes.insert(bytes.end(), link.begin(), link.end());
                        return bytes;
                    },
                    "links, more than"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OggVorbisDecoderTest, AStreamWithoutASizeIsReadStraightThrough)
{
    qbtest::AudioFixtureFiles files;
    const std::string path = files.encode(files.writeWav("in.wav", qbtest::AudioFixtureFiles::toneWithClick(44100, 10000)),
                                          "tone.ogg", "-c:a libvorbis -q:a 6");
    std::vector<std::uint8_t> bytes = qbtest::AudioFixtureFiles::readBytes(path);
    platform::ByteSource stream;
    // The source points to bytes without owning them; bytes is declared before the decoder and so
    // outlives it.
    stream.context = &bytes;
    // Returns 0 at or past the end and a short count near it: with 100 bytes left, a request for
    // 4096 copies 100. The clamp keeps memcpy within the vector.
    stream.read = [](void* context, std::int64_t position, void* buffer, std::int64_t count) -> std::int64_t {
        const auto& data = *static_cast<std::vector<std::uint8_t>*>(context);
        if (position >= std::int64_t(data.size())) return 0;
        count = std::min<std::int64_t>(count, std::int64_t(data.size()) - position);
        std::memcpy(buffer, data.data() + position, std::size_t(count));
        return count;
    };
    auto opened = platform::OggVorbisDecoder::open(stream, "stream");
    ASSERT_TRUE(opened) << opened.error().description();
    auto& decoder = *opened.value();
    EXPECT_FALSE(decoder.isSeekable());
    // A negative total stands for an unknown length.
    EXPECT_LT(decoder.totalFrames(), 0);
    // The refused seek must leave the position alone: the read that follows still starts at frame
    // 0 and finds the click at 10000.
    EXPECT_FALSE(decoder.seek(100).ok());
    const auto all = DecodedAudio::readAll(decoder);
    // The total is unknown beforehand, so the number of frames decoded is allowed to differ from
    // the source by 128.
    EXPECT_NEAR(double(all[0].size()), 44100.0, 128.0);
    EXPECT_NEAR(double(DecodedAudio::loudest(all[0])), 10000.0, 1.0);
}

// Encoders with a known fault stamp the audio pages with granule positions of 0 or less.
// Other players play such files by counting what they decode, and so does the decoder: the
// length, the sound and every seek are those of the same stream stamped rightly.
struct DamagedGranuleCase {
    const char* name;
    std::int64_t granule;
    bool lastKept = false;   // the last page states the true length
};

class OggVorbisDecoderDamagedGranuleTest : public ::testing::TestWithParam<DamagedGranuleCase> {};

// Opens the intact file beside its damaged copy and holds the copy to the same sound, both in one
// continuous read and after each seek.
TEST_P(OggVorbisDecoderDamagedGranuleTest, PlaysAndSeeksAsTheRightlyStampedStream)
{
    qbtest::AudioFixtureFiles files;
    const std::string good = files.encode(files.writeWav("in.wav", qbtest::AudioFixtureFiles::toneWithClick(132300, 100000)),
                                          "good.ogg", "-c:a libvorbis");
    ASSERT_FALSE(good.empty());
    std::vector<std::uint8_t> bytes = qbtest::AudioFixtureFiles::readBytes(good);
    // Rewrites the granule positions of the audio pages; with lastKept the final page keeps its
    // true one.
    qbtest::OggPageEditor::setAudioGranules(bytes, GetParam().granule, GetParam().lastKept);
    const std::string damaged = files.writeBytes("damaged.ogg", bytes);
    auto reference = platform::OggVorbisDecoder::open(good);
    ASSERT_TRUE(reference) << reference.error().description();
    auto opened = platform::OggVorbisDecoder::open(damaged);
    ASSERT_TRUE(opened) << opened.error().description();
    auto& decoder = *opened.value();
    EXPECT_TRUE(decoder.isSeekable());
    // Without a true last granule the encoder's padding of the last block is sound too.
    const std::int64_t length = reference.value()->totalFrames();
    // Up to 2048 extra frames are accepted, never fewer than the reference has.
    EXPECT_GE(decoder.totalFrames(), length);
    EXPECT_LE(decoder.totalFrames(), length + 2048);
    const auto expected = DecodedAudio::readAll(*reference.value());
    const auto all = DecodedAudio::readAll(decoder);
    // The stated length must equal what a full read delivers, padding included.
    ASSERT_EQ(std::int64_t(all[0].size()), decoder.totalFrames());
    // The copy is cut to the reference length before comparing, because it may run on into the
    // padding.
    for (std::size_t c = 0; c < 2; ++c)
        EXPECT_LT(qbtest::SignalProbe::largestDifference(std::vector<float>(all[c].begin(), all[c].begin() + length), expected[c]),
                  1e-6)
            << "channel " << c;
    // The order mixes forward and backward seeks, such as 99900 and then 5000. Frame 99900 puts
    // the click at 100000 inside the 256 frames read, and length - 256 ends the last read exactly
    // at the reference length.
    for (const std::int64_t frame : {std::int64_t(0), std::int64_t(777), std::int64_t(64000), std::int64_t(99900),
                                     std::int64_t(5000), length - 256}) {
        ASSERT_TRUE(decoder.seek(frame).ok()) << frame;
        EXPECT_EQ(decoder.tell(), frame);
        platform::AudioBufferStorage storage(2, 256);
        platform::AudioBuffers part = storage.sized(256);
        std::uint32_t frames = 256;
        ASSERT_TRUE(decoder.read(part, frames).ok()) << frame;
        ASSERT_EQ(frames, 256u) << frame;
        for (std::uint32_t i = 0; i < frames; ++i)
            ASSERT_NEAR(part.channel(0)[i], expected[0][std::size_t(frame) + i], 1e-6) << frame << " + " << i;
    }
}

// -1 is a special value in Ogg, the mark of a page on which no packet ends, so it is tried apart
// from 0 and from another negative. The last two cases leave the final page truthful.
INSTANTIATE_TEST_SUITE_P(Table, OggVorbisDecoderDamagedGranuleTest,
                         ::testing::Values(DamagedGranuleCase{"zero", 0}, DamagedGranuleCase{"minusOne", -1},
                                           DamagedGranuleCase{"negative", -4096},
                                           DamagedGranuleCase{"zeroButTheLast", 0, true},
                                           DamagedGranuleCase{"negativeButTheLast", -4096, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
