/*
 * Encodes small generated signals to Ogg Vorbis files, opens them with the reader and checks
 * length, rate and decoded sound against what went in. Signals are recognised by the strength of a
 * tone or the place of a click, since lossy coding does not give back exact samples. Other tests
 * feed it damaged input and check the error and the log. The last one replaces the file with a
 * named pipe, which a second thread fills while the reader decodes.
 */
#include "Classes/QBFilePlayer/OVFileReader.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include "Support/AudioFixtureFiles.h"
#include "Support/DecodedAudio.h"
#include "Support/OggPageEditor.h"
#include "Support/SignalProbe.h"

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

DJFileReaderOptions realTime()
{
    DJFileReaderOptions options;
    options.isRealTime = true;
    return options;
}

// Expects rather than asserts, because a gtest ASSERT cannot be used in a function that returns a
// value. On failure the caller gets an empty reference and has to assert on it before use.
platform::Ref<OVFileReader> openOgg(const std::string& path)
{
    platform::Error error;
    auto reader = OVFileReader::readerWithURL(platform::URL::fileURL(path), platform::StreamFormat::render(2),
                                              realTime(), &error);
    EXPECT_TRUE(reader) << error.description();
    return reader;
}

TEST(OVFileReaderTest, MonoFileFillsBothChannelsAlike)
{
    qbtest::AudioFixtureFiles files;
    const std::string wav = files.writeWav("mono.wav", {qbtest::SignalProbe::sine(440.0, 44100, 0.5f)});
    auto reader = openOgg(files.encode(wav, "mono.ogg", "-c:a libvorbis"));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->sampleRate(), 44100.0f);
    EXPECT_EQ(reader->fileFrameCount(), 44100);
    platform::AudioBufferStorage storage(2, 4096);
    platform::AudioBuffers buffers = storage.sized(4096);
    std::uint32_t frames = 4096;
    ASSERT_TRUE(reader->readAudioIntoBuffer(buffers, frames));
    ASSERT_EQ(frames, 4096u);
    // A mono source has one channel to give, so the two rendered ones must match exactly, whatever
    // the coding lost.
    for (std::uint32_t i = 0; i < frames; i += 37) ASSERT_EQ(buffers.channel(0)[i], buffers.channel(1)[i]);
}

// The frame count is in render frames, while sampleRate still gives the file's own rate. 96,000
// frames at 48 kHz last 2 seconds, which is 88,200 frames at 44.1 kHz. Without conversion the
// 1,000 Hz tone would come out at 918.75 Hz and the amplitude check would miss it.
TEST(OVFileReaderTest, FileAt48kHzIsConvertedToTheRenderRate)
{
    qbtest::AudioFixtureFiles files;
    const auto tone = qbtest::SignalProbe::sine(1000.0, 96000, 0.5f, 48000.0);
    auto reader = openOgg(files.encode(files.writeWav("48k.wav", {tone, tone}, 48000), "48k.ogg", "-c:a libvorbis"));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->fileFrameCount(), 88200);   // 96,000 × 0.91875
    EXPECT_EQ(reader->sampleRate(), 48000.0f);
    platform::AudioBufferStorage storage(2, 8820);
    platform::AudioBuffers buffers = storage.sized(8820);
    std::uint32_t frames = 8820;
    ASSERT_TRUE(reader->readAudioIntoBuffer(buffers, frames));
    const std::vector<float> left(buffers.channel(0), buffers.channel(0) + 8820);
    EXPECT_NEAR(qbtest::SignalProbe::toneAmplitude(left, 1000.0, 4410, 4410), 0.5, 0.02);
}

TEST(OVFileReaderTest, RenderFormatCannotChange)
{
    qbtest::AudioFixtureFiles files;
    const std::string wav = files.writeWav("in.wav", qbtest::AudioFixtureFiles::toneWithClick(4410, 10));
    auto reader = openOgg(files.encode(wav, "in.ogg", "-c:a libvorbis"));
    ASSERT_TRUE(reader);
    const platform::LogCapture log;
    // The call has no way to report failure: it logs a warning and leaves the two channels as they
    // were.
    reader->setRenderFormat(platform::StreamFormat::render(1));
    EXPECT_TRUE(log.contains("Warning: setFormat called but not supported by OVFileReader"));
    EXPECT_EQ(reader->renderFormat().channelCount, 2u);
}

TEST(OVFileReaderTest, BytesThatAreNotOggFail)
{
    qbtest::AudioFixtureFiles files;
    const platform::LogCapture log;
    platform::Error error;
    const std::string path = files.writeBytes("x.ogg", std::vector<std::uint8_t>(3000, 1));
    EXPECT_FALSE(OVFileReader::readerWithURL(platform::URL::fileURL(path), platform::StreamFormat::render(2), {}, &error));
    EXPECT_EQ(error.domain(), "OVErrorDomain");
    EXPECT_TRUE(log.contains("opening Ogg Vorbis file"));
}

// Each part lasts one second, so the chain has 44,100 + 44,100 = 88,200 render frames although the
// second holds only 24,000 of its own. Frame 55,125 is 11,025 frames into the second part, and the
// 22,050 frames read from there end at 77,175, still inside it. The different serial offsets
// matter because the streams chained in one Ogg file need distinct serial numbers.
TEST(OVFileReaderTest, ChainedStereoThenMonoAtAnotherRatePlaysInTheRenderFormat)
{
    qbtest::AudioFixtureFiles files;
    const std::string stereo = files.encode(files.writeWav("a.wav", qbtest::AudioFixtureFiles::toneWithClick(44100, 100)),
                                            "a.ogg", "-c:a libvorbis -serial_offset 1");
    const std::string mono = files.encode(files.writeWav("b.wav", {qbtest::SignalProbe::sine(880.0, 24000, 0.5f, 24000.0)}, 24000),
                                          "b.ogg", "-c:a libvorbis -serial_offset 2");
    auto reader = openOgg(files.concatenate("chain.ogg", {stereo, mono}));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->fileFrameCount(), 88200);
    ASSERT_TRUE(reader->setCurrentFrame(55125));
    platform::AudioBufferStorage storage(2, 22050);
    platform::AudioBuffers buffers = storage.sized(22050);
    std::uint32_t frames = 22050;
    ASSERT_TRUE(reader->readAudioIntoBuffer(buffers, frames));
    ASSERT_EQ(frames, 22050u);
    for (std::uint32_t c = 0; c < 2; ++c) {
        const std::vector<float> samples(buffers.channel(c), buffers.channel(c) + frames);
        EXPECT_NEAR(qbtest::SignalProbe::toneAmplitude(samples, 880.0, 0, 22050), 0.5, 0.02) << c;
    }
}

TEST(OVFileReaderTest, FileStatingOneHertzIsRefusedWithOneLogLine)
{
    qbtest::AudioFixtureFiles files;
    const std::string wav = files.writeWav("in.wav", qbtest::AudioFixtureFiles::toneWithClick(4410, 10));
    auto bytes = qbtest::AudioFixtureFiles::readBytes(files.encode(wav, "in.ogg", "-c:a libvorbis"));
    qbtest::OggPageEditor::setVorbisRate(bytes, 1);
    const std::string path = files.writeBytes("slow.ogg", bytes);
    // Created once the file is ready, so that lines logged while preparing it are not counted, and
    // limited to the calling thread because the test expects an exact number of lines.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    platform::Error error;
    EXPECT_FALSE(OVFileReader::readerWithURL(platform::URL::fileURL(path), platform::StreamFormat::render(2), {}, &error));
    EXPECT_EQ(error.domain(), "OVErrorDomain");
    EXPECT_NE(error.description().find("sample rate of 1 Hz"), std::string::npos) << error.description();
    EXPECT_EQ(log.lines().size(), 1u);
}

// Feeds bytes into a named pipe from a thread of its own, as another program would; a reader
// that stops early only ends the feed.
class PipeFeeder {
public:
    // The pipe must exist before the thread opens it. Opening for writing blocks until someone
    // opens the other end, which is why this happens on a thread: the constructor returns at once
    // and the test can go on to open the reader.
    PipeFeeder(const std::string& path, std::vector<std::uint8_t> bytes) : _path(path)
    {
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        _thread = std::thread([this, bytes = std::move(bytes)] {
            // By default SIGPIPE ends the whole process. Blocking it in this thread alone turns it
            // into a failed write, which ends the loop below.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);   // a reader gone answers EPIPE
            const int fd = ::open(_path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) return;
            // A write may take fewer bytes than offered, so the offset moves on by what was really
            // written.
            for (std::size_t at = 0; at < bytes.size();) {
                const ssize_t written = ::write(fd, bytes.data() + at, std::min<std::size_t>(bytes.size() - at, 1000));
                if (written <= 0) break;
                at += std::size_t(written);
            }
            ::close(fd);
        });
    }
    // A nonblocking open for reading does not wait for a writer, so it returns at once also when
    // the feeder has already finished.
    ~PipeFeeder()
    {
        // A reader that never opened the pipe: open it once so that the feeder's open returns.
        const int fd = ::open(_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        _thread.join();
        if (fd >= 0) ::close(fd);
        ::unlink(_path.c_str());
    }

private:
    std::string _path;
    std::thread _thread;
};

TEST(OVFileReaderTest, AFileFedThroughANamedPipePlaysStraightThroughWithItsCachedLength)
{
    qbtest::AudioFixtureFiles files;
    const std::string wav = files.writeWav("in.wav", qbtest::AudioFixtureFiles::toneWithClick(44100, 30000));
    const std::string ogg = files.encode(wav, "in.ogg", "-c:a libvorbis");
    ASSERT_FALSE(ogg.empty());
    const std::string pipe = files.folder().pathOf("pipe.ogg");
    // Declared ahead of the reader and so destroyed after it: the reader is gone by the time the
    // feeder's destructor joins the thread.
    const PipeFeeder feeder(pipe, qbtest::AudioFixtureFiles::readBytes(ogg));
    DJFileReaderOptions options = realTime();
    options.cachedFileFrameCount = 44100;
    platform::Error error;
    auto reader = OVFileReader::readerWithURL(platform::URL::fileURL(pipe), platform::StreamFormat::render(2), options, &error);
    ASSERT_TRUE(reader) << error.description();
    EXPECT_EQ(reader->fileFrameCount(), 44100);   // a pipe has no length of its own
    platform::AudioBufferStorage storage(2, 44100);
    platform::AudioBuffers buffers = storage.sized(44100);
    std::uint32_t frames = 44100;
    ASSERT_TRUE(reader->readAudioIntoBuffer(buffers, frames));
    EXPECT_NEAR(double(frames), 44100.0, 128.0);   // read straight through: no last page to trim by
    const std::vector<float> left(buffers.channel(0), buffers.channel(0) + frames);
    // The click was written at frame 30,000. Finding the loudest sample within one frame of it
    // shows that nothing was dropped or inserted before that point.
    EXPECT_NEAR(double(qbtest::DecodedAudio::loudest(left)), 30000.0, 1.0);
}

}  // namespace
