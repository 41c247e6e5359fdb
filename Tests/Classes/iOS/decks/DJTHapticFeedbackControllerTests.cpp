#include "Classes/iOS/decks/DJTHapticFeedbackController.h"

#include "Classes/core/Mixer.h"
#include "Classes/decks/DeckTestBeats.h"
#include "Support/SyntheticWaveform.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBTMidiModelBindingInfo.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/HapticSink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::HapticSink;
using platform::make;

/// Deck 2 of the shared model with beats every 0.5 s from 0.25 s, the crossfader on deck 1's
/// side (so no one hears deck 2), and the sink recording.
class DJTHapticFeedbackControllerTest : public ::testing::Test {
protected:
    DJTHapticFeedbackControllerTest()
    {
        deck->setSongTrack(make<qbtest::DeckTestTrack>());
        deck->setAudioTimeDelegate(position.get());
        qbtest::giveBeats(*deck->song(), qbtest::evenBeats(0.25, 0.5, 40), 120.0, 0);
        mixer().setMasterCrossfade(0.0f);
        HapticSink::shared().startRecording();
    }
    ~DJTHapticFeedbackControllerTest() override
    {
        HapticSink::shared().stopRecording();
        deck->setIsHandOnTurntable(false);
        deck->setAudioTimeDelegate(nullptr);
        // The shared deck empty and idle again, as later cases find it (without audio set up an
        // unload would stay "loading").
        deck->unload();
        deck->setLoading(false);
        mixer().setMasterCrossfade(0.5f);
    }
    Mixer& mixer() { return *DJModel::sharedDJModel().mixer(); }
    /// One check with the deck at `time`.
    void at(double time)
    {
        position->position = static_cast<float>(time);
        controller->update();
    }
    std::size_t taps() const { return HapticSink::shared().records().size(); }

    platform::Ref<Turntable> deck = DJModel::sharedDJModel().turntableNumber(2);
    platform::Ref<qbtest::SetDeckPosition> position = make<qbtest::SetDeckPosition>();
    platform::Ref<DJTHapticFeedbackController> controller = make<DJTHapticFeedbackController>(DJModel::sharedDJModel(), true);
};

TEST_F(DJTHapticFeedbackControllerTest, ScratchingOverABeatTapsOncePerCrossingInBothDirections)
{
    ASSERT_EQ(mixer().audibleVolumeForChannel(2), 0.0f);
    EXPECT_FALSE(controller->isChecking());
    deck->setIsHandOnTurntable(true);
    EXPECT_TRUE(controller->isChecking());
    at(1.20);   // the first beat seen is stored, no tap
    at(1.22);
    EXPECT_EQ(taps(), 0u);
    at(1.27);   // over 1.25
    EXPECT_EQ(taps(), 1u);
    at(1.30);
    at(1.23);   // back over it
    EXPECT_EQ(taps(), 2u);
    at(1.26);
    EXPECT_EQ(taps(), 3u);
    EXPECT_EQ(HapticSink::shared().records()[0], (HapticSink::Record{HapticSink::Kind::impact, 0}));
}

TEST_F(DJTHapticFeedbackControllerTest, AJumpToAnotherBeatStoresItWithoutATap)
{
    deck->setIsHandOnTurntable(true);
    at(1.20);
    at(5.27);   // nearest beat now 5.25, first seen
    EXPECT_EQ(taps(), 0u);
    at(5.24);
    EXPECT_EQ(taps(), 1u);
}

TEST_F(DJTHapticFeedbackControllerTest, ADeckTheAudienceHearsGivesNoTaps)
{
    mixer().setMasterCrossfade(1.0f);
    ASSERT_GT(mixer().audibleVolumeForChannel(2), 0.0f);
    deck->setIsHandOnTurntable(true);
    for (const double time : {1.20, 1.27, 1.20, 1.27}) at(time);
    EXPECT_EQ(taps(), 0u);
}

TEST_F(DJTHapticFeedbackControllerTest, ReleasingThePlatterStopsTheCheckAndTouchingAgainStartsAfresh)
{
    deck->setIsHandOnTurntable(true);
    at(1.20);
    deck->setIsHandOnTurntable(false);
    EXPECT_FALSE(controller->isChecking());
    deck->setIsHandOnTurntable(true);
    at(1.27);   // the beat is new to the fresh map: stored, no tap
    EXPECT_EQ(taps(), 0u);
}

TEST_F(DJTHapticFeedbackControllerTest, AForcePressTapsHardOrPlaysTheSoundWithoutAHapticEngine)
{
    // The controller with a haptic engine taps hard once; the program's shared controller (on
    // a desktop without an engine), if an earlier test made it, plays the sound beside it.
    platform::NotificationCenter::defaultCenter().post(QBTMidiModelBindingInfo::kForceTouchTriggered);
    const std::vector<HapticSink::Record>& records = HapticSink::shared().records();
    EXPECT_EQ(std::count(records.begin(), records.end(), HapticSink::Record{HapticSink::Kind::impact, 2}), 1);
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const HapticSink::Record& record) { return record.kind == HapticSink::Kind::impact; }),
              1);
    HapticSink::shared().stopRecording();
    HapticSink::shared().startRecording();
    const auto plain = make<DJTHapticFeedbackController>(DJModel::sharedDJModel(), false);
    plain->triggerForceTouchFeedback();
    const std::vector<HapticSink::Record> expected{{HapticSink::Kind::systemSound, DJTHapticFeedbackController::kForceTouchSound}};
    EXPECT_EQ(HapticSink::shared().records(), expected);
}

}  // namespace
