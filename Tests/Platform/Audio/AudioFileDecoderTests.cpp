#include "Platform/Audio/AudioFileDecoder.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioError.h"

#include <gtest/gtest.h>

#include "Support/AudioFixtureFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr std::size_t kFrames = 88200;
constexpr std::size_t kClick = 30000;

// Decodes everything from the current position into two channels.
std::vector<std::vector<float>> decodeAll(platform::AudioFileDecoder& decoder)
{
    std::vector<std::vector<float>> channels(2);
    platform::AudioBufferStorage storage(2, 4096);
    for (;;) {
        platform::AudioBuffers buffers = storage.sized(4096);
        std::uint32_t frames = 4096;
        EXPECT_TRUE(decoder.read(buffers, frames).ok());
        if (frames == 0) break;
        for (int c = 0; c < 2; ++c) channels[c].insert(channels[c].end(), buffers.channel(c), buffers.channel(c) + frames);
    }
    return channels;
}

std::size_t loudest(const std::vector<float>& samples)
{
    return std::size_t(std::max_element(samples.begin(), samples.end(),
                                        [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                       samples.begin());
}

struct FormatCase {
    const char* name;
    const char* file;        // the extension picks the container
    const char* arguments;   // ffmpeg codec arguments; empty: the WAV itself
    bool lossless;
};

class AudioFileDecoderFormatTest : public ::testing::TestWithParam<FormatCase> {
protected:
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

    qbtest::AudioFixtureFiles files;
    std::vector<std::vector<float>> source;
    std::string path;
    std::unique_ptr<platform::AudioFileDecoder> decoder;
};

TEST_P(AudioFileDecoderFormatTest, StartsAtTheFirstRealSample)
{
    EXPECT_EQ(decoder->fileFormat().sampleRate, 44100.0);
    EXPECT_EQ(decoder->fileFormat().channelCount, 2u);
    const auto decoded = decodeAll(*decoder);
    ASSERT_GE(decoded[0].size(), kClick + 1000);
    // Priming and decoder delay never show: the click sits where it was written.
    EXPECT_NEAR(double(loudest(decoded[0])), double(kClick), GetParam().lossless ? 0.0 : 1.0);
    EXPECT_NEAR(double(decoded[0].size()), double(kFrames), GetParam().lossless ? 0.0 : 1152.0);
    EXPECT_NEAR(double(decoder->lengthFrames()), double(kFrames), GetParam().lossless ? 0.0 : 1152.0);
    if (GetParam().lossless)
        for (std::size_t i = 0; i < kFrames; i += 101) {
            ASSERT_EQ(decoded[0][i], qbtest::AudioFixtureFiles::quantized(source[0][i])) << i;
            ASSERT_EQ(decoded[1][i], qbtest::AudioFixtureFiles::quantized(source[1][i])) << i;
        }
}

TEST_P(AudioFileDecoderFormatTest, SeekDeliversWhatAContinuousDecodeDelivers)
{
    const auto continuous = decodeAll(*decoder);
    for (const std::int64_t target : {std::int64_t(0), std::int64_t(777), std::int64_t(50001)}) {
        ASSERT_TRUE(decoder->seek(target).ok());
        EXPECT_EQ(decoder->tell(), target);
        platform::AudioBufferStorage storage(2, 1000);
        platform::AudioBuffers buffers = storage.sized(1000);
        std::uint32_t frames = 1000;
        ASSERT_TRUE(decoder->read(buffers, frames).ok());
        ASSERT_EQ(frames, 1000u);
        EXPECT_EQ(decoder->tell(), target + 1000);
        // A lossy decoder restarted after a flush may differ in its first frame's last bits.
        const double tolerance = GetParam().lossless ? 0.0 : 2e-3;
        for (std::uint32_t i = 0; i < frames; ++i)
            ASSERT_NEAR(buffers.channel(1)[i], continuous[1][std::size_t(target) + i], tolerance) << target << "+" << i;
    }
}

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

TEST(AudioFileDecoderTest, FileAt48kHzDeliversTheRenderRateAtTheRightLength)
{
    qbtest::AudioFixtureFiles files;
    const auto source = qbtest::AudioFixtureFiles::toneWithClick(96000, 24000, 48000.0);
    auto opened = platform::AudioFileDecoder::open(files.writeWav("48k.wav", source, 48000));
    ASSERT_TRUE(opened) << opened.error().description();
    auto& decoder = *opened.value();
    EXPECT_EQ(decoder.lengthFrames(), 96000);
    ASSERT_TRUE(decoder.setClientFormat(platform::StreamFormat::render(2)).ok());
    const auto decoded = decodeAll(decoder);
    EXPECT_NEAR(double(decoded[0].size()), 88200.0, 2.0);
    EXPECT_NEAR(double(loudest(decoded[0])), 22050.0, 2.0);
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
    const auto decoded = decodeAll(decoder);
    ASSERT_EQ(decoded[0].size(), 10000u);
    EXPECT_EQ(decoded[0], decoded[1]);
    EXPECT_EQ(decoded[0][123], qbtest::AudioFixtureFiles::quantized(stereo[0][123]));
}

TEST(AudioFileDecoderTest, ReadsThroughAByteSource)
{
    qbtest::AudioFixtureFiles files;
    const auto source = qbtest::AudioFixtureFiles::toneWithClick(20000, 1234);
    const std::string path = files.encode(files.writeWav("s.wav", source), "s.mp3", "-c:a libmp3lame");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<std::uint8_t> bytes(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    platform::ByteSource bytesSource;
    bytesSource.context = &bytes;
    bytesSource.read = [](void* context, std::int64_t position, void* buffer, std::int64_t count) -> std::int64_t {
        auto& data = *static_cast<std::vector<std::uint8_t>*>(context);
        if (position >= std::int64_t(data.size())) return 0;
        count = std::min<std::int64_t>(count, std::int64_t(data.size()) - position);
        std::memcpy(buffer, data.data() + position, std::size_t(count));
        return count;
    };
    bytesSource.size = [](void* context) { return std::int64_t(static_cast<std::vector<std::uint8_t>*>(context)->size()); };
    auto opened = platform::AudioFileDecoder::open(bytesSource, "bytes");
    ASSERT_TRUE(opened) << opened.error().description();
    EXPECT_NEAR(double(loudest(decodeAll(*opened.value())[0])), 1234.0, 1.0);
}

struct BadFileCase {
    const char* name;
    const char* file;
    std::vector<std::uint8_t> (*bytes)(const std::string& goodWav);
};

std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::vector<std::uint8_t> bytes(1 << 20);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

class AudioFileDecoderBadFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(AudioFileDecoderBadFileTest, FailsToOpenWithAnErrorNamingTheFile)
{
    qbtest::AudioFixtureFiles files;
    const std::string good = files.writeWav("good.wav", qbtest::AudioFixtureFiles::toneWithClick(4410, 100));
    const std::string bad = files.writeBytes(GetParam().file, GetParam().bytes(good));
    const auto opened = platform::AudioFileDecoder::open(bad);
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().description().find(bad), std::string::npos) << opened.error().description();
}

INSTANTIATE_TEST_SUITE_P(Table, AudioFileDecoderBadFileTest,
    ::testing::Values(
        BadFileCase{"zeroLength", "empty.wav", [](const std::string&) { return std::vector<std::uint8_t>(); }},
        BadFileCase{"truncatedHeader", "cut.wav",
                    [](const std::string& good) {
                        auto bytes = readBytes(good);
                        bytes.resize(30);
                        return bytes;
                    }},
        BadFileCase{"randomBytes", "noise.mp3",
                    [](const std::string&) {
                        std::mt19937 random(7);
                        std::vector<std::uint8_t> bytes(20000);
                        for (auto& byte : bytes) byte = std::uint8_t(random());
                        return bytes;
                    }},
        BadFileCase{"unsupportedCodec", "odd.wav",
                    [](const std::string& good) {
                        auto bytes = readBytes(good);
                        bytes[20] = 0x77;   // a format tag no decoder knows
                        bytes[21] = 0x77;
                        return bytes;
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
