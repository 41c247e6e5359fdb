/*
 * Writes small audio files with known contents, opens them with the decoder and compares what it
 * delivers with what was written. A click at a known frame shows shifts in time, frame counts show
 * padding or missing ends, and pure tones show mixed-up channels or gaps. Most tests take the same
 * path: fixture files make a WAV, which may be encoded or altered byte by byte, then open, an
 * optional setClientFormat, and reading to the end. Further tests give the decoder damaged or
 * lying files, and expect either an error that names the file or just the frames that are really
 * there.
 */
#include "Platform/Audio/AudioFileDecoder.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioError.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Media/FFmpegLibrary.h"

#include <gtest/gtest.h>

#include "Support/AllocationWatch.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/DecodedAudio.h"
#include "Support/SignalProbe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

// Two seconds at 44100 Hz, with the click about 0.68 s in, well away from both ends.
constexpr std::size_t kFrames = 88200;
constexpr std::size_t kClick = 30000;

using qbtest::DecodedAudio;


struct FormatCase {
    const char* name;
    const char* file;        // the extension picks the container
    const char* arguments;   // ffmpeg codec arguments; empty: the WAV itself
    // Picks the tolerances: a lossless file must give back every sample exactly and at its place,
    // a lossy one may be slightly off.
    bool lossless;
};

class AudioFileDecoderFormatTest : public ::testing::TestWithParam<FormatCase> {
protected:
    // Each case gets its own files and a freshly opened decoder. A failed ASSERT here keeps the
    // test body from running, so the bodies use decoder without checking it.
    void SetUp() override
    {
        source = qbtest::AudioFixtureFiles::toneWithClick(kFrames, kClick);
        const std::string wav = files.writeWav("source.wav", source);
        path = std::string(GetParam().arguments).empty() ? wav : files.encode(wav, GetParam().file, GetParam().arguments);
        ASSERT_FALSE(path.empty());
        auto opened = platform::AudioFileDecoder::open(path);
        ASSERT_TRUE(opened) << opened.error().description();
        decoder = std::move(opened.value());
    }

    // Declared before the decoder, and so destroyed after it.
    qbtest::AudioFixtureFiles files;
    std::vector<std::vector<float>> source;
    std::string path;
    std::unique_ptr<platform::AudioFileDecoder> decoder;
};

TEST_P(AudioFileDecoderFormatTest, StartsAtTheFirstRealSample)
{
    EXPECT_EQ(decoder->fileFormat().sampleRate, 44100.0);
    EXPECT_EQ(decoder->fileFormat().channelCount, 2u);
    const auto decoded = DecodedAudio::readAll(*decoder);
    // Makes sure the click and some frames after it were decoded, so that the search for the
    // loudest frame below has something to find.
    ASSERT_GE(decoded[0].size(), kClick + 1000);
    // Priming and decoder delay never show: the click sits where it was written.
    EXPECT_NEAR(double(DecodedAudio::loudest(decoded[0])), double(kClick), GetParam().lossless ? 0.0 : 1.0);
    EXPECT_NEAR(double(decoded[0].size()), double(kFrames), GetParam().lossless ? 0.0 : 1152.0);
    EXPECT_NEAR(double(decoder->lengthFrames()), double(kFrames), GetParam().lossless ? 0.0 : 1152.0);
    if (GetParam().lossless)
        for (std::size_t i = 0; i < kFrames; i += 101) {
            // The WAV holds 16-bit samples, so the comparison is with the quantized source rather
            // than the original floats. A stride of 101 frames samples the whole length in 874
            // steps.
            ASSERT_EQ(decoded[0][i], qbtest::AudioFixtureFiles::quantized(source[0][i])) << i;
            ASSERT_EQ(decoded[1][i], qbtest::AudioFixtureFiles::quantized(source[1][i])) << i;
        }
}

TEST_P(AudioFileDecoderFormatTest, SeekDeliversWhatAContinuousDecodeDelivers)
{
    // This leaves the decoder at its end, so the first seek, to frame 0, also shows that it can
    // start over from there.
    const auto continuous = DecodedAudio::readAll(*decoder);
    // The start, a place near it and one past the middle. Even the last target plus 1000 frames
    // stays below the shortest length the test above accepts (88200 - 1152), so each read must be
    // full.
    for (const std::int64_t target : {std::int64_t(0), std::int64_t(777), std::int64_t(50001)}) {
        ASSERT_TRUE(decoder->seek(target).ok());
        EXPECT_EQ(decoder->tell(), target);
        platform::AudioBufferStorage storage(2, 1000);
        platform::AudioBuffers buffers = storage.sized(1000);
        // Goes in as the number of frames wanted and comes back as the number delivered.
        std::uint32_t frames = 1000;
        ASSERT_TRUE(decoder->read(buffers, frames).ok());
        ASSERT_EQ(frames, 1000u);
        EXPECT_EQ(decoder->tell(), target + 1000);
        // A lossy decoder restarted after a flush may differ in its first frame's last bits.
        const double tolerance = GetParam().lossless ? 0.0 : 2e-3;
        // Comparing the second channel also catches a seek that restores only the first.
        for (std::uint32_t i = 0; i < frames; ++i)
            ASSERT_NEAR(buffers.channel(1)[i], continuous[1][std::size_t(target) + i], tolerance) << target << "+" << i;
    }
}

// The name becomes the suffix of the test's name, so it must be unique within the table and made
// of letters and digits. Two cases may share tone.m4a, because each has files of its own.
INSTANTIATE_TEST_SUITE_P(Formats, AudioFileDecoderFormatTest,
    ::testing::Values(FormatCase{"wav", "source.wav", "", true},
                      FormatCase{"aiff", "tone.aiff", "-c:a pcm_s16be", true},
                      FormatCase{"aifc", "tone.aifc", "-c:a pcm_s16le -f aiff", true},
                      FormatCase{"caf", "tone.caf", "-c:a pcm_s16le", true},
                      FormatCase{"flac", "tone.flac", "-c:a flac", true},
                      FormatCase{"alac", "tone.m4a", "-c:a alac", true},
                      FormatCase{"mp3", "tone.mp3", "-c:a libmp3lame -b:a 192k", false},
                      FormatCase{"aac", "tone.m4a", "-c:a aac -b:a 192k", false},
                      FormatCase{"movie", "tone.mov", "-c:a aac -b:a 192k", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Lossy encoders pad the start (their delay) and the end (to fill the last packet); the
// LAME tag of an MP3 and the edit list of an MPEG-4 file say how much, so a file reports and
// delivers exactly the frames its encoder was given, and a loop at its end stays in time.
struct ExactLengthCase {
    const char* name;
    const char* file;
    const char* arguments;
    int sampleRate;
    std::size_t channels;
    std::size_t frames;      // odd counts, so the end padding is never a whole packet
};

class AudioFileDecoderExactLengthTest : public ::testing::TestWithParam<ExactLengthCase> {};

TEST_P(AudioFileDecoderExactLengthTest, ReportsAndDeliversTheFramesTheEncoderWasGiven)
{
    const ExactLengthCase& c = GetParam();
    // Puts the click four fifths of the way in: for 54441 frames that is 54441 - 10888 = 43553. A
    // wrong start moves it, while a wrong end shows in the length.
    const std::size_t click = c.frames - c.frames / 5;
    qbtest::AudioFixtureFiles files;
    auto source = qbtest::AudioFixtureFiles::toneWithClick(c.frames, click, double(c.sampleRate));
    // The generated tone has two channels; a mono case keeps just the first.
    source.resize(c.channels);
    const std::string path = files.encode(files.writeWav("given.wav", source, c.sampleRate), c.file, c.arguments);
    ASSERT_FALSE(path.empty());
    auto opened = platform::AudioFileDecoder::open(path);
    ASSERT_TRUE(opened) << opened.error().description();
    auto& decoder = *opened.value();
    ASSERT_EQ(decoder.fileFormat().sampleRate, double(c.sampleRate));
    // The length must be right before anything is decoded, so it has to come from what the file
    // states.
    EXPECT_EQ(decoder.lengthFrames(), std::int64_t(c.frames));
    const auto decoded = DecodedAudio::readAll(decoder, 1);
    EXPECT_EQ(decoded[0].size(), c.frames);
    EXPECT_NEAR(double(DecodedAudio::loudest(decoded[0])), double(click), 1.0);
    // The end is the same after a seek close to it.
    constexpr std::int64_t kTail = 700;
    // Of 54441 frames, a seek to 53741 leaves exactly 700. End padding that is trimmed only in a
    // continuous decode would show up here as extra frames.
    ASSERT_TRUE(decoder.seek(std::int64_t(c.frames) - kTail).ok());
    EXPECT_EQ(std::int64_t(DecodedAudio::readAll(decoder, 1)[0].size()), kTail);
    EXPECT_EQ(decoder.tell(), std::int64_t(c.frames));
}

// With the time scale set to the sample rate, one tick is one frame and 54441 can be stated
// exactly. In milliseconds a tick would be 44.1 frames, and the edit list could only come near it.
INSTANTIATE_TEST_SUITE_P(Formats, AudioFileDecoderExactLengthTest,
    ::testing::Values(ExactLengthCase{"mp3Cbr", "cbr.mp3", "-c:a libmp3lame -b:a 192k", 44100, 2, 54441},
                      ExactLengthCase{"mp3Vbr", "vbr.mp3", "-c:a libmp3lame -q:a 2", 44100, 2, 70001},
                      ExactLengthCase{"mp3Mpeg2Mono", "mono.mp3", "-c:a libmp3lame -b:a 64k", 22050, 1, 27221},
                      ExactLengthCase{"mp3At48kHz", "high.mp3", "-c:a libmp3lame -b:a 320k", 48000, 2, 59257},
                      ExactLengthCase{"mp3WithTags", "tagged.mp3",
                                      "-c:a libmp3lame -b:a 128k -id3v2_version 3 -metadata title=Intro -metadata artist=Band",
                                      44100, 2, 45679},
                      // The edit list counts in the movie's time scale (milliseconds unless set).
                      ExactLengthCase{"aacInMpeg4", "tone.m4a", "-c:a aac -b:a 192k -movie_timescale 44100", 44100, 2, 54441},
                      ExactLengthCase{"aacInMovie", "tone.mov", "-c:a aac -b:a 192k -movie_timescale 48000", 48000, 2, 61111}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFileDecoderTest, FileAt48kHzDeliversTheRenderRateAtTheRightLength)
{
    qbtest::AudioFixtureFiles files;
    const auto source = qbtest::AudioFixtureFiles::toneWithClick(96000, 24000, 48000.0);
    auto opened = platform::AudioFileDecoder::open(files.writeWav("48k.wav", source, 48000));
    ASSERT_TRUE(opened) << opened.error().description();
    auto& decoder = *opened.value();
    // Asked before the client format is set, the length counts frames at the file's own rate.
    EXPECT_EQ(decoder.lengthFrames(), 96000);
    ASSERT_TRUE(decoder.setClientFormat(platform::StreamFormat::render(2)).ok());
    const auto decoded = DecodedAudio::readAll(decoder);
    // 96000 frames at 48000 Hz last two seconds, which is 88200 frames at 44100 Hz; the click
    // moves from 24000 to 22050 by the same ratio. The two frames of slack are for the rate
    // conversion.
    EXPECT_NEAR(double(decoded[0].size()), 88200.0, 2.0);
    EXPECT_NEAR(double(DecodedAudio::loudest(decoded[0])), 22050.0, 2.0);
}

TEST(AudioFileDecoderTest, MonoFileFillsEveryClientChannelAlike)
{
    qbtest::AudioFixtureFiles files;
    const auto stereo = qbtest::AudioFixtureFiles::toneWithClick(10000, 5000);
    auto opened = platform::AudioFileDecoder::open(files.writeWav("mono.wav", {stereo[0]}));
    ASSERT_TRUE(opened);
    auto& decoder = *opened.value();
    EXPECT_EQ(decoder.fileFormat().channelCount, 1u);
    ASSERT_TRUE(decoder.setClientFormat(platform::StreamFormat::render(2)).ok());
    const auto decoded = DecodedAudio::readAll(decoder);
    ASSERT_EQ(decoded[0].size(), 10000u);
    // The channels are compared whole and exactly: the mono signal is copied to both, not panned
    // or scaled, as the check against the quantized source below confirms.
    EXPECT_EQ(decoded[0], decoded[1]);
    EXPECT_EQ(decoded[0][123], qbtest::AudioFixtureFiles::quantized(stereo[0][123]));
}

// Hears what the decoder decodes before it converts the rate: every frame at the file's own
// rate, once and in order, while reads deliver the client's rate.
struct HeardFrames {
    std::vector<std::vector<float>> channels;
    std::vector<double> rates;

    // Matches the plain function pointer the decoder takes, so the object arrives as context.
    // Successive calls append, which makes a repeated, missing or misplaced run of frames show
    // when the whole is compared with the file.
    static void hear(void* context, const float* const* channels, std::uint32_t channelCount, std::uint32_t frames,
                     double sampleRate)
    {
        auto& heard = *static_cast<HeardFrames*>(context);
        heard.channels.resize(channelCount);
        for (std::uint32_t c = 0; c < channelCount; ++c)
            heard.channels[c].insert(heard.channels[c].end(), channels[c], channels[c] + frames);
        // One entry per call, so that a single call with the wrong rate is enough to fail the
        // test.
        heard.rates.push_back(sampleRate);
    }
};

struct ObservedRateCase {
    const char* name;
    int fileRate;
    double clientRate;
    std::uint32_t fileChannels;
};

class AudioFileDecoderObserverTest : public ::testing::TestWithParam<ObservedRateCase> {};

TEST_P(AudioFileDecoderObserverTest, HearsEveryFrameAtTheFilesRateBeforeTheRateIsConverted)
{
    const ObservedRateCase& c = GetParam();
    qbtest::AudioFixtureFiles files;
    // Two seconds at any file rate, so the click at frame 30000 lies inside even the shortest file
    // of 88200 frames.
    auto source = qbtest::AudioFixtureFiles::toneWithClick(std::size_t(c.fileRate) * 2, 30000, c.fileRate);
    source.resize(c.fileChannels);
    const std::string path = files.writeWav("heard.wav", source, c.fileRate);
    // A separate plain read of the file, without a client format, gives the frames the observer is
    // expected to hear.
    const std::vector<std::vector<float>> fileFrames = DecodedAudio::readFile(path);

    auto opened = platform::AudioFileDecoder::open(path);
    ASSERT_TRUE(opened) << opened.error().description();
    auto& decoder = *opened.value();
    // The client asks for two channels even when the file has one, so the mono case tells whether
    // the observer hears the file's channels or the client's.
    ASSERT_TRUE(decoder.setClientFormat(platform::StreamFormat{c.clientRate, 2, platform::SampleLayout::nonInterleaved}).ok());
    HeardFrames heard;
    // Set before the first read, because the comparison below needs every frame from the very
    // start.
    decoder.setDecodedFramesObserver(&HeardFrames::hear, &heard);
    const auto delivered = DecodedAudio::readAll(decoder);
    // At 96000 Hz, 192000 frames become 192000 * 22050 / 96000 = 44100.
    EXPECT_NEAR(double(delivered[0].size()), double(fileFrames[0].size()) * c.clientRate / c.fileRate, 2.0);
    if (c.clientRate == double(c.fileRate)) {
        // Nothing is converted, so nothing is heard: the delivered frames are the file's.
        EXPECT_TRUE(heard.channels.empty());
        return;
    }
    // A mono file is heard as its one channel, which every client channel then carries.
    ASSERT_EQ(heard.channels.size(), c.fileChannels);
    for (std::uint32_t channel = 0; channel < c.fileChannels; ++channel)
        EXPECT_EQ(heard.channels[channel], fileFrames[channel]) << "channel " << channel;
    EXPECT_TRUE(std::all_of(heard.rates.begin(), heard.rates.end(), [&](double rate) { return rate == c.fileRate; }));

    // Stopped, it hears nothing more.
    heard = {};
    // A null function ends the observation, whatever the context. Reading the file again from
    // frame 0 converts the same frames as before, so an observer still in place would fill heard.
    decoder.setDecodedFramesObserver(nullptr, &heard);
    ASSERT_TRUE(decoder.seek(0).ok());
    DecodedAudio::readAll(decoder);
    EXPECT_TRUE(heard.channels.empty());
}

INSTANTIATE_TEST_SUITE_P(Rates, AudioFileDecoderObserverTest,
                         ::testing::Values(ObservedRateCase{"stereo44100To22050", 44100, 22050.0, 2},
                                           ObservedRateCase{"stereo96000To22050", 96000, 22050.0, 2},
                                           ObservedRateCase{"mono48000To22050", 48000, 22050.0, 1},
                                           ObservedRateCase{"stereo44100Unconverted", 44100, 44100.0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads out of `bytes`, which must outlive the source.
platform::ByteSource sourceOver(std::vector<std::uint8_t>& bytes)
{
    // The source keeps only a pointer to the vector, and both callbacks look up its size on each
    // call.
    platform::ByteSource source;
    source.context = &bytes;
    source.read = [](void* context, std::int64_t position, void* buffer, std::int64_t count) -> std::int64_t {
        auto& data = *static_cast<std::vector<std::uint8_t>*>(context);
        // A read at or past the end returns 0. One that crosses the end is cut short: with 100
        // bytes, 32 asked for at position 90 give 10.
        if (position >= std::int64_t(data.size())) return 0;
        count = std::min<std::int64_t>(count, std::int64_t(data.size()) - position);
        std::memcpy(buffer, data.data() + position, std::size_t(count));
        return count;
    };
    source.size = [](void* context) { return std::int64_t(static_cast<std::vector<std::uint8_t>*>(context)->size()); };
    return source;
}

TEST(AudioFileDecoderTest, ReadsThroughAByteSource)
{
    qbtest::AudioFixtureFiles files;
    const auto source = qbtest::AudioFixtureFiles::toneWithClick(20000, 1234);
    const std::string path = files.encode(files.writeWav("s.wav", source), "s.mp3", "-c:a libmp3lame");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // A buffer of 1 MiB, far more than half a second of MP3 needs; resize then cuts it to the
    // bytes fread returned.
    std::vector<std::uint8_t> bytes(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    // There is no path here, so the second argument supplies the name. The vector is declared
    // before the decoder and so outlives it.
    auto opened = platform::AudioFileDecoder::open(sourceOver(bytes), "bytes");
    ASSERT_TRUE(opened) << opened.error().description();
    EXPECT_NEAR(double(DecodedAudio::loudest(DecodedAudio::readAll(*opened.value())[0])), 1234.0, 1.0);
}

struct BadFileCase {
    const char* name;
    const char* file;
    // Gets the path of an intact WAV and returns the bytes to write instead. It is a plain
    // function pointer, so the lambdas in the table can't capture anything.
    std::vector<std::uint8_t> (*bytes)(const std::string& goodWav);
};

class AudioFileDecoderBadFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(AudioFileDecoderBadFileTest, FailsToOpenWithAnErrorNamingTheFile)
{
    qbtest::AudioFixtureFiles files;
    const std::string good = files.writeWav("good.wav", qbtest::AudioFixtureFiles::toneWithClick(4410, 100));
    const std::string bad = files.writeBytes(GetParam().file, GetParam().bytes(good));
    const auto opened = platform::AudioFileDecoder::open(bad);
    ASSERT_FALSE(opened);
    // The full path must be in the text, so that a message tells which of many files failed.
    EXPECT_NE(opened.error().description().find(bad), std::string::npos) << opened.error().description();
}

INSTANTIATE_TEST_SUITE_P(Table, AudioFileDecoderBadFileTest,
    ::testing::Values(
        BadFileCase{"zeroLength", "empty.wav", [](const std::string&) { return std::vector<std::uint8_t>(); }},
        BadFileCase{"truncatedHeader", "cut.wav",
                    [](const std::string& good) {
                        auto bytes = qbtest::AudioFixtureFiles::readBytes(good);
                        // The RIFF header takes 12 bytes and the next chunk's header 8, so a cut
                        // at 30 leaves the 16-byte format description incomplete.
                        bytes.resize(30);
                        return bytes;
                    }},
        BadFileCase{"randomBytes", "noise.mp3",
                    [](const std::string&) {
                        // The fixed seed gives the same noise on every run, so a failure can be
                        // repeated.
                        std::mt19937 random(7);
                        std::vector<std::uint8_t> bytes(20000);
                        for (auto& byte : bytes) byte = std::uint8_t(random());
                        return bytes;
                    }},
        BadFileCase{"unsupportedCodec", "odd.wav",
                    [](const std::string& good) {
                        auto bytes = qbtest::AudioFixtureFiles::readBytes(good);
                        // The format tag is the first field of the format chunk's body, at 12 + 8
                        // = 20. The rest of the file stays intact, so only the unknown codec can
                        // make it fail.
                        bytes[20] = 0x77;   // a format tag no decoder knows
                        bytes[21] = 0x77;
                        return bytes;
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that state a rate or channel count outside the bounds fail before anything is
// made from them (a 1 Hz WAV once took 2 GB to open).
struct StatedFormatCase {
    const char* name;
    int sampleRate;
    std::size_t channels;
    std::size_t frames;
    bool opens;
};

class AudioFileDecoderStatedFormatTest : public ::testing::TestWithParam<StatedFormatCase> {};

TEST_P(AudioFileDecoderStatedFormatTest, OpensOnlyWithinTheBounds)
{
    qbtest::AudioFixtureFiles files;
    const StatedFormatCase& format = GetParam();
    // All channels carry the same sine, made for 44100 Hz whatever rate the header will state;
    // only the stated format matters here.
    const std::vector<std::vector<float>> channels(format.channels,
                                                   qbtest::SignalProbe::sine(440.0, format.frames, 0.25f, 44100.0));
    const std::string path = files.writeWav("stated.wav", channels, format.sampleRate);
    const auto opened = platform::AudioFileDecoder::open(path);
    // An ASSERT, because the branches below read either the value or the error, and the wrong one
    // of them would not be there.
    ASSERT_EQ(bool(opened), format.opens);
    if (format.opens) {
        EXPECT_EQ(opened.value()->fileFormat().sampleRate, double(format.sampleRate));
        EXPECT_EQ(opened.value()->fileFormat().channelCount, format.channels);
    } else {
        EXPECT_NE(opened.error().description().find(path), std::string::npos) << opened.error().description();
    }
}

// Each limit is tried from both sides: 999 and 1000 Hz, 768000 and 768001 Hz, 64 and 65 channels.
// Changing a bound in the decoder means changing its pair here.
INSTANTIATE_TEST_SUITE_P(Table, AudioFileDecoderStatedFormatTest,
    ::testing::Values(StatedFormatCase{"oneHertz", 1, 1, 4400, false},
                      StatedFormatCase{"justBelowTheLowestRate", 999, 2, 2000, false},
                      StatedFormatCase{"lowestRate", 1000, 2, 2000, true},
                      StatedFormatCase{"highestRate", 768000, 2, 2000, true},
                      StatedFormatCase{"justAboveTheHighestRate", 768001, 2, 2000, false},
                      StatedFormatCase{"mostChannels", 44100, 64, 500, true},
                      StatedFormatCase{"oneChannelTooMany", 44100, 65, 500, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFileDecoderTest, PcmFileThatStatesMoreFramesThanItHoldsKeepsTheFramesItHas)
{
    qbtest::AudioFixtureFiles files;
    const std::string wav = files.writeWav("in.wav", qbtest::AudioFixtureFiles::toneWithClick(4410, 100));
    auto bytes = qbtest::AudioFixtureFiles::readBytes(files.encode(wav, "in.aiff", "-c:a pcm_s16be"));
    const auto common = std::search(bytes.begin(), bytes.end(), std::begin("COMM"), std::end("COMM") - 1);
    ASSERT_NE(common, bytes.end());
    // The frame count follows the chunk's name (4 bytes), its size (4) and the channel count (2),
    // hence offset 10. AIFF is big-endian, so the bytes 7f ff ff ff read as 2147483647, the number
    // expected in the log below.
    for (int i = 0; i < 4; ++i) common[10 + i] = i == 0 ? 0x7f : 0xff;   // 2^31 - 1 frames
    // Must exist before the file is opened, since the message is expected from open itself.
    const platform::LogCapture log;
    const auto opened = platform::AudioFileDecoder::open(files.writeBytes("cut.aiff", bytes));
    ASSERT_TRUE(opened) << opened.error().description();
    // A frame is two 16-bit samples, 4 bytes, so the file's size over 4 is the most it could hold.
    // That counts the headers too, which is why the bound lies a little above the true 4410.
    EXPECT_LE(opened.value()->lengthFrames(), std::int64_t(bytes.size() / 4));
    EXPECT_GE(opened.value()->lengthFrames(), 4410);
    EXPECT_EQ(log.count("states 2147483647 frames"), 1u);
    // Whatever length was reported, reading must stop at the frames that are present.
    EXPECT_EQ(DecodedAudio::readAll(*opened.value())[0].size(), 4410u);
}

// A fragment's run that states more samples than the file has bytes fails before FFmpeg's
// reader makes an index entry for each (33 million once took 17 s and 1 GB to open).
// A table of a gigabyte stated in a file of a few KB: FFmpeg is never let allocate it, and the
// file fails to open with an error that names it.
TEST(AudioFileDecoderTest, AFewBytesStatingAGigabyteTableFailWithoutTheAllocation)
{
    qbtest::AudioFixtureFiles files;
    const std::string path = files.writeGigabyteTable("huge.m4a");
    ASSERT_FALSE(path.empty());
    // Shows that the size lies only in what the file states, as the file itself is under 8 KB.
    ASSERT_LT(qbtest::AudioFixtureFiles::readBytes(path).size(), std::size_t(8192));
    // Created after the fixture has been written and read back, right before the open it is meant
    // to watch.
    const qbtest::LargestAllocation largest;
    const auto opened = platform::AudioFileDecoder::open(path);
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().description().find(path), std::string::npos) << opened.error().description();
    // The measurement is optional; without one only the failure and its message are checked.
    if (const std::optional<std::size_t> bytes = largest.bytes()) { EXPECT_LE(*bytes, platform::ffmpeg::kMaxAllocationBytes); }
}

TEST(AudioFileDecoderTest, AFragmentStatingMoreSamplesThanTheFileHoldsFailsAtOnce)
{
    qbtest::AudioFixtureFiles files;
    const std::string path = files.writeOverlongFragment("lying.m4a");
    ASSERT_FALSE(path.empty());
    // The fixture writer also leaves the file with its fragments as a separate one. That one has
    // to open, or the failure below might come from something other than the overlong count.
    ASSERT_TRUE(platform::AudioFileDecoder::open(files.folder().pathOf("fragments-lying.m4a")))
        << "the fixture itself must open";
    auto bytes = qbtest::AudioFixtureFiles::readBytes(path);
    // Both ways in must refuse the file. The byte source is given the path as its name, so the
    // same message is expected from either.
    for (const bool throughSource : {false, true}) {
        const auto opened = throughSource ? platform::AudioFileDecoder::open(sourceOver(bytes), path)
                                          : platform::AudioFileDecoder::open(path);
        ASSERT_FALSE(opened) << throughSource;
        EXPECT_NE(opened.error().description().find(path + " states a fragment of 33554433 samples"), std::string::npos)
            << opened.error().description();
    }
}

// Sixteen channels, channel i a tone of its own: every plane is read, and channels without
// named positions reach the client channel of their number.
struct ManyChannelsCase {
    const char* name;
    const char* file;
    const char* arguments;   // empty: the WAV itself (interleaved); otherwise planar codecs
};

class AudioFileDecoderManyChannelsTest : public ::testing::TestWithParam<ManyChannelsCase> {};

TEST_P(AudioFileDecoderManyChannelsTest, ReadsEveryChannelIntoTheClientChannelOfItsNumber)
{
    constexpr std::size_t kChannels = 16;
    constexpr std::size_t kFrames = 22050;
    // Tones run from 300 Hz for channel 0 to 2550 Hz for channel 15, 150 Hz apart, so the
    // frequency alone tells which file channel a client channel received.
    const auto toneOf = [](std::size_t channel) { return 300.0 + 150.0 * double(channel); };
    qbtest::AudioFixtureFiles files;
    std::vector<std::vector<float>> source;
    for (std::size_t c = 0; c < kChannels; ++c) source.push_back(qbtest::SignalProbe::sine(toneOf(c), kFrames, 0.2f));
    const std::string wav = files.writeWav("many.wav", source);
    const std::string path = std::string(GetParam().arguments).empty() ? wav : files.encode(wav, GetParam().file, GetParam().arguments);
    ASSERT_FALSE(path.empty());
    auto opened = platform::AudioFileDecoder::open(path);
    ASSERT_TRUE(opened) << opened.error().description();
    auto& decoder = *opened.value();
    EXPECT_EQ(decoder.fileFormat().channelCount, kChannels);
    const std::uint32_t clientChannels = decoder.clientFormat().channelCount;
    // Without a setClientFormat call the client format must already offer as many channels as
    // AudioBuffers can hold; the file channels beyond that number aren't read here.
    ASSERT_EQ(clientChannels, platform::AudioBuffers::kMaxBuffers);
    const auto decoded = DecodedAudio::readAll(decoder, clientChannels);
    ASSERT_GE(decoded[0].size(), kFrames - 1024);
    // Opus decodes at 48 kHz: measure over 0.2 s from 0.1 s, whole periods of every tone.
    const double rate = decoder.clientFormat().sampleRate;
    // The window ends at 0.3 s, inside the half second the file lasts. In its 0.2 s the lowest
    // tone makes 60 periods and each step of 150 Hz adds 30, so no tone is cut mid-period and
    // leaks into its neighbour's measurement.
    const auto from = std::size_t(rate / 10);
    const auto count = std::size_t(rate / 5);
    for (std::uint32_t c = 0; c < clientChannels; ++c) {
        EXPECT_NEAR(qbtest::SignalProbe::toneAmplitude(decoded[c], toneOf(c), from, count, rate), 0.2, 0.03) << c;
        // The next channel's tone must be almost absent: this catches channels mixed together,
        // which the check above alone would let through.
        EXPECT_LT(qbtest::SignalProbe::toneAmplitude(decoded[c], toneOf(c + 1), from, count, rate), 0.03) << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioFileDecoderManyChannelsTest,
    ::testing::Values(ManyChannelsCase{"wav", "many.wav", ""},
                      ManyChannelsCase{"vorbis", "many.ogg", "-c:a libvorbis -q:a 6"},
                      ManyChannelsCase{"opus", "many.opus", "-c:a libopus -b:a 512k -mapping_family 255"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFileDecoderTest, LongFramesAtALowRateAreConvertedWithoutAGap)
{
    // FLAC blocks of 32,768 samples at 1 kHz, delivered at 48 kHz: each block becomes over
    // 1.5 million client frames, converted a slice at a time as reads ask for them.
    qbtest::AudioFixtureFiles files;
    // 65536 samples make exactly two FLAC blocks, so there is one block boundary to cross as well
    // as many slices within each block.
    const auto tone = qbtest::SignalProbe::sine(50.0, 65536, 0.5f, 1000.0);
    const std::string path = files.encode(files.writeWav("slow.wav", {tone}, 1000), "slow.flac", "-c:a flac -frame_size 32768");
    ASSERT_FALSE(path.empty());
    auto opened = platform::AudioFileDecoder::open(path);
    ASSERT_TRUE(opened) << opened.error().description();
    auto& decoder = *opened.value();
    ASSERT_TRUE(decoder.setClientFormat({48000.0, 1, platform::SampleLayout::nonInterleaved}).ok());
    const std::vector<float> decoded = DecodedAudio::readAll(decoder, 1)[0];
    // Each file frame becomes 48 client frames, 3145728 in all; the tolerance is a single file
    // frame.
    EXPECT_NEAR(double(decoded.size()), 65536.0 * 48.0, 48.0);
    // A 50 Hz tone at 48 kHz moves at most 2π·50·0.5/48000 per frame: no seam between slices
    // (the resampler's onset and end ring a little, so a second at either end is left out).
    ASSERT_GT(decoded.size(), 96000u);
    // The formula above gives about 0.00327, so 0.0035 leaves little room: a dropped or repeated
    // stretch would make a larger jump almost anywhere on the wave.
    EXPECT_LT(qbtest::SignalProbe::largestStep(std::vector<float>(decoded.begin() + 48000, decoded.end() - 48000)), 0.0035);
    // The window runs from frame 1500000 to 2460000 and so spans the block boundary at 32768 * 48
    // = 1572864. Its 20 seconds hold 1000 whole periods, and a break in phase at the boundary
    // would lower the amplitude measured.
    EXPECT_NEAR(qbtest::SignalProbe::toneAmplitude(decoded, 50.0, 1500000, 960000, 48000.0), 0.5, 0.01);
}

}  // namespace
