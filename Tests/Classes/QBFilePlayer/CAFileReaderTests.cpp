#include "Classes/QBFilePlayer/CAFileReader.h"

#include "Classes/QBFilePlayer/DJAudioFileTraverser.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include "Support/AudioFixtureFiles.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

DJFileReaderOptions realTime()
{
    DJFileReaderOptions options;
    options.isRealTime = true;
    return options;
}

DJFileReaderOptions cachedCount(std::int64_t frames)
{
    DJFileReaderOptions options;
    options.cachedFileFrameCount = frames;
    return options;
}

std::size_t loudest(const float* samples, std::size_t count)
{
    return std::size_t(std::max_element(samples, samples + count,
                                        [](float a, float b) { return std::fabs(a) < std::fabs(b); }) - samples);
}

platform::Ref<CAFileReader> open(const std::string& path, DJFileReaderOptions options = {})
{
    platform::Error error;
    const platform::StreamFormat format = platform::StreamFormat::render(2);
    auto reader = CAFileReader::readerWithURL(platform::URL::fileURL(path), &format, options, &error);
    EXPECT_TRUE(reader) << error.description();
    return reader;
}

TEST(CAFileReaderTest, AacThroughATraverserStartsAtItsFirstRealSample)
{
    qbtest::AudioFixtureFiles files;
    const std::string wav = files.writeWav("in.wav", qbtest::AudioFixtureFiles::toneWithClick(44100, 3000));
    auto reader = open(files.encode(wav, "in.m4a", "-c:a aac -b:a 192k"), realTime());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->workaroundOffset(), 0);
    DJAudioFileTraverser traverser(reader);
    EXPECT_NEAR(double(traverser.frameCount()), 44100.0, 1024.0);
    platform::AudioBufferStorage storage(2, 4096);
    platform::AudioBuffers buffers = storage.sized(4096);
    std::uint32_t frames = 4096;
    ASSERT_TRUE(traverser.readAudioIntoBuffer(buffers, frames));
    ASSERT_EQ(frames, 4096u);
    EXPECT_NEAR(double(loudest(buffers.channel(0), frames)), 3000.0, 1.0);
}

TEST(CAFileReaderTest, FileAt48kHzSeeksAndCountsInRenderFrames)
{
    qbtest::AudioFixtureFiles files;
    const auto source = qbtest::AudioFixtureFiles::toneWithClick(480000, 96000, 48000.0);
    auto reader = open(files.writeWav("48k.wav", source, 48000), realTime());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->fileFrameCount(), 441000);
    ASSERT_TRUE(reader->setCurrentFrame(88200 - 1000));   // one click second at 44.1 kHz, less 1,000
    platform::AudioBufferStorage storage(2, 2000);
    platform::AudioBuffers buffers = storage.sized(2000);
    std::uint32_t frames = 2000;
    ASSERT_TRUE(reader->readAudioIntoBuffer(buffers, frames));
    EXPECT_NEAR(double(loudest(buffers.channel(1), frames)), 1000.0, 2.0);
}

TEST(CAFileReaderTest, CachedCountAnswersInAnalysisMode)
{
    qbtest::AudioFixtureFiles files;
    const std::string wav = files.writeWav("in.wav", qbtest::AudioFixtureFiles::toneWithClick(1000, 10));
    EXPECT_EQ(open(wav, cachedCount(1234567))->fileFrameCount(), 1234567);
    EXPECT_EQ(open(wav, cachedCount(0))->fileFrameCount(), 1000);
}

// A movie of a file-type atom, a free atom and an "mdat" atom holding an MP3 stream.
std::string writeMovie(const qbtest::AudioFixtureFiles& files, const std::vector<char>& payload, bool withMdat)
{
    auto atom = [](const char* type, const std::vector<char>& body) {
        std::vector<char> bytes;
        const auto size = std::uint32_t(body.size() + 8);
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char(size >> shift));
        bytes.insert(bytes.end(), type, type + 4);
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    };
    std::vector<char> movie = atom("ftyp", {'q', 't', ' ', ' ', 0, 0, 0, 0});
    const auto free = atom("free", std::vector<char>(16, 0));
    movie.insert(movie.end(), free.begin(), free.end());
    if (withMdat) {
        const auto mdat = atom("mdat", payload);
        movie.insert(movie.end(), mdat.begin(), mdat.end());
    }
    return files.writeBytes(withMdat ? "clip.mov" : "empty.mov", std::vector<std::uint8_t>(movie.begin(), movie.end()));
}

TEST(CAFileReaderTest, MovieIsReadFromItsMdatPayloadOnly)
{
    qbtest::AudioFixtureFiles files;
    const std::string wav = files.writeWav("in.wav", qbtest::AudioFixtureFiles::toneWithClick(22050, 5000));
    std::ifstream mp3(files.encode(wav, "in.mp3", "-c:a libmp3lame"), std::ios::binary);
    const std::vector<char> payload{std::istreambuf_iterator<char>(mp3), std::istreambuf_iterator<char>()};
    auto reader = open(writeMovie(files, payload, true));
    ASSERT_TRUE(reader);
    platform::AudioBufferStorage storage(2, 8192);
    platform::AudioBuffers buffers = storage.sized(8192);
    std::uint32_t frames = 8192;
    ASSERT_TRUE(reader->readAudioIntoBuffer(buffers, frames));
    ASSERT_GT(frames, 5000u);
    EXPECT_NEAR(double(loudest(buffers.channel(0), frames)), 5000.0, 1200.0);   // raw MP3: no delay header
}

TEST(CAFileReaderTest, CutMovieIsReadToTheEndOfItsFileWithoutAReadError)
{
    qbtest::AudioFixtureFiles files;
    const std::string wav = files.writeWav("in.wav", qbtest::AudioFixtureFiles::toneWithClick(22050, 5000));
    const auto mp3 = qbtest::AudioFixtureFiles::readBytes(files.encode(wav, "in.mp3", "-c:a libmp3lame"));
    auto movie = qbtest::AudioFixtureFiles::readBytes(writeMovie(files, std::vector<char>(mp3.begin(), mp3.end()), true));
    movie.resize(movie.size() - mp3.size() / 2);   // the "mdat" atom still states the whole payload
    const platform::LogCapture log;
    auto reader = open(files.writeBytes("cut.mov", movie));
    ASSERT_TRUE(reader);
    platform::AudioBufferStorage storage(2, 4096);
    std::int64_t total = 0;
    for (int reads = 0; reads < 100; ++reads) {
        platform::AudioBuffers buffers = storage.sized(4096);
        std::uint32_t frames = 4096;
        ASSERT_TRUE(reader->readAudioIntoBuffer(buffers, frames));
        if (frames == 0) break;
        total += frames;
    }
    EXPECT_GT(total, 5000);
    EXPECT_FALSE(log.contains("Error reading file")) << log.lines()[0];
}

TEST(CAFileReaderTest, MovieWithoutPayloadFailsWithItsLogLine)
{
    qbtest::AudioFixtureFiles files;
    const platform::LogCapture log;
    platform::Error error;
    const std::string path = writeMovie(files, {}, false);
    EXPECT_FALSE(CAFileReader::readerWithURL(platform::URL::fileURL(path), nullptr, {}, &error));
    EXPECT_TRUE(log.contains("Error: no movie data found"));
    EXPECT_EQ(error.domain(), "OSStatus");
    EXPECT_NE(error.code(), 0);
}

TEST(CAFileReaderTest, BrokenFilesNeverOpen)
{
    qbtest::AudioFixtureFiles files;
    for (const char* name : {"empty.wav", "noise.mp3"}) {
        const std::string path = files.writeBytes(name, std::string(name) == "empty.wav"
                                                            ? std::vector<std::uint8_t>()
                                                            : std::vector<std::uint8_t>(9000, 0x5a));
        platform::Error error;
        EXPECT_FALSE(CAFileReader::readerWithURL(platform::URL::fileURL(path), nullptr, {}, &error)) << name;
        EXPECT_EQ(error.domain(), "OSStatus") << name;
    }
}

TEST(CAFileReaderTest, FileStatingOneHertzIsRefusedWithOneLogLine)
{
    // 8.8 KB that once took 2 GB to open: 4,400 frames at 1 Hz are 73 minutes at 44.1 kHz.
    qbtest::AudioFixtureFiles files;
    const std::string path = files.writeWav("slow.wav", {std::vector<float>(4400, 0.25f)}, 1);
    const platform::LogCapture log;
    platform::Error error;
    EXPECT_FALSE(CAFileReader::readerWithURL(platform::URL::fileURL(path), nullptr, {}, &error));
    EXPECT_EQ(error.domain(), "OSStatus");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("sample rate of 1 Hz")) << log.lines()[0];
}

}  // namespace
