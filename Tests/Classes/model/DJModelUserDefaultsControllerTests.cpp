#include "Classes/model/DJModelUserDefaultsController.h"

#include "Classes/core/MixerVideo.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/VideoTransition.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableVideo.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/ModelView.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

/// One run of the program: a settings store over a real preferences file, a model and the
/// controller started over them.
struct Launch {
    explicit Launch(const std::string& path)
        : defaults(platform::make<platform::Defaults>(path)), model(platform::make<DJModel>())
    {
        model->init();
        controller = platform::make<DJModelUserDefaultsController>(*model, *defaults);
        controller->awakeFromNib();
    }
    ~Launch()
    {
        controller = nullptr;
        EXPECT_TRUE(defaults->synchronize());
    }
    platform::Ref<platform::Defaults> defaults;
    platform::Ref<DJModel> model;
    platform::Ref<DJModelUserDefaultsController> controller;
};

struct DJModelUserDefaultsControllerTest : ::testing::Test {
    qbtest::TemporaryFolder folder;
    const std::string path = folder.pathOf("Library/Preferences/settings.plist");
};

TEST_F(DJModelUserDefaultsControllerTest, ValuesComeBackAfterARestart)
{
    {
        Launch first(path);
        first.model->mixer()->setMasterCrossfadeStyle(3);
        first.model->mixer()->setPreCueVolume(0.25f);
        first.model->mixer()->setMode(1);
        first.model->sampler()->setPresetName("Mine");
        first.model->sampler()->playerNumber(3)->setColorIndex(5);
        first.model->view()->state()->setWaveformZoomFactor(1);
    }
    Launch second(path);
    EXPECT_EQ(second.model->mixer()->masterCrossfadeStyle(), 3);
    EXPECT_FLOAT_EQ(second.model->mixer()->preCueVolume(), 0.25f);
    EXPECT_EQ(second.model->mixer()->mode(), 1);
    EXPECT_EQ(second.model->sampler()->presetName(), "Mine");
    EXPECT_EQ(second.model->sampler()->playerNumber(3)->colorIndex(), 5);
}

TEST_F(DJModelUserDefaultsControllerTest, VideoTransitionAndVisualizersComeBackAfterARestart)
{
    {
        Launch first(path);
        first.model->mixer()->video()->transition()->setType(5);
        first.model->turntable1()->video()->setVisualizerType("QBHalosGenerator");
        first.model->turntable2()->video()->nextVisualizer();
    }
    Launch second(path);
    EXPECT_EQ(second.model->mixer()->video()->transition()->type(), 5);
    EXPECT_EQ(second.model->turntable1()->video()->visualizerType(), "QBHalosGenerator");
    EXPECT_EQ(second.model->turntable2()->video()->visualizerType(), "QBHalosGenerator");
    EXPECT_EQ(second.defaults->stringForKey("DJVisualizerTypeDeck2"), "QBHalosGenerator");
}

TEST_F(DJModelUserDefaultsControllerTest, SamplePathsAreStoredButNotLoaded)
{
    {
        Launch first(path);
        first.model->sampler()->playerNumber(3)->setFilePath("Samples/Horn.wav");
        EXPECT_EQ(first.defaults->stringForKey("DJSampleNameForPlayer3"), "Samples/Horn.wav");
    }
    Launch second(path);
    EXPECT_FALSE(second.model->sampler()->playerNumber(3)->fileURL().isValid());
}

TEST_F(DJModelUserDefaultsControllerTest, NoneRemovesTheStoredValue)
{
    Launch launch(path);
    launch.model->sampler()->setPresetName("Set");
    ASSERT_EQ(launch.defaults->stringForKey("DJSamplePresetName"), "Set");
    launch.model->sampler()->playerNumber(2)->setFilePath("Samples/A.wav");
    launch.model->sampler()->playerNumber(2)->setFilePath("");
    EXPECT_TRUE(launch.defaults->objectForKey("DJSampleNameForPlayer2").isNone());
}

TEST_F(DJModelUserDefaultsControllerTest, SharedDeckSettingIsStoredOnceEveryDeckAgrees)
{
    Launch launch(path);
    launch.defaults->removeObjectForKey("DJAutoLoopBeatInterval");
    launch.model->turntable1()->setAutoLoopBeatInterval(8.0f);
    EXPECT_TRUE(launch.defaults->objectForKey("DJAutoLoopBeatInterval").isNone());  // deck 2 differs
    launch.model->turntable2()->setAutoLoopBeatInterval(8.0f);
    EXPECT_FLOAT_EQ(launch.defaults->floatForKey("DJAutoLoopBeatInterval"), 8.0f);
}

TEST_F(DJModelUserDefaultsControllerTest, ZoomOfTheModeBeingLeftIsStoredBeforeTheSwitch)
{
    Launch launch(path);
    auto view = launch.model->view();
    view->stateForMode(1)->setWaveformZoomFactor(1);
    view->stateForMode(2)->setWaveformZoomFactor(-2);
    view->setMode(2);
    EXPECT_EQ(launch.defaults->integerForKey("DJWaveformZoomFactorInViewMode0"), 1);
    EXPECT_TRUE(launch.defaults->objectForKey("DJWaveformZoomFactorInViewMode1").isNone());
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillDeactivateNotification);
    EXPECT_EQ(launch.defaults->integerForKey("DJWaveformZoomFactorInViewMode1"), -2);
    EXPECT_EQ(launch.defaults->integerForKey("DJViewMode"), 2);
}

TEST_F(DJModelUserDefaultsControllerTest, RestoredViewModeStoresNoZoom)
{
    {
        Launch first(path);
        first.model->view()->setMode(2);
        first.defaults->removeObjectForKey("DJWaveformZoomFactorInViewMode0");
    }
    Launch second(path);
    EXPECT_EQ(second.model->view()->mode(), 2u);
    EXPECT_TRUE(second.defaults->objectForKey("DJWaveformZoomFactorInViewMode0").isNone());
}

}  // namespace
