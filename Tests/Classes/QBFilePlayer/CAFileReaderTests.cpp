/*
 * Checks a reader of audio files by looking for known sounds at known frames. Most tests write a
 * WAV file with a click or a tone, encode it or wrap it in a small movie where needed, open it and
 * look for the click or measure the tone in what is read. Positions and counts are expected in
 * frames of the 44.1 kHz output, whatever the file's own rate. The remaining tests cover the
 * cached frame count and files that must be refused, with their error domain or log line.
 */
#include "Classes/QBFilePlayer/CAFileReader.h"

#include "Classes/QBFilePlayer/DJAudioFileTraverser.h"
#include "Platform/Audio/SampleRateConverter.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include "Support/AudioFixtureFiles.h"
#include "Support/SignalProbe.h"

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

// Compares magnitudes, so a negative peak counts as well. The first of several equal peaks wins,
// and a count of 0 gives 0.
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
    // Only records a failure; the reader returned may be null, and the caller has to check it.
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
    // AAC codes sound in blocks of 1,024 samples, so the count may be off by up to one block.
    EXPECT_NEAR(double(traverser.frameCount()), 44100.0, 1024.0);
    platform::AudioBufferStorage storage(2, 4096);
    platform::AudioBuffers buffers = storage.sized(4096);
    std::uint32_t frames = 4096;
    ASSERT_TRUE(traverser.readAudioIntoBuffer(buffers, frames));
    ASSERT_EQ(frames, 4096u);
    // An AAC encoder puts extra samples ahead of the sound. If they were not skipped, the click
    // would turn up later than frame 3000 by their number.
    EXPECT_NEAR(double(loudest(buffers.channel(0), frames)), 3000.0, 1.0);
}

TEST(CAFileReaderTest, FileAt48kHzSeeksAndCountsInRenderFrames)
{
    qbtest::AudioFixtureFiles files;
    const auto source = qbtest::AudioFixtureFiles::toneWithClick(480000, 96000, 48000.0);
    auto reader = open(files.writeWav("48k.wav", source, 48000), realTime());
    ASSERT_TRUE(reader);
    // 480,000 frames at 48 kHz last ten seconds, which is 441,000 frames at 44.1 kHz.
    EXPECT_EQ(reader->fileFrameCount(), 441000);
    // The click at file frame 96000 lies two seconds in, at output frame 88200. Starting 1,000
    // frames earlier should put it at index 1000 of the buffer; a seek counted in file frames
    // would miss it.
    ASSERT_TRUE(reader->setCurrentFrame(88200 - 1000));   // one click second at 44.1 kHz, less 1,000
    platform::AudioBufferStorage storage(2, 2000);
    platform::AudioBuffers buffers = storage.sized(2000);
    std::uint32_t frames = 2000;
    ASSERT_TRUE(reader->readAudioIntoBuffer(buffers, frames));
    EXPECT_NEAR(double(loudest(buffers.channel(1), frames)), 1000.0, 2.0);
}

// Every reader converts rates with the program's one converter (soxr, high quality).
std::vector<std::vector<float>> readAllFrames(CAFileReader& reader, std::size_t frames)
{
    std::vector<std::vector<float>> read(2);
    platform::AudioBufferStorage storage(2, 4096);
    while (read[0].size() < frames) {
        platform::AudioBuffers buffers = storage.sized(4096);
        // The last request is cut to what is still wanted, so the result never exceeds the number
        // of frames asked for.
        std::uint32_t count = std::uint32_t(std::min<std::size_t>(4096, frames - read[0].size()));
        // Ends on a failure and at the end of the data alike, so the caller must check the length
        // it gets back.
        if (!reader.readAudioIntoBuffer(buffers, count) || count == 0) break;
        for (std::size_t c = 0; c < 2; ++c) read[c].insert(read[c].end(), buffers.channel(std::uint32_t(c)), buffers.channel(std::uint32_t(c)) + count);
    }
    return read;
}

TEST(CAFileReaderTest, AFileAt22kHzComesOutWithoutImages)
{
    // A tone near the file's upper edge mirrors to 22,050 Hz less its frequency when the
    // converter's filter lets it through.
    constexpr double kTone = 10000.0;
    constexpr double kImage = 22050.0 - kTone;
    qbtest::AudioFixtureFiles files;
    const auto tone = qbtest::SignalProbe::sine(kTone, 44100, 0.5f, 22050.0);
    auto reader = open(files.writeWav("22k.wav", {tone, tone}, 22050));
    ASSERT_TRUE(reader);
    // The file's 44,100 frames at 22,050 Hz last two seconds, hence 88,200 frames here.
    const auto read = readAllFrames(*reader, 88200);
    ASSERT_EQ(read[0].size(), 88200u);
    const double level = qbtest::SignalProbe::toneAmplitude(read[0], kTone, 22050, 44100);
    const double image = qbtest::SignalProbe::toneAmplitude(read[0], kImage, 22050, 44100);
    EXPECT_NEAR(qbtest::SignalProbe::toDb(level / 0.5), 0.0, 0.1);
    // The image is measured against the tone as it came out, not against the amplitude written.
    EXPECT_LT(qbtest::SignalProbe::toDb(image / level), -100.0);
}

TEST(CAFileReaderTest, AFileAt48kHzComesOutAsTheProgramsConverterMakesIt)
{
    qbtest::AudioFixtureFiles files;
    std::vector<std::vector<float>> noise = {qbtest::SignalProbe::noise(48000, 1, 0.5f),
                                             qbtest::SignalProbe::noise(48000, 2, 0.5f)};
    auto reader = open(files.writeWav("48k.wav", noise, 48000));
    ASSERT_TRUE(reader);
    // Reads in blocks of up to 4,096 frames, while the comparison below converts everything in one
    // call. The two agree only if the converter's state carries over from block to block.
    const auto read = readAllFrames(*reader, 44100);
    ASSERT_EQ(read[0].size(), 44100u);
    // The same samples through the converter in one piece.
    for (auto& channel : noise)
        for (float& sample : channel) sample = qbtest::AudioFixtureFiles::quantized(sample);
    auto converter = platform::SampleRateConverter::make(48000.0, 44100.0, 2);
    ASSERT_TRUE(converter);
    // Room for 1,024 frames more than expected, so that a converter giving too many is caught by
    // the count instead of being cut off at the right length.
    std::vector<std::vector<float>> expected(2, std::vector<float>(44100 + 1024));
    const float* inputs[2] = {noise[0].data(), noise[1].data()};
    float* outputs[2] = {expected[0].data(), expected[1].data()};
    std::size_t consumed = 0, produced = 0, made = 0;
    converter.value()->process(inputs, 48000, outputs, expected[0].size(), consumed, produced);
    made += produced;
    // The converter may still hold back the tail of the sound. Calls without input draw it out,
    // each writing behind what is already there, until one produces nothing.
    do {
        float* rest[2] = {expected[0].data() + made, expected[1].data() + made};
        converter.value()->process(nullptr, 0, rest, expected[0].size() - made, consumed, produced);
        made += produced;
    } while (produced > 0);
    ASSERT_EQ(made, 44100u);
    for (std::size_t c = 0; c < 2; ++c) {
        expected[c].resize(made);
        EXPECT_LT(qbtest::SignalProbe::largestDifference(read[c], expected[c]), 1e-6) << "channel " << c;
    }
}

TEST(CAFileReaderTest, CachedCountAnswersInAnalysisMode)
{
    qbtest::AudioFixtureFiles files;
    const std::string wav = files.writeWav("in.wav", qbtest::AudioFixtureFiles::toneWithClick(1000, 10));
    EXPECT_EQ(open(wav, cachedCount(1234567))->fileFrameCount(), 1234567);
    // A cached count of 0 stands for no count at all, so the number comes from the file.
    EXPECT_EQ(open(wav, cachedCount(0))->fileFrameCount(), 1000);
}

// A movie of a file-type atom, a free atom and an "mdat" atom holding an MP3 stream.
std::string writeMovie(const qbtest::AudioFixtureFiles& files, const std::vector<char>& payload, bool withMdat)
{
    auto atom = [](const char* type, const std::vector<char>& body) {
        std::vector<char> bytes;
        // The stated size includes the 8 bytes of size and type: a body of 16 bytes gives 24,
        // written highest byte first as 00 00 00 18.
        const auto size = std::uint32_t(body.size() + 8);
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char(size >> shift));
        // Copies exactly four characters and leaves out the string's terminating zero.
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
    // The whole MP3 file becomes the payload, so its stream starts only after the other atoms. A
    // reader that began at the start of the movie would meet atom headers instead of sound.
    std::ifstream mp3(files.encode(wav, "in.mp3", "-c:a libmp3lame"), std::ios::binary);
    const std::vector<char> payload{std::istreambuf_iterator<char>(mp3), std::istreambuf_iterator<char>()};
    auto reader = open(writeMovie(files, payload, true));
    ASSERT_TRUE(reader);
    platform::AudioBufferStorage storage(2, 8192);
    platform::AudioBuffers buffers = storage.sized(8192);
    std::uint32_t frames = 8192;
    ASSERT_TRUE(reader->readAudioIntoBuffer(buffers, frames));
    // The click lies near frame 5000, so a shorter read could not contain it and the next check
    // would say nothing.
    ASSERT_GT(frames, 5000u);
    EXPECT_NEAR(double(loudest(buffers.channel(0), frames)), 5000.0, 1200.0);   // raw MP3: no delay header
}

TEST(CAFileReaderTest, CutMovieIsReadToTheEndOfItsFileWithoutAReadError)
{
    qbtest::AudioFixtureFiles files;
    const std::string wav = files.writeWav("in.wav", qbtest::AudioFixtureFiles::toneWithClick(22050, 5000));
    const auto mp3 = qbtest::AudioFixtureFiles::readBytes(files.encode(wav, "in.mp3", "-c:a libmp3lame"));
    auto movie = qbtest::AudioFixtureFiles::readBytes(writeMovie(files, std::vector<char>(mp3.begin(), mp3.end()), true));
    // The "mdat" atom comes last, so the cut removes the second half of the MP3 data and leaves
    // all atom headers whole.
    movie.resize(movie.size() - mp3.size() / 2);   // the "mdat" atom still states the whole payload
    const platform::LogCapture log;
    auto reader = open(files.writeBytes("cut.mov", movie));
    ASSERT_TRUE(reader);
    platform::AudioBufferStorage storage(2, 4096);
    std::int64_t total = 0;
    // Bounded, so that a reader which never reports the end cannot hang the test; 100 reads are
    // far more than 22,050 frames need.
    for (int reads = 0; reads < 100; ++reads) {
        platform::AudioBuffers buffers = storage.sized(4096);
        std::uint32_t frames = 4096;
        ASSERT_TRUE(reader->readAudioIntoBuffer(buffers, frames));
        if (frames == 0) break;
        total += frames;
    }
    EXPECT_GT(total, 5000);
    // The message is built only when the check fails, and then the log holds at least the line
    // that was found.
    EXPECT_FALSE(log.contains("Error reading file")) << log.lines()[0];
}

TEST(CAFileReaderTest, MovieWithoutPayloadFailsWithItsLogLine)
{
    qbtest::AudioFixtureFiles files;
    const platform::LogCapture log;
    platform::Error error;
    // The payload is left empty because it goes unused when no "mdat" atom is written.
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
        // One file has no bytes at all. The other repeats a single byte that is not 0xff, the byte
        // an MP3 frame starts with, so no frame can be found in it.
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
    // At 44.1 kHz these 4,400 seconds would be 194,040,000 frames, so the refusal must not depend
    // on the size of the file.
    const std::string path = files.writeWav("slow.wav", {std::vector<float>(4400, 0.25f)}, 1);
    // Limited to the calling thread, because the exact count of one line below would be upset by
    // lines from elsewhere.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    platform::Error error;
    EXPECT_FALSE(CAFileReader::readerWithURL(platform::URL::fileURL(path), nullptr, {}, &error));
    EXPECT_EQ(error.domain(), "OSStatus");
    // Fatal, so that the first line is sure to exist when the next check uses it in its message.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("sample rate of 1 Hz")) << log.lines()[0];
}

}  // namespace
