#include "Classes/midi/QBMidiModel.h"

#include "Classes/decks/QBScratchingController.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiTurntable.h"
#include "Classes/model/DJModel.h"

#include <gtest/gtest.h>

namespace {

class QBMidiModelTest : public ::testing::Test {
protected:
    QBMidiModelTest()
    {
        model->init();
        for (int number : {1, 2}) model->turntableNumber(number)->song()->setLoadingSuccess(true);
    }
    Turntable& deck(int number) { return *model->turntableNumber(number); }

    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::Ref<QBMidiModel> midi = platform::make<QBMidiModel>(*model);
};

TEST_F(QBMidiModelTest, ValidatesOnlyTheActionsItKnowsWithValuesInRange)
{
    for (const char* known : {"application.playPause", "turntable1.playPause", "turntable2.gotoZero", "activeTurntable.gotoZero"})
        EXPECT_TRUE(midi->validateValueForKeyPath(127.0, known)) << known;
    for (const char* unknown : {"application.gotoZero", "mixer.transitionActiveToInactive", "turntable3.playPause", "playPause", ""})
        EXPECT_FALSE(midi->validateValueForKeyPath(127.0, unknown)) << unknown;
    EXPECT_FALSE(midi->validateValueForKeyPath(128.0, "application.playPause"));
    EXPECT_FALSE(midi->validateValueForKeyPath(-1.0, "application.playPause"));
}

TEST_F(QBMidiModelTest, EachDeckIsScratchedByItsOwnNodesControllerAndAForeignDeckByNone)
{
    for (int number : {1, 2}) {
        QBMidiTurntable* node = midi->midiTurntableForModelTurntable(deck(number));
        ASSERT_EQ(node, midi->midiTurntableNumber(number));
        EXPECT_EQ(midi->scratchingControllerForTurntable(deck(number)).get(),
                  static_cast<platform::Object*>(&node->scratchingController()));
    }
    const platform::Ref<DJModel> other = platform::make<DJModel>();
    other->init();
    EXPECT_EQ(midi->midiTurntableForModelTurntable(*other->turntable1()), nullptr);
    EXPECT_EQ(midi->scratchingControllerForTurntable(*other->turntable1()), nullptr);
    // The application's control model is where the engine takes the controllers from.
    QBMidiModel& application = QBMidiModel::applicationMidiModel();
    EXPECT_EQ(ScratchingControllerSource::application(), &application);
}

TEST_F(QBMidiModelTest, APressActsOnceAndTheReleaseDoesNothing)
{
    midi->triggerAction("turntable2.playPause");
    EXPECT_TRUE(deck(2).isPlaying());
    EXPECT_FALSE(deck(1).isPlaying());
    midi->setControlValue(0.0, "turntable2.playPause");
    EXPECT_TRUE(deck(2).isPlaying());
    midi->triggerAction("turntable2.playPause");
    EXPECT_FALSE(deck(2).isPlaying());

    deck(1).setStartPosition(12.0f);
    midi->triggerAction("turntable1.gotoZero");
    EXPECT_FLOAT_EQ(deck(1).startPosition(), 0.0f);
}

TEST_F(QBMidiModelTest, TheApplicationPlayPauseActsOnTheActiveDeck)
{
    const auto active = model->activeTurntable();
    midi->triggerAction("application.playPause");
    EXPECT_TRUE(active->isPlaying());
    EXPECT_FALSE(model->inactiveTurntable()->isPlaying());
    EXPECT_EQ(&midi->activeTurntable()->turntable(), active.get());
    EXPECT_EQ(midi->midiTurntableNumber(3), nullptr);
}

}  // namespace
