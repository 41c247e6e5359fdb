/*
 * Tests the choice of what a deck's video output shows, the track's own picture or a visualizer,
 * and whether that picture is fitted to size. The source is kept as two settings, one for songs
 * without video and one for songs with it, and the effective source is the one that matches what
 * the deck holds. Fitting combines a stored preference, an automatic choice and the user's choice.
 * Tests load tracks or change settings, then read the results directly or collect announcements in
 * vectors.
 */
#include "Classes/decks/TurntableVideo.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "DeckTestModel.h"
#include "DeckTestTrack.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;

class TurntableVideoTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // One test drops the model itself, hence the check; otherwise the deck is unloaded while
        // the fixture's members still exist.
        if (model) model->deck1->unload();
    }

    // A track with video has the same movie as its URL and its video URL; one without is an mp3
    // limited to audio media types, so hasVideo() is false once it is on the deck.
    platform::Ref<qbtest::DeckTestTrack> trackWithVideo(bool withVideo) const
    {
        auto track = platform::make<qbtest::DeckTestTrack>();
        track->setURL(platform::URL::fileURL(withVideo ? "/music/clip.mov" : "/music/song.mp3"));
        if (withVideo) track->setVideoURL(platform::URL::fileURL("/music/clip.mov"));
        else track->setMediaTypeRequested(Track::kAudioMediaTypes);   // the audio alone
        return track;
    }

    qbtest::TemporaryFolder folder;
    platform::Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(folder.pathOf("settings.plist"));
    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    platform::Ref<TurntableVideo> video = TurntableVideo::videoForTurntable(*model->deck1, *defaults);
};

// No track is loaded, so the setting for songs without video decides, and it starts as the
// visualizer.
TEST_F(TurntableVideoTest, DeckWithoutVideoShowsTheFirstVisualizer)
{
    EXPECT_EQ(video->turntable(), model->deck1);
    EXPECT_EQ(video->visualizerType(), "QBRotatingShape");
    EXPECT_EQ(video->videoSourceAudio(), TurntableVideo::kSourceVisualizer);
    EXPECT_EQ(video->videoSourceVideo(), TurntableVideo::kSourceTrackVideo);
    EXPECT_EQ(video->videoSource(), TurntableVideo::kSourceVisualizer);
    EXPECT_TRUE(video->visualizerActive());
}

TEST_F(TurntableVideoTest, LoadingAVideoShowsItAndTellsObservers)
{
    video->setVideoSourceVideo(TurntableVideo::kSourceVisualizer);   // chosen for the last video
    std::vector<std::int32_t> sources;
    std::vector<bool> visualizer;
    const platform::Observation sourceToken = video->observe(
        TurntableVideo::kVideoSource.name(), platform::Observe::newValue,
        [&](const platform::Change& change) { sources.push_back(change.newValue.toInt()); });
    const platform::Observation visualizerToken = video->observe(
        TurntableVideo::kVisualizerActive.name(), platform::Observe::newValue,
        [&](const platform::Change& change) { visualizer.push_back(change.newValue.toBool()); });

    model->deck1->setSongTrack(trackWithVideo(true));
    EXPECT_EQ(video->videoSourceVideo(), TurntableVideo::kSourceTrackVideo);
    EXPECT_EQ(video->videoSource(), TurntableVideo::kSourceTrackVideo);
    EXPECT_FALSE(video->visualizerActive());
    ASSERT_FALSE(sources.empty());
    // The last announcement is what counts; earlier, passing ones would be accepted.
    EXPECT_EQ(sources.back(), TurntableVideo::kSourceTrackVideo);
    ASSERT_FALSE(visualizer.empty());
    EXPECT_FALSE(visualizer.back());

    // An audio track brings the other setting back into force, and that one still holds the
    // visualizer.
    model->deck1->setSongTrack(trackWithVideo(false));
    ASSERT_FALSE(model->deck1->song()->hasVideo());
    EXPECT_EQ(video->videoSource(), TurntableVideo::kSourceVisualizer);
    EXPECT_EQ(sources.back(), TurntableVideo::kSourceVisualizer);
    EXPECT_TRUE(visualizer.back());
}

TEST_F(TurntableVideoTest, SettingTheSourceSetsTheOneThatApplies)
{
    // The deck is empty here, so a write through the general key lands in the audio setting. Once
    // a video is loaded, setting the source changes the video setting and leaves the audio one as
    // it was.
    video->setValueForKey(Value(TurntableVideo::kSourceTrackVideo), TurntableVideo::kVideoSource);
    EXPECT_EQ(video->videoSourceAudio(), TurntableVideo::kSourceTrackVideo);
    EXPECT_EQ(video->videoSourceVideo(), TurntableVideo::kSourceTrackVideo);
    model->deck1->setSongTrack(trackWithVideo(true));
    video->setVideoSource(TurntableVideo::kSourceVisualizer);
    EXPECT_EQ(video->videoSourceVideo(), TurntableVideo::kSourceVisualizer);
    EXPECT_EQ(video->videoSourceAudio(), TurntableVideo::kSourceTrackVideo);
    EXPECT_TRUE(video->visualizerActive());
}

// The rows describe a ring: QBRotatingShape, QBHalosGenerator, QBVerticalEQGenerator,
// QBParticleGenerator1, QBParticleTriangleGenerator and round again. A type outside it, empty or
// unknown, steps forward to the first and back to the last.
struct VisualizerCase {
    const char* from;
    const char* next;
    const char* previous;
};
class TurntableVideoVisualizerTest : public TurntableVideoTest, public ::testing::WithParamInterface<VisualizerCase> {};

TEST_P(TurntableVideoVisualizerTest, StepsThroughTheVisualizers)
{
    const VisualizerCase& c = GetParam();
    video->setVisualizerType(c.from);
    video->nextVisualizer();
    EXPECT_EQ(video->visualizerType(), c.next);
    // nextVisualizer() moved the type, so the start is set again before stepping back.
    video->setVisualizerType(c.from);
    video->prevVisualizer();
    EXPECT_EQ(video->visualizerType(), c.previous);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TurntableVideoVisualizerTest,
    ::testing::Values(VisualizerCase{"QBRotatingShape", "QBHalosGenerator", "QBParticleTriangleGenerator"},
                      VisualizerCase{"QBVerticalEQGenerator", "QBParticleGenerator1", "QBHalosGenerator"},
                      VisualizerCase{"QBParticleTriangleGenerator", "QBRotatingShape", "QBParticleGenerator1"},
                      VisualizerCase{"", "QBRotatingShape", "QBParticleTriangleGenerator"},
                      VisualizerCase{"QBUnknownShape", "QBRotatingShape", "QBParticleTriangleGenerator"}));

// When canFit is false the picture reads as fitted and showSizeToFit is false. When it is true,
// automatic takes automaticChoice with showSizeToFit false, and manual takes userChoice with
// showSizeToFit true.
struct FitCase {
    const char* label;
    bool automatic;
    bool canFit;
    bool automaticChoice;
    bool userChoice;
    bool sizeToFit;
    bool showSizeToFit;
};
class TurntableVideoFitTest : public TurntableVideoTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(TurntableVideoFitTest, FitsAsTheSettingAndThePictureAllow)
{
    const FitCase& c = GetParam();
    defaults->setBoolForKey(c.automatic, TurntableVideo::kSizeToFitAutomaticallyKey);
    video->setCanSizeToFit(c.canFit);
    video->setShouldSizeToFit(c.automaticChoice);
    // Must come after setShouldSizeToFit(): in manual mode the automatic choice also becomes the
    // user's choice. In manualKeepsTheUserChoice, true and then false gives false; the reverse
    // order would give true.
    video->setSizeToFit(c.userChoice);
    EXPECT_EQ(video->sizeToFit(), c.sizeToFit);
    EXPECT_EQ(video->showSizeToFit(), c.showSizeToFit);
}

INSTANTIATE_TEST_SUITE_P(Table, TurntableVideoFitTest,
                         ::testing::Values(FitCase{"automaticFollowsTheChoice", true, true, true, false, true, false},
                                           FitCase{"automaticKeepsNo", true, true, false, true, false, false},
                                           FitCase{"manualKeepsTheUserChoice", false, true, true, false, false, true},
                                           FitCase{"manualUnfittableFits", false, false, false, false, true, false},
                                           FitCase{"automaticUnfittableFits", true, false, false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(TurntableVideoTest, AutomaticChoiceBecomesTheUserChoice)
{
    defaults->setBoolForKey(false, TurntableVideo::kSizeToFitAutomaticallyKey);
    video->setCanSizeToFit(true);
    video->setShouldSizeToFit(true);
    EXPECT_TRUE(video->sizeToFit());
    video->setShouldSizeToFit(false);
    EXPECT_FALSE(video->sizeToFit());
}

TEST_F(TurntableVideoTest, ChangedSettingAnnouncesBothFittingReadings)
{
    defaults->setBoolForKey(true, TurntableVideo::kSizeToFitAutomaticallyKey);
    video->setCanSizeToFit(true);
    video->setShouldSizeToFit(true);
    video->setSizeToFit(false);
    std::vector<bool> shown;
    std::vector<bool> fitted;
    // Observers are attached after the set-up, so the vectors hold just what the change of the
    // setting causes. Exactly one value is expected in each: showSizeToFit goes from false to
    // true, sizeToFit from the automatic true to the user's false.
    const platform::Observation showToken = video->observe(
        TurntableVideo::kShowSizeToFit.name(), platform::Observe::newValue,
        [&](const platform::Change& change) { shown.push_back(change.newValue.toBool()); });
    const platform::Observation fitToken = video->observe(
        TurntableVideo::kSizeToFit.name(), platform::Observe::newValue,
        [&](const platform::Change& change) { fitted.push_back(change.newValue.toBool()); });
    defaults->setBoolForKey(false, TurntableVideo::kSizeToFitAutomaticallyKey);
    EXPECT_EQ(shown, std::vector<bool>{true});
    EXPECT_EQ(fitted, std::vector<bool>{false});   // the user's choice shows now
}

TEST_F(TurntableVideoTest, HoldsItsDeckWeakly)
{
    const platform::Observation token =
        video->observe(TurntableVideo::kVideoSource.name(), platform::Observe::newValue, [](const platform::Change&) {});
    // Follows the deck without keeping it alive. Once the test has let go of deck and model, a
    // failing lock() proves that neither the video object nor its observation holds the deck.
    const platform::Weak<Turntable> deck(model->deck1.get());
    model->deck1->unload();
    model->deck1 = nullptr;
    model = nullptr;
    EXPECT_FALSE(deck.lock());
    EXPECT_FALSE(video->turntable());
    EXPECT_EQ(video->videoSource(), TurntableVideo::kSourceVisualizer);
}

}  // namespace
