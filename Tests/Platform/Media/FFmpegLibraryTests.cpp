#include "Platform/Media/FFmpegLibrary.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Media/AudioStreamCopy.h"
#include "Platform/Media/MediaFileInfo.h"
#include "Platform/Media/MovieFile.h"
#include "Support/AudioFixtureFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

// The description of a failed result, or nothing for a success.
template <typename Outcome>
std::optional<std::string> failure(const Outcome& result)
{
    if (result) return std::nullopt;
    return result.error().description();
}

struct ReaderCase {
    const char* name;
    std::function<std::optional<std::string>(const std::string& path, const std::string& scratch)> open;
};

// Encoding takes ffmpeg a moment, so the binary makes the file once; the folder goes when the
// process ends.
struct Fragments {
    qbtest::AudioFixtureFiles files;
    std::string lying = files.writeOverlongFragment("lying.m4a");
    std::string intact = files.folder().pathOf("fragments-lying.m4a");
};

const Fragments& fragments()
{
    static const Fragments made;
    return made;
}

class OverlongFragmentTest : public ::testing::TestWithParam<ReaderCase> {};

// FFmpeg's reader would make an index entry for each of the 33 million samples the run states
// (seconds and a gigabyte for a 2 KB file); every reader of outside files refuses it first.
TEST_P(OverlongFragmentTest, EveryReaderRefusesTheFileBeforeFFmpegIndexesIt)
{
    const Fragments& files = fragments();
    ASSERT_FALSE(files.lying.empty());
    const std::string scratch = files.files.folder().pathOf(std::string(GetParam().name) + "-copy.m4a");
    EXPECT_EQ(GetParam().open(files.intact, scratch), std::nullopt) << "the fixture itself must open";
    (void)platform::FileManager::remove(scratch);

    const std::optional<std::string> refused = GetParam().open(files.lying, scratch);
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->find(files.lying + " states a fragment of 33554433 samples"), std::string::npos) << *refused;
    EXPECT_FALSE(platform::FileManager::exists(scratch));
    EXPECT_FALSE(platform::FileManager::exists(scratch + ".partial"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, OverlongFragmentTest,
    ::testing::Values(
        ReaderCase{"tags", [](const std::string& path, const std::string&) { return failure(platform::MediaFileInfo::read(path)); }},
        ReaderCase{"movieSound",
                   [](const std::string& path, const std::string&) { return failure(platform::MovieFile::hasAudioStream(path)); }},
        ReaderCase{"soundCoding",
                   [](const std::string& path, const std::string&) { return failure(platform::AudioStreamCopy::soundCoding(path)); }},
        ReaderCase{"soundCopy",
                   [](const std::string& path, const std::string& scratch) {
                       return failure(platform::AudioStreamCopy::copySound(path, scratch, "ipod"));
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
