/*
 * Checks a reader of movie sound against signals whose samples are known, so that a wrong position
 * shows as a wrong value. The fixture encodes a generated signal into a movie, opens it by URL or
 * as an asset in memory, and compares what is read with the source at the stated frame. The
 * position lives in the reader: a read moves it on and setCurrentFrame places it for the next
 * read. Around this the tests seek both ways, mix two sound tracks, take the data away during play
 * and try files that must not open.
 */
#include "Classes/QBFilePlayer/AVFileReader.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include "Support/AudioFixtureFiles.h"
#include "Support/SignalProbe.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// 3 x 44,100 frames.
constexpr std::size_t kMovieFrames = 132300;  // three seconds

DJFileReaderOptions realTime()
{
    DJFileReaderOptions options;
    options.isRealTime = true;
    return options;
}

/// A stereo signal whose samples tell the frames apart: a slow ramp on the left, a falling
/// one on the right.
std::vector<std::vector<float>> positionSignal(std::size_t frames)
{
    std::vector<std::vector<float>> channels(2, std::vector<float>(frames));
    for (std::size_t i = 0; i < frames; ++i) {
        // The left ramp repeats every 25,000 frames and the right every 17,000, so the pair
        // repeats only after 425,000, well beyond the movie. Frames 5000 and 30000 both have -0.3
        // on the left, but about 0.21 and -0.26 on the right. One step of either ramp is larger
        // than a 16-bit step, so neighbouring frames stay different in the file.
        channels[0][i] = float(i % 25000) / 25000.0f - 0.5f;
        channels[1][i] = 0.5f - float(i % 17000) / 17000.0f;
    }
    return channels;
}

/// A movie with a video track first and the signal as 16-bit PCM sound, made by ffmpeg.
class AVFileReaderTest : public ::testing::Test {
protected:
    qbtest::AudioFixtureFiles files;
    std::vector<std::vector<float>> source = positionSignal(kMovieFrames);
    std::string movie;
    const platform::StreamFormat format = platform::StreamFormat::render(2);
    platform::AudioBufferStorage storage{2, 8192};

    void SetUp() override
    {
        const std::string wav = files.writeWav("sound.wav", source);
        // The colour source has no end of its own, so -shortest closes the movie with the sound.
        // PCM keeps the samples intact, which is what allows expectRead to ask for equality.
        movie = files.encode(wav, "clip.mov",
                             "-f lavfi -i color=c=black:s=32x32:r=10 -map 1:v -map 0:a -c:v mpeg4 -c:a pcm_s16le "
                             "-shortest");
        // A fatal failure in SetUp keeps the test body from running without a movie.
        ASSERT_FALSE(movie.empty());
    }

    platform::Ref<AVFileReader> openMovie(DJFileReaderOptions options = realTime())
    {
        platform::Error error;
        auto reader = AVFileReader::readerWithURL(platform::URL::fileURL(movie), &format, options, &error);
        // The fatal ASSERT form needs a function that returns void. This one records the failure
        // and still hands back the null reader, so a caller has to check it before use.
        EXPECT_TRUE(reader) << error.description();
        return reader;
    }

    /// Reads `frames` frames and checks that they are the source's from `position` on.
    void expectRead(AVFileReader& reader, std::int64_t position, std::uint32_t frames)
    {
        platform::AudioBuffers buffers = storage.sized(frames);
        // Goes in as the number of frames wanted and comes back as the number delivered.
        std::uint32_t delivered = frames;
        ASSERT_TRUE(reader.readAudioIntoBuffer(buffers, delivered));
        ASSERT_EQ(delivered, frames);
        // The source goes through the same 16-bit rounding as the file before the comparison. A
        // mismatch leaves this helper at the first wrong sample, but the calling test goes on.
        for (std::uint32_t c = 0; c < 2; ++c)
            for (std::uint32_t i = 0; i < frames; ++i)
                ASSERT_EQ(buffers.channel(c)[i], qbtest::AudioFixtureFiles::quantized(source[c][position + i]))
                    << "channel " << c << " frame " << position + i;
        EXPECT_EQ(reader.currentFrame(), position + frames);
    }
};

TEST_F(AVFileReaderTest, ReadsTheSoundOfAMovieSampleExact)
{
    auto reader = openMovie();
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->isValid());
    EXPECT_FALSE(reader->requiresSeekingOffsetFrames());
    EXPECT_EQ(reader->sampleRate(), 44100.0f);
    EXPECT_EQ(reader->fileFrameCount(), std::int64_t(kMovieFrames));
    expectRead(*reader, 0, 4096);
    // No seek in between: the second read has to begin exactly where the first one ended.
    expectRead(*reader, 4096, 4096);
}

struct SeekCase {
    std::int64_t from;
    std::int64_t to;
};
class AVFileReaderSeekTest : public AVFileReaderTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(AVFileReaderSeekTest, LandsOnTheFrameAskedFor)
{
    auto reader = openMovie();
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->setCurrentFrame(GetParam().from));
    expectRead(*reader, GetParam().from, 256);
    // The read before this has moved the reader on by 256 frames, so the jump starts from there.
    // In the case 100000 to 95000 it goes back 5,256 frames, not 5,000.
    ASSERT_TRUE(reader->setCurrentFrame(GetParam().to));
    EXPECT_EQ(reader->currentFrame(), GetParam().to);
    // Past the end of the backward-jump window, and back to decoding.
    for (int i = 0; i < 8; ++i) expectRead(*reader, GetParam().to + i * 4096, 4096);
}

// Each target must leave room for the eight reads of 4,096 frames that follow it. The highest,
// 95000, ends at 127,768, inside the movie's 132,300 frames.
INSTANTIATE_TEST_SUITE_P(Table, AVFileReaderSeekTest,
                         ::testing::Values(SeekCase{100000, 95000},   // short jump back: served from the window
                                           SeekCase{100000, 90000},   // more than 8,192 back: sought directly
                                           SeekCase{12000, 10000},    // the window would start before 0
                                           SeekCase{5000, 60000},     // forwards
                                           SeekCase{40000, 40000}));  // where it stands

TEST_F(AVFileReaderTest, ReversePlayStepsBackThroughTheWindow)
{
    auto reader = openMovie();
    ASSERT_TRUE(reader);
    // Each read ends 512 frames ahead of its start and the next begins 512 before it, so every
    // further seek goes back 1,024 frames. The walk covers about 40,000 frames, several times the
    // 8,192 that a short jump may span.
    for (std::int64_t position = 100000; position > 60000; position -= 512) {
        ASSERT_TRUE(reader->setCurrentFrame(position));
        expectRead(*reader, position, 512);
    }
}

TEST_F(AVFileReaderTest, ANonRealTimeReaderTakesTheCachedCount)
{
    DJFileReaderOptions options;
    // Deliberately not the movie's real length, so the answer shows where it came from. With
    // isRealTime set, the same cached value is passed over and the movie's own count is given.
    options.cachedFileFrameCount = 1000;
    EXPECT_EQ(openMovie(options)->fileFrameCount(), 1000);
    options.isRealTime = true;
    EXPECT_EQ(openMovie(options)->fileFrameCount(), std::int64_t(kMovieFrames));
}

TEST_F(AVFileReaderTest, KeepsItsFormatWhenAskedForAnother)
{
    auto reader = openMovie();
    ASSERT_TRUE(reader);
    // Has to exist before the call whose warning it is to catch.
    const platform::LogCapture log;
    reader->setRenderFormat(platform::StreamFormat::render(4));
    EXPECT_TRUE(log.contains("Warning: setFormat called but not supported by AVFileReader"));
    EXPECT_EQ(reader->renderFormat(), format);
}

// A movie with a second sound track (a commentary, a second language) plays both: the reader
// delivers their sum, for as long as the longer lasts, wherever it is sought.
TEST(AVFileReaderMixTest, AMovieWithTwoSoundTracksPlaysTheirMix)
{
    // Two seconds, as long as the video made with d=2. The option -shortest is left out here
    // because it would end the movie with the shorter sound track.
    constexpr std::size_t kFrames = 88200;
    constexpr std::size_t kShorter = 66150;   // the first track ends three quarters in
    qbtest::AudioFixtureFiles files;
    const auto first = positionSignal(kShorter);
    // The ramps stay within 0.5 and this tone within 0.25, so the sum reaches 0.75 at most and
    // does not clip.
    const std::vector<std::vector<float>> second(2, qbtest::SignalProbe::sine(1000.0, kFrames, 0.25f));
    const std::string two = files.writeWav("two.wav", second);
    const std::string movie = files.encode(files.writeWav("one.wav", first), "two tracks.mov",
                                           "-i '" + two + "' -f lavfi -i color=c=black:s=32x32:r=10:d=2 "
                                           "-map 2:v -map 0:a -map 1:a -c:v mpeg4 -c:a pcm_s16le");
    ASSERT_FALSE(movie.empty());
    const platform::StreamFormat format = platform::StreamFormat::render(2);
    platform::Error error;
    auto reader = AVFileReader::readerWithURL(platform::URL::fileURL(movie), &format, realTime(), &error);
    ASSERT_TRUE(reader) << error.description();
    EXPECT_EQ(reader->fileFrameCount(), std::int64_t(kFrames));
    // Past its end the first track counts as zero: at frame 70000 the expected value is the second
    // track alone.
    const auto mixAt = [&](std::uint32_t c, std::size_t i) {
        const float own = i < kShorter ? qbtest::AudioFixtureFiles::quantized(first[c][i]) : 0.0f;
        return own + qbtest::AudioFixtureFiles::quantized(second[c][i]);
    };
    platform::AudioBufferStorage storage(2, 4096);
    // The four starts cover the beginning, a place where both tracks sound, the end of the first
    // track and the end of the movie. From 65150 the first track stops 1,000 frames into the read;
    // from 88100 only 100 frames are left, so the read must come back short.
    for (const std::size_t from : {std::size_t(0), std::size_t(50000), kShorter - 1000, kFrames - 100}) {
        ASSERT_TRUE(reader->setCurrentFrame(std::int64_t(from)));
        platform::AudioBuffers buffers = storage.sized(4096);
        std::uint32_t frames = 4096;
        ASSERT_TRUE(reader->readAudioIntoBuffer(buffers, frames));
        ASSERT_EQ(frames, std::min<std::size_t>(4096, kFrames - from)) << from;
        for (std::uint32_t c = 0; c < 2; ++c)
            for (std::uint32_t i = 0; i < frames; ++i)
                ASSERT_NEAR(buffers.channel(c)[i], mixAt(c, from + i), 1e-6) << "channel " << c << " frame " << from + i;
    }
}

/// An opened asset in memory: a movie's bytes followed by bytes that are not its own.
/// Records how far reads reached, and can be made to answer nothing.
struct MemoryAsset {
    enum class State { healthy, unreadable };
    std::vector<char> bytes;
    // What the asset reports as its size. It is smaller than the bytes held, so a read beyond it
    // would still find data and be caught by furthestRead instead of merely coming up short.
    std::int64_t payloadLength = 0;
    // The highest end of range asked for, not delivered, so a request that crosses the end counts
    // in full.
    std::int64_t furthestRead = 0;
    State state = State::healthy;

    static std::int64_t read(void* context, std::int64_t position, void* buffer, std::int64_t count)
    {
        auto& asset = *static_cast<MemoryAsset*>(context);
        // A negative answer is an error, while 0 means that no bytes are left; the reader has to
        // tell the two apart.
        if (asset.state == State::unreadable) return -1;
        asset.furthestRead = std::max(asset.furthestRead, position + count);
        // A position beyond the stored bytes gives 0 available instead of a negative count, and
        // then nothing is copied.
        const std::int64_t available = std::max<std::int64_t>(0, std::int64_t(asset.bytes.size()) - position);
        const std::int64_t n = std::min(count, available);
        if (n > 0) std::memcpy(buffer, asset.bytes.data() + position, std::size_t(n));
        return std::max<std::int64_t>(0, n);
    }
    static std::int64_t size(void* context) { return static_cast<MemoryAsset*>(context)->payloadLength; }
    // Carries a bare pointer to this object, so the asset must stay in place and outlive any
    // reader opened on it.
    platform::ByteSource source() { return {&MemoryAsset::read, &MemoryAsset::size, this}; }

    void load(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        payloadLength = std::int64_t(bytes.size());
        // Filler behind the payload, added after payloadLength is taken so that it is not part of
        // the reported size.
        bytes.insert(bytes.end(), 65536, '\x7f');
    }
};

class AVFileReaderAssetTest : public AVFileReaderTest {
protected:
    MemoryAsset asset;

    platform::Ref<AVFileReader> openAsset()
    {
        platform::Error error;
        // The fixture creates nothing at this path, so the sound has to come from the asset's
        // bytes.
        auto reader = AVFileReader::readerWithAsset(asset.source(), platform::URL::fileURL("/library/clip.mov"),
                                                    &format, realTime(), &error);
        EXPECT_TRUE(reader) << error.description();
        return reader;
    }
};

TEST_F(AVFileReaderAssetTest, ReadsAnOpenedAssetAndNeverPastItsPayload)
{
    asset.load(movie);
    auto reader = openAsset();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->fileFrameCount(), std::int64_t(kMovieFrames));
    expectRead(*reader, 0, 4096);
    ASSERT_TRUE(reader->setCurrentFrame(std::int64_t(kMovieFrames) - 4096));
    expectRead(*reader, std::int64_t(kMovieFrames) - 4096, 4096);
    std::uint32_t frames = 4096;
    platform::AudioBuffers buffers = storage.sized(frames);
    // The read before ended on the last frame, so this one starts at the end: it succeeds with 0
    // frames, unlike a failed read, which returns false.
    EXPECT_TRUE(reader->readAudioIntoBuffer(buffers, frames));
    EXPECT_EQ(frames, 0u);
    EXPECT_LE(asset.furthestRead, asset.payloadLength);
}

TEST_F(AVFileReaderAssetTest, ARefusedSeekGivesSilenceUntilASeekSucceeds)
{
    asset.load(movie);
    auto reader = openAsset();
    ASSERT_TRUE(reader);
    expectRead(*reader, 0, 4096);

    // The asset stops answering: the read fails rather than passing for the end of the data.
    asset.state = MemoryAsset::State::unreadable;
    // The seek is still accepted although the asset no longer answers; the trouble shows at the
    // read that follows.
    ASSERT_TRUE(reader->setCurrentFrame(100000));
    platform::AudioBuffers buffers = storage.sized(4096);
    std::uint32_t frames = 4096;
    EXPECT_FALSE(reader->readAudioIntoBuffer(buffers, frames));
    EXPECT_EQ(frames, 0u);
    EXPECT_FALSE(reader->isValid());

    // It cannot be opened again to seek: the seek is refused and reads give silence.
    EXPECT_FALSE(reader->setCurrentFrame(50000));
    EXPECT_TRUE(reader->isStale());
    for (std::int64_t position = 50000; position < 50000 + 3 * 4096; position += 4096) {
        // Filled with a value other than silence, so that the zeros checked below must have been
        // written by the read.
        std::fill(buffers.channel(0), buffers.channel(0) + 4096, 1.0f);
        frames = 4096;
        ASSERT_TRUE(reader->readAudioIntoBuffer(buffers, frames));
        ASSERT_EQ(frames, 4096u);
        EXPECT_TRUE(std::all_of(buffers.channel(0), buffers.channel(0) + 4096, [](float v) { return v == 0.0f; }));
        // The refused target still counts as the caller's position and moves on with the silence:
        // 54,096, then 58,192, then 62,288. Sound resumes from the last of these.
        EXPECT_EQ(reader->currentFrame(), position + 4096);
    }

    // Once the asset answers again, the next read seeks and plays from where the caller is.
    asset.state = MemoryAsset::State::healthy;
    expectRead(*reader, 50000 + 3 * 4096, 4096);
    EXPECT_FALSE(reader->isStale());
    EXPECT_TRUE(reader->isValid());
}

TEST(AVFileReaderOpenTest, AReaderThatNeverOpenedIsNeverValid)
{
    // Made directly and not through a factory, so no file was ever behind it. Its reads fail with
    // 0 frames, whereas a reader that was open and then refused a seek delivers silence.
    auto reader = platform::make<AVFileReader>();
    EXPECT_FALSE(reader->isValid());
    EXPECT_EQ(reader->fileFrameCount(), 0);
    EXPECT_FALSE(reader->setCurrentFrame(1000));
    platform::AudioBufferStorage storage(2, 512);
    platform::AudioBuffers buffers = storage.sized(512);
    std::uint32_t frames = 512;
    EXPECT_FALSE(reader->readAudioIntoBuffer(buffers, frames));
    EXPECT_EQ(frames, 0u);
}

enum class BadMovie { missing, randomBytes, videoOnly };
class AVFileReaderBadMovieTest : public ::testing::TestWithParam<BadMovie> {};

TEST_P(AVFileReaderBadMovieTest, FailsWithItsLogLine)
{
    qbtest::AudioFixtureFiles files;
    // Nothing is written under this name, which is the missing case; the other two replace the
    // path.
    std::string path = files.folder().pathOf("missing.mov");
    if (GetParam() == BadMovie::randomBytes) {
        std::vector<std::uint8_t> bytes(20000);
        std::uint32_t state = 12345;
        // A fixed starting value and unsigned arithmetic, which wraps, give the same noise on
        // every run. The top byte is used because the low bits of such a generator repeat after
        // short periods.
        for (auto& byte : bytes) byte = std::uint8_t((state = state * 1664525u + 1013904223u) >> 24);
        path = files.writeBytes("noise.mov", bytes);
    } else if (GetParam() == BadMovie::videoOnly) {
        const std::string wav = files.writeWav("short.wav", positionSignal(4410));
        // Maps only the video, so the result is a proper movie that has no sound track to read.
        path = files.encode(wav, "silent.mov", "-f lavfi -i color=c=black:s=32x32:r=10:d=1 -map 1:v -c:v mpeg4");
        ASSERT_FALSE(path.empty());
    }
    const platform::LogCapture log;
    platform::Error error;
    const platform::StreamFormat format = platform::StreamFormat::render(2);
    EXPECT_FALSE(AVFileReader::readerWithURL(platform::URL::fileURL(path), &format, realTime(), &error));
    EXPECT_TRUE(log.contains("Error: could not create asset for URL:"));
    EXPECT_FALSE(error.description().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, AVFileReaderBadMovieTest,
                         ::testing::Values(BadMovie::missing, BadMovie::randomBytes, BadMovie::videoOnly));

}  // namespace
