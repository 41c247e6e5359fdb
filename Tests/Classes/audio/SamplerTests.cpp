/*
 * Checks sample pads, the sampler that holds twelve of them and the banks that group them. The
 * tests set a pad's loading status themselves, and that status decides whether a held play request
 * takes effect or is dropped. The sampler tests then reach pads by number, bank and key path, and
 * check that a change to one pad shows in the sampler's preset name and playing state.
 */
#include "Classes/audio/Sampler.h"

#include "Classes/audio/SamplePlayer.h"
#include "Classes/audio/SamplerDeck.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

platform::URL sample(const char* name) { return platform::URL::fileURL(std::string("/tmp/") + name); }

struct PlayCase {
    const char* name;
    std::int32_t status;
    bool request;
    bool laterRequest;
    bool expectedPlaying;
};
class SamplePlayerPlayRequestTest : public ::testing::TestWithParam<PlayCase> {};

// Requests made before the load finishes are only held, so the pad does not play yet. When the
// status becomes loaded the latest request counts, so true followed by false stays stopped; failed
// drops the request.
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

// The lambda uses each case's name as the test suffix. GoogleTest needs these to be unique and
// made of letters, digits or underscores.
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
    // Observed only after the first load, so the count covers just what the second file causes.
    auto token = pad->observe("loadingSuccess", platform::Observe::newValue, [&](const platform::Change&) { ++successNotices; });
    pad->setFileURL(sample("b.wav"));
    EXPECT_FALSE(pad->playing());
    EXPECT_FALSE(pad->looping());
    EXPECT_FLOAT_EQ(pad->duration(), 0.0f);
    EXPECT_EQ(pad->loadingStatus(), SamplePlayer::notLoaded);
    // The single notice belongs to the fall from loaded back to notLoaded.
    EXPECT_EQ(successNotices, 1);
    EXPECT_EQ(pad->name(), "b");
}

TEST(SamplePlayerTest, RelativePathsLieInTheBundle)
{
    auto pad = platform::make<SamplePlayer>(3);
    pad->setFilePath("Samples/Horn.wav");
    EXPECT_EQ(pad->fileURL().path(), platform::Bundle::main().resourcePath() + "/Samples/Horn.wav");
    // The getter gives back the relative form, although the URL holds the full path inside the
    // bundle.
    EXPECT_EQ(pad->filePath(), "Samples/Horn.wav");
    pad->setFilePath("");
    EXPECT_FALSE(pad->fileURL().isValid());
}

TEST(SamplePlayerTest, MissingAbsolutePathIsLookedForInDocuments)
{
    const std::string documents = platform::ApplicationContainer::documentsFolder();
    // The folder has to exist first, because opening an ofstream does not create missing
    // directories.
    ASSERT_TRUE(platform::FileManager::createFolder(documents));
    const std::string inDocuments = documents + "/quib-sampler-test.wav";
    std::ofstream(inDocuments) << "x";
    auto pad = platform::make<SamplePlayer>(4);
    // Only the file name is carried over to the Documents lookup. If nothing by that name is
    // there, the path given is kept, as the second call shows.
    pad->setFilePath("/no/such/folder/quib-sampler-test.wav");
    EXPECT_EQ(pad->fileURL().path(), inDocuments);
    pad->setFilePath("/no/such/folder/other.wav");
    EXPECT_EQ(pad->fileURL().path(), "/no/such/folder/other.wav");
    std::remove(inDocuments.c_str());
}

TEST(SamplerTest, PadsAndBanksByNumber)
{
    auto sampler = platform::make<Sampler>();
    EXPECT_EQ(sampler->players().size(), 12u);
    const platform::LogCapture capture;
    // Pads count from 1, so 0 and 13 lie just outside the twelve; each gives null and one warning.
    EXPECT_EQ(sampler->playerNumber(0), nullptr);
    EXPECT_EQ(sampler->playerNumber(13), nullptr);
    EXPECT_EQ(capture.count("Warning: accessing invalid sample player"), 2u);
    EXPECT_EQ(sampler->turntableNumber(3), nullptr);
    EXPECT_EQ(capture.count("Warning"), 2u);  // banks 3 and 4 are simply absent
    EXPECT_EQ(sampler->valueForKeyPath("player7.number").toInt(), 7);
    // Bank 2 continues the numbering where bank 1 ends: its first pad is number 7 on a tablet and
    // number 5 elsewhere.
    const int offset = platform::DeviceProfile::current().isTablet() ? 6 : 4;
    EXPECT_EQ(sampler->turntableNumber(2)->playerNumber(1)->number(), 1 + offset);
    EXPECT_EQ(sampler->valueForKeyPath("turntable1.player2.number").toInt(), 2);
}

TEST(SamplerTest, ChangingAFilledPadClearsThePresetName)
{
    auto sampler = platform::make<Sampler>();
    sampler->setPresetName("Essentials");
    sampler->playerNumber(4)->setFileURL(sample("first.wav"));  // an empty pad's first file
    EXPECT_EQ(sampler->presetName(), "Essentials");
    sampler->playerNumber(4)->setFileURL(sample("second.wav"));
    EXPECT_EQ(sampler->presetName(), "");
    // The file change has already cleared the name, so it is set again to judge the colour change
    // on its own.
    sampler->setPresetName("Again");
    sampler->playerNumber(4)->setColorIndex(3);
    EXPECT_EQ(sampler->presetName(), "");
}

TEST(SamplerTest, PlayingIsAnyPadAndStopsAll)
{
    auto sampler = platform::make<Sampler>();
    for (int n : {2, 5}) {
        sampler->playerNumber(n)->setFileURL(sample("x.wav"));
        // The status must be loaded before the play request, or the request would only be held.
        sampler->playerNumber(n)->setLoadingStatus(SamplePlayer::loaded);
        sampler->playerNumber(n)->setPlaying(true);
    }
    EXPECT_TRUE(sampler->playing());
    // Two pads are playing here, so stopping has to reach more than the first one found.
    sampler->setPlaying(false);
    EXPECT_FALSE(sampler->playing());
    EXPECT_FALSE(sampler->playerNumber(5)->playing());
}

}  // namespace
