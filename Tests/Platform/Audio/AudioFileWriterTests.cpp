/*
 * Records synthesised tones through the writer, reads the file back through the decoder and
 * compares length, codec name, level, pitch and, for PCM, the samples themselves. Three helpers
 * carry that path: tones makes one vector per channel, writeBlocks feeds them to the writer in
 * small blocks, and decode opens the result and gathers its samples. Further tests copy a file
 * before finish is called, record over names that already exist, and ask for formats or places
 * that create must refuse. Each test works in its own temporary folder, so the tests that count
 * folder entries see only what they and the writer put there.
 */
#include "Platform/Audio/AudioFileWriter.h"

#include "Platform/Audio/AudioFileDecoder.h"

#include "Support/AudioFixtureFiles.h"
#include "Support/DecodedAudio.h"
#include "Support/SignalProbe.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::AudioFileKind;
using platform::AudioFileWriter;
using qbtest::SignalProbe;

constexpr double kRate = 44100.0;
constexpr double kLeftTone = 440.0;
constexpr double kRightTone = 1000.0;
constexpr float kAmplitude = 0.5f;
// At 44100 frames a second this is 0.2 s: 88 periods of 440 Hz and 200 periods of 1000 Hz. A
// changed tone or rate needs a new count, or the level is measured over a partial period.
constexpr std::size_t kMeasuredFrames = 8820;   // whole periods of both tones

struct KindCase {
    const char* name;
    AudioFileKind kind;
    const char* extension;
    const char* codec;
    std::size_t packetFrames;   // slack in the decoded length: one packet
    bool exact;                 // PCM: the samples come back within one 16-bit step
};

// Each row runs through both parameterised tests below, and its name becomes the test's suffix, so
// names must be unique and hold only letters, digits or underscores.
const KindCase kKinds[] = {
    {"CafIma4", AudioFileKind::cafIma4, "caf", "adpcm_ima_qt", 64, false},
    {"CafPcm", AudioFileKind::cafPcm16, "caf", "pcm_s16be", 1, true},
    {"Aiff", AudioFileKind::aiffPcm16, "aif", "pcm_s16be", 1, true},
    {"AifcIma4", AudioFileKind::aifcIma4, "aif", "adpcm_ima_qt", 64, false},
    {"Aac", AudioFileKind::mpeg4Aac, "m4a", "aac", 1024, false},
    {"Wav", AudioFileKind::wavPcm16, "wav", "pcm_s16le", 1, true},
};

// The two channels carry different tones, so a file with left and right swapped fails the level
// and frequency checks.
std::vector<std::vector<float>> tones(std::size_t frames)
{
    return {SignalProbe::sine(kLeftTone, frames, kAmplitude), SignalProbe::sine(kRightTone, frames, kAmplitude)};
}

// Writes the channels in render-sized blocks.
void writeBlocks(AudioFileWriter& writer, const std::vector<std::vector<float>>& channels, std::size_t from,
                 std::size_t to)
{
    // The last block takes what remains: 132300 frames make 1033 blocks of 128 and one of 76.
    for (std::size_t at = from; at < to; at += 128) {
        const auto frames = std::uint32_t(std::min<std::size_t>(128, to - at));
        const float* pointers[2] = {channels[0].data() + at, channels[1].data() + at};
        // A failed ASSERT returns from this helper only; the calling test goes on to its next
        // line.
        ASSERT_TRUE(writer.write(pointers, frames).ok());
    }
}

// Returns an empty result if the file does not open. The checks are EXPECT because ASSERT needs a
// void function, so a caller has to look at the size before it indexes a channel. It expects
// stereo at kRate; the mono test opens its decoder itself.
std::vector<std::vector<float>> decode(const std::string& path, std::string* codec = nullptr)
{
    auto decoder = platform::AudioFileDecoder::open(path);
    EXPECT_TRUE(decoder) << (decoder ? "" : decoder.error().description());
    if (!decoder) return {};
    EXPECT_EQ(decoder.value()->fileFormat().sampleRate, kRate);
    EXPECT_EQ(decoder.value()->fileFormat().channelCount, 2u);
    if (codec) *codec = decoder.value()->codecName();
    return qbtest::DecodedAudio::readAll(*decoder.value());
}

class AudioFileWriterKindTest : public ::testing::TestWithParam<KindCase> {
protected:
    qbtest::TemporaryFolder folder;
};

TEST_P(AudioFileWriterKindTest, WritesThreeSecondsThatDecodeAsWritten)
{
    const KindCase& c = GetParam();
    const std::size_t frames = std::size_t(3 * kRate);
    const auto source = tones(frames);
    const std::string path = folder.pathOf(std::string("take.") + c.extension);
    auto writer = AudioFileWriter::create(path, c.kind, kRate, 2);
    ASSERT_TRUE(writer) << writer.error().description();
    writeBlocks(**writer, source, 0, frames);
    EXPECT_EQ((*writer)->framesWritten(), frames);
    ASSERT_TRUE((*writer)->finish().ok());

    std::string codec;
    const auto decoded = decode(path, &codec);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(codec, c.codec);
    // Both sizes become signed before the subtraction, since an unsigned difference would wrap
    // when the file decodes short. For AAC, 131276 to 133324 frames pass for the 132300 written.
    EXPECT_LE(std::llabs(std::int64_t(decoded[0].size()) - std::int64_t(frames)), std::int64_t(c.packetFrames));
    if (c.exact) {
        // The packet slack above would let PCM be one frame off; here the length must match
        // exactly, which the sample comparison relies on.
        ASSERT_EQ(decoded[0].size(), frames);
        for (std::size_t ch = 0; ch < 2; ++ch)
            EXPECT_LE(SignalProbe::largestDifference(decoded[ch], source[ch]), 1.0 / 32768.0) << "channel " << ch;
        return;
    }
    // Lossy: the tones keep their frequencies and levels within 0.5 dB.
    const std::size_t from = decoded[0].size() / 2;
    // Measuring starts halfway through the recording, away from any encoder effects at its start
    // and end, and leaves far more than the 8820 frames needed.
    for (const auto& [ch, tone] : {std::pair{0, kLeftTone}, std::pair{1, kRightTone}}) {
        const double level = SignalProbe::toneAmplitude(decoded[std::size_t(ch)], tone, from, kMeasuredFrames);
        // Half a decibel around an amplitude of 0.5 admits roughly 0.472 to 0.530.
        EXPECT_NEAR(SignalProbe::toDb(level / kAmplitude), 0.0, 0.5) << "channel " << ch;
        EXPECT_NEAR(SignalProbe::zeroCrossingFrequency(decoded[std::size_t(ch)], from, kMeasuredFrames, kRate), tone,
                    tone * 0.01);
    }
}

// The writer is still open and finish has not been called when the copy is made, so the copy holds
// only what had reached the file by then. It must open and decode without the steps that finish
// would add.
TEST_P(AudioFileWriterKindTest, AFileCutOffWhileWrittenKeepsWhatWasSynced)
{
    // A copy taken while the writer runs is what a killed process leaves behind.
    const KindCase& c = GetParam();
    const std::size_t frames = std::size_t(5 * kRate);
    const auto source = tones(frames);
    const std::string path = folder.pathOf(std::string("cut.") + c.extension);
    auto writer = AudioFileWriter::create(path, c.kind, kRate, 2);
    ASSERT_TRUE(writer);
    writeBlocks(**writer, source, 0, frames);
    const std::string copy = folder.pathOf(std::string("copy.") + c.extension);
    std::filesystem::copy_file(path, copy);
    const auto decoded = decode(copy);
    ASSERT_EQ(decoded.size(), 2u);
    // Five seconds were written and three must come back, which leaves two seconds of slack for
    // audio not yet in the file.
    EXPECT_GE(decoded[0].size(), std::size_t(3 * kRate));
    const std::size_t from = decoded[0].size() / 2;
    const double level = SignalProbe::toneAmplitude(decoded[0], kLeftTone, from, kMeasuredFrames);
    EXPECT_NEAR(SignalProbe::toDb(level / kAmplitude), 0.0, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AudioFileWriterKindTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// The encoder primes AAC with 1,024 frames that the fragments keep (stamped before 0) and pads
// its last packet: read back, a recording holds exactly the frames recorded, each where it was.
TEST(AudioFileWriter, AnAacRecordingReadsBackFrameForFrame)
{
    qbtest::TemporaryFolder folder;
    // Neither a whole number of 128-frame blocks nor of 1024-frame packets: 97 packets hold 99328
    // frames and 673 remain. If the padding counted as audio, the length would come out as 100352
    // at the least.
    constexpr std::size_t kFrames = 100001;
    constexpr std::size_t kClick = 60000;
    auto source = tones(kFrames);
    // The click is twice the tones' amplitude, so the loudest sample of a channel marks its frame.
    for (auto& channel : source) channel[kClick] = 1.0f;
    const std::string path = folder.pathOf("take.m4a");
    auto writer = AudioFileWriter::create(path, AudioFileKind::mpeg4Aac, kRate, 2);
    ASSERT_TRUE(writer) << writer.error().description();
    writeBlocks(**writer, source, 0, kFrames);
    ASSERT_TRUE((*writer)->finish().ok());

    auto decoder = platform::AudioFileDecoder::open(path);
    ASSERT_TRUE(decoder) << decoder.error().description();
    // The length the decoder reports and the number of frames it delivers are checked apart, as
    // one could be right without the other.
    EXPECT_EQ(decoder.value()->lengthFrames(), std::int64_t(kFrames));
    const auto decoded = qbtest::DecodedAudio::readAll(*decoder.value());
    ASSERT_EQ(decoded[0].size(), kFrames);
    // The tones start in phase and the click sits on its frame.
    EXPECT_LT(SignalProbe::largestDifference(std::vector<float>(decoded[0].begin() + 2048, decoded[0].begin() + 8192),
                                             std::vector<float>(source[0].begin() + 2048, source[0].begin() + 8192)),
              0.05);
    // This pins the position to the frame. Shifting the 440 Hz tone by one frame changes a sample
    // by at most about 0.031, which the 0.05 bound above would let through.
    EXPECT_EQ(qbtest::DecodedAudio::loudest(decoded[1]), kClick);
    // A seek lands on the same frames.
    ASSERT_TRUE(decoder.value()->seek(std::int64_t(kClick) - 100).ok());
    const auto afterSeek = qbtest::DecodedAudio::readAll(*decoder.value());
    // The seek goes to frame 59900, so 40101 of the 100001 frames remain and the click moves to
    // index 100.
    ASSERT_EQ(afterSeek[1].size(), kFrames - kClick + 100);
    EXPECT_EQ(qbtest::DecodedAudio::loudest(afterSeek[1]), 100u);
}

TEST(AudioFileWriter, ARecordingReplacesAnExistingFileAndLeavesItsOtherLinksAlone)
{
    qbtest::TemporaryFolder folder;
    const std::string old = folder.writeFile("take.wav", "an old take");
    const std::string otherName = folder.pathOf("other name.wav");
    // Both names now share one inode. Writing into the old file in place would change what the
    // other name reads, while putting a new file under the old name leaves it alone.
    ASSERT_EQ(::link(old.c_str(), otherName.c_str()), 0);
    // The mode belongs to the old inode, so a file that replaces it has to be given the same mode
    // for the permission check below to hold.
    ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
    const auto source = tones(4410);
    auto writer = AudioFileWriter::create(old, AudioFileKind::wavPcm16, kRate, 2);
    ASSERT_TRUE(writer) << writer.error().description();
    writeBlocks(**writer, source, 0, source[0].size());
    ASSERT_TRUE((*writer)->finish().ok());
    EXPECT_EQ(decode(old)[0].size(), source[0].size());
    EXPECT_EQ(qbtest::AudioFixtureFiles::readBytes(otherName).size(), 11u);   // written beside, never into
    EXPECT_EQ(std::filesystem::status(old).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
    // The two are the recording and the other link; a leftover temporary file would make three.
    EXPECT_EQ(entries, 2u);   // nothing left beside
}

// One kind of obstacle: make puts it at the path to be recorded, and reason is the text the
// refusal must contain. The lambdas in the table capture nothing, which lets them convert to this
// plain function pointer.
struct NotAFileCase {
    const char* name;
    void (*make)(const qbtest::TemporaryFolder& folder, const std::string& path);
    const char* reason;
};

class AudioFileWriterNotAFileTest : public ::testing::TestWithParam<NotAFileCase> {};

TEST_P(AudioFileWriterNotAFileTest, IsRefusedInOneLineAndLeftAsItWas)
{
    qbtest::TemporaryFolder folder;
    const std::string target = folder.writeFile("target.txt", "keep me");
    const std::string path = folder.pathOf("take.wav");
    GetParam().make(folder, path);
    // symlink_status looks at the link itself and does not follow it, so a link replaced by a
    // regular file would show up as a changed type, even where the link dangles.
    const auto before = std::filesystem::symlink_status(path).type();
    const auto writer = AudioFileWriter::create(path, AudioFileKind::wavPcm16, kRate, 2);
    ASSERT_FALSE(writer);
    const std::string& description = writer.error().description();
    EXPECT_NE(description.find("Cannot record over " + path + ": " + GetParam().reason), std::string::npos) << description;
    EXPECT_EQ(description.find('\n'), std::string::npos);
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), before);
    // In the linkToAFile case this shows that nothing was written through the link; "keep me" is 7
    // bytes.
    EXPECT_EQ(qbtest::AudioFixtureFiles::readBytes(target).size(), 7u);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
    // Only target.txt and the obstacle may exist. In the danglingLink case a third entry would
    // mean that nowhere.wav had been created through the link.
    EXPECT_EQ(entries, 2u);
}

INSTANTIATE_TEST_SUITE_P(Table, AudioFileWriterNotAFileTest,
    ::testing::Values(
        NotAFileCase{"linkToAFile",
                     [](const qbtest::TemporaryFolder& folder, const std::string& path) {
                         ASSERT_EQ(::symlink(folder.pathOf("target.txt").c_str(), path.c_str()), 0);
                     },
                     "it is a symbolic link"},
        NotAFileCase{"danglingLink",
                     [](const qbtest::TemporaryFolder& folder, const std::string& path) {
                         ASSERT_EQ(::symlink(folder.pathOf("nowhere.wav").c_str(), path.c_str()), 0);
                     },
                     "it is a symbolic link"},
        NotAFileCase{"namedPipe",
                     [](const qbtest::TemporaryFolder&, const std::string& path) {
                         // Opening a pipe for writing in the ordinary way blocks until a reader
                         // appears, so a create that did so would hang here instead of returning
                         // an error.
                         ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                     },
                     "it is not a regular file"},
        NotAFileCase{"folder",
                     [](const qbtest::TemporaryFolder&, const std::string& path) {
                         ASSERT_TRUE(std::filesystem::create_directory(path));
                     },
                     "it is not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFileWriter, RefusesFormatsItCannotWriteAndLeavesNoFile)
{
    qbtest::TemporaryFolder folder;
    struct Case {
        double rate;
        std::uint32_t channels;
    };
    // Covers a channel count below and above what is accepted, and a rate of zero and one far too
    // high. The path is checked after each refusal, so a file made before the format was rejected
    // would be noticed.
    for (const Case c : {Case{kRate, 0}, Case{kRate, 3}, Case{0.0, 2}, Case{1e9, 2}}) {
        const std::string path = folder.pathOf("refused.wav");
        EXPECT_FALSE(AudioFileWriter::create(path, AudioFileKind::wavPcm16, c.rate, c.channels));
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // The parent folder does not exist, and create must fail rather than make it.
    EXPECT_FALSE(AudioFileWriter::create(folder.pathOf("missing/folder.wav"), AudioFileKind::wavPcm16, kRate, 2));
}

TEST(AudioFileWriter, WritesMonoAndClipsWhatLiesBeyondFullScale)
{
    qbtest::TemporaryFolder folder;
    const std::string path = folder.pathOf("mono.wav");
    auto writer = AudioFileWriter::create(path, AudioFileKind::wavPcm16, kRate, 1);
    ASSERT_TRUE(writer);
    // One sample for each rule: above full scale, below it, a value that 16 bits hold exactly
    // (0.25 is 8192 / 32768), and NaN, which must come back as silence.
    const float samples[] = {2.0f, -3.0f, 0.25f, std::nanf("")};
    const float* pointers[1] = {samples};
    ASSERT_TRUE((*writer)->write(pointers, 4).ok());
    ASSERT_TRUE((*writer)->finish().ok());
    // Writing after finish has to report failure and add nothing: the decoded length below is
    // still 4.
    EXPECT_FALSE((*writer)->write(pointers, 4).ok());   // finished
    auto decoder = platform::AudioFileDecoder::open(path);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder.value()->fileFormat().channelCount, 1u);
    const auto decoded = qbtest::DecodedAudio::readAll(*decoder.value(), 1);
    ASSERT_EQ(decoded[0].size(), 4u);
    // The 16-bit range is lopsided: its top is 32767, just short of 1.0, while its bottom, -32768,
    // is exactly -1.0.
    EXPECT_NEAR(decoded[0][0], 32767.0 / 32768.0, 1e-6);
    EXPECT_EQ(decoded[0][1], -1.0f);
    EXPECT_EQ(decoded[0][2], 0.25f);
    EXPECT_EQ(decoded[0][3], 0.0f);
}

}  // namespace
