/*
 * Checks a sample pad's rules for loading, playing and finding its file. A play request made
 * during loading is held and settled when the loading status arrives. A path is looked up in the
 * bundle if relative and in Documents if missing, and one that ends outside both leaves the pad
 * empty with a warning. Some tests put files into the real Documents folder and remove them at the
 * end.
 */
#include "Classes/core/SamplePlayer.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace {

// Only builds a URL; no file is created, as the tests set the loading status by hand.
platform::URL sample(const char* name) { return platform::URL::fileURL(std::string("/tmp/") + name); }

struct PlayCase {
    const char* name;
    std::int32_t status;
    bool request;
    bool laterRequest;
    bool expectedPlaying;
};
class SamplePlayerPlayRequestTest : public ::testing::TestWithParam<PlayCase> {};

// The last request before the status arrives is the one that counts, and until then the pad does
// not report that it plays.
TEST_P(SamplePlayerPlayRequestTest, HeldWhileLoadingDroppedWhenFailed)
{
    auto pad = platform::make<SamplePlayer>(1);
    pad->setFileURL(sample("a.wav"));
    pad->setPlaying(GetParam().request);
    pad->setPlaying(GetParam().laterRequest);
    EXPECT_FALSE(pad->playing());
    pad->setLoadingStatus(GetParam().status);
    EXPECT_EQ(pad->playing(), GetParam().expectedPlaying);
}

// A failed load drops the held request, although both requests asked to play.
INSTANTIATE_TEST_SUITE_P(Table, SamplePlayerPlayRequestTest,
                         ::testing::Values(PlayCase{"StartsOnLoad", SamplePlayer::loaded, true, true, true},
                                           PlayCase{"LaterStopCancels", SamplePlayer::loaded, true, false, false},
                                           PlayCase{"FailedLoadDrops", SamplePlayer::failed, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SamplePlayerTest, NewFileResetsThePadAndAnnouncesLoadingSuccess)
{
    auto pad = platform::make<SamplePlayer>(2);
    pad->setFileURL(sample("a.wav"));
    pad->setLoadingStatus(SamplePlayer::loaded);
    pad->setPlaying(true);
    pad->setLooping(true);
    pad->setDuration(3.0f);
    int successNotices = 0;
    // Counts the notices for loadingSuccess, which must be sent when a new file takes the status
    // from loaded back to not loaded.
    auto token = pad->observe("loadingSuccess", platform::Observe::newValue, [&](const platform::Change&) { ++successNotices; });
    pad->setFileURL(sample("b.wav"));
    EXPECT_FALSE(pad->playing());
    EXPECT_FALSE(pad->looping());
    EXPECT_FLOAT_EQ(pad->duration(), 0.0f);
    EXPECT_EQ(pad->loadingStatus(), SamplePlayer::notLoaded);
    EXPECT_EQ(successNotices, 1);
    EXPECT_EQ(pad->name(), "b");
}

TEST(SamplePlayerTest, RelativePathsLieInTheBundle)
{
    auto pad = platform::make<SamplePlayer>(3);
    pad->setFilePath("Samples/Horn.wav");
    EXPECT_EQ(pad->fileURL().path(), platform::Bundle::main().resourcePath() + "/Samples/Horn.wav");
    // The path reads back in its relative form, although the URL is absolute.
    EXPECT_EQ(pad->filePath(), "Samples/Horn.wav");
    pad->setFilePath("");
    EXPECT_FALSE(pad->fileURL().isValid());
}

TEST(SamplePlayerTest, MissingAbsolutePathIsLookedForInDocuments)
{
    const std::string documents = platform::ApplicationContainer::documentsFolder();
    ASSERT_TRUE(platform::FileManager::createFolder(documents));
    const std::string inDocuments = documents + "/quib-sampler-test.wav";
    // The stream is a temporary, so the file is written and closed by the end of this statement.
    std::ofstream(inDocuments) << "x";
    auto pad = platform::make<SamplePlayer>(4);
    // Only the file name is carried over to Documents; the missing folders are ignored.
    pad->setFilePath("/no/such/folder/quib-sampler-test.wav");
    EXPECT_EQ(pad->fileURL().path(), inDocuments);
    // Not in Documents either: a path outside the samples' folders leaves the pad empty.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    pad->setFilePath("/no/such/folder/other.wav");
    EXPECT_FALSE(pad->fileURL().isValid());
    EXPECT_EQ(log.count("Warning: "), 1u);
    std::remove(inDocuments.c_str());
}

struct OutsidePathCase {
    const char* name;
    std::string path;
};

class SamplePlayerOutsidePathTest : public ::testing::TestWithParam<OutsidePathCase> {};

TEST_P(SamplePlayerOutsidePathTest, LeavesThePadEmptyWithOneWarning)
{
    const std::string documents = platform::ApplicationContainer::documentsFolder();
    ASSERT_TRUE(platform::FileManager::createFolder(documents));
    const std::string link = documents + "/quib-sampler-link.wav";
    // A link left by an interrupted run would make symlink fail.
    std::remove(link.c_str());
    ASSERT_EQ(::symlink("/etc/hosts", link.c_str()), 0);
    auto pad = platform::make<SamplePlayer>(6);
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    std::string path = GetParam().path;
    // The folder is known only at run time, so the table holds a placeholder, whose length is 11
    // characters.
    if (path.starts_with("{documents}")) path.replace(0, 11, documents);
    pad->setFilePath(path);
    EXPECT_FALSE(pad->fileURL().isValid()) << pad->fileURL().path();
    EXPECT_EQ(log.count("Warning: "), 1u);
    std::remove(link.c_str());
}

// The last two begin inside Documents and still lead out, one by its dots and one by its link, so
// the start of the path alone cannot decide.
INSTANTIATE_TEST_SUITE_P(
    Paths, SamplePlayerOutsidePathTest,
    ::testing::Values(OutsidePathCase{"UpOutOfTheBundle", "../../etc/passwd"},
                      OutsidePathCase{"AbsoluteElsewhere", "/etc/hosts"},
                      OutsidePathCase{"DotsOutOfDocuments", "{documents}/../../../etc/hosts"},
                      OutsidePathCase{"LinkInDocuments", "{documents}/quib-sampler-link.wav"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
