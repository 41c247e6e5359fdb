/*
 * Exercises the sampler's MIDI node against a rigged model: a key path goes in through the rig,
 * and the check is made on the sample pad or view state behind it. The fixture marks the twelve
 * pads as loaded, then the tests trigger actions, set values or press and release keys.
 * PadAudioTime takes the place of a pad's audio side where a test needs a known playback time.
 */
#include "Classes/midi/QBMidiSampler.h"

#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"
#include "Classes/midi/QBMidiSamplePlayer.h"
#include "Classes/midi/QBMidiSamplerDeck.h"
#include "Classes/model/ModelView.h"
#include "Support/ControlModelRig.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

namespace {

/// A pad's audio side, answering where the pad's playback stands.
class PadAudioTime final : public platform::Object {
    QB_OBJECT(PadAudioTime)
public:
    platform::Value valueForKey(const platform::Key& key) override
    {
        // Only this one key gets its own answer; other keys fall through to the base class, so a
        // test sets the playback time by writing seconds.
        return key.name() == "currentTimeInSeconds" ? platform::Value(seconds) : platform::Object::valueForKey(key);
    }
    float seconds = 0.0f;
};

const platform::ClassInfo& PadAudioTime::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<PadAudioTime>("PadAudioTime", platform::Object::staticClassInfo());
    return info;
}

class SamplerNodeTest : public ::testing::Test {
protected:
    SamplerNodeTest()
    {
        for (int number = 1; number <= 12; ++number) pad(number).setLoadingStatus(SamplePlayer::loaded);
    }
    SamplePlayer& pad(int number) { return *rig.model->sampler()->playerNumber(number); }

    qbtest::ControlModelRig rig;
};

TEST_F(SamplerNodeTest, PadsAndBanksAreReachedByKeyPathAndBadPadNumbersLogALine)
{
    QBMidiSampler& sampler = rig.midi->sampler();
    EXPECT_EQ(&sampler.playerNumber(3)->samplePlayer(), &pad(3));
    // Pad 6 of bank 2 is pad 12 on an iPad (6 + 6) and pad 10 elsewhere (4 + 6), so the second
    // bank's offset depends on the device.
    const std::uint32_t lastOfSecondBank = QBDeviceInfo::iPad() ? 12u : 10u;
    EXPECT_EQ(&sampler.turntableNumber(2)->playerNumber(6)->samplePlayer(), &pad(static_cast<int>(lastOfSecondBank)));
    EXPECT_EQ(&sampler.turntableNumber(1)->playerNumber(1)->samplePlayer(), &pad(1));
    EXPECT_EQ(sampler.turntableNumber(3), nullptr);
    // Capturing starts after the bank lookups and covers this thread alone, so the count of 2
    // comes from pads 0 and 13.
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_EQ(sampler.playerNumber(0), nullptr);
    EXPECT_EQ(sampler.playerNumber(13), nullptr);
    EXPECT_EQ(log.count("Warning: accessing invalid sample player"), 2u);

    rig.midi->triggerAction("sampler.turntable1.player2.playing");
    EXPECT_TRUE(pad(2).playing());
    rig.midi->triggerAction("sampler.player7.playingToggle");
    EXPECT_TRUE(pad(7).playing());
    // Half of the controller range: 63.5 / 127 = 0.5.
    rig.set("sampler.volume", 63.5);
    EXPECT_FLOAT_EQ(rig.model->sampler()->volume(), 0.5f);
    rig.set("sampler.player7.volume", 127.0);
    EXPECT_FLOAT_EQ(pad(7).volume(), 1.0f);
}

TEST_F(SamplerNodeTest, PlayRestartsPauseKeepsThePlaceHoldRewindsAndLoopTogglesWithARewind)
{
    const auto audio = platform::make<PadAudioTime>();
    pad(1).setAudioTimeDelegate(audio);
    pad(1).setStartPosition(3.0f);
    audio->seconds = 3.0f;
    rig.midi->triggerAction("sampler.player1.playing");
    EXPECT_TRUE(pad(1).playing());
    EXPECT_FLOAT_EQ(pad(1).startPosition(), 0.0f);
    // The delegate still reports 3 s, yet pausing has to leave the 2 s set here.
    pad(1).setStartPosition(2.0f);
    rig.midi->triggerAction("sampler.player1.paused");
    EXPECT_FALSE(pad(1).playing());
    EXPECT_FLOAT_EQ(pad(1).startPosition(), 2.0f);

    rig.press("sampler.player1.playingHold");
    EXPECT_TRUE(pad(1).playing());
    rig.release("sampler.player1.playingHold");
    EXPECT_FALSE(pad(1).playing());
    EXPECT_FLOAT_EQ(pad(1).startPosition(), 0.0f);

    rig.midi->triggerAction("sampler.player1.looping");
    EXPECT_TRUE(pad(1).looping());
    EXPECT_TRUE(pad(1).playing());
    rig.midi->triggerAction("sampler.player1.looping");
    EXPECT_FALSE(pad(1).looping());
    EXPECT_FALSE(pad(1).playing());
    // The pad lives in the rig and outlasts this body, so it lets go of the local delegate first.
    pad(1).setAudioTimeDelegate(nullptr);
}

TEST_F(SamplerNodeTest, TheSamplerPanelKeyValidatesAPressAndTogglesThePanel)
{
    // A press is the full 127; 64 is refused.
    EXPECT_TRUE(rig.midi->validateValueForKeyPath(127.0, "sampler.toggleSamplerShown"));
    EXPECT_FALSE(rig.midi->validateValueForKeyPath(64.0, "sampler.toggleSamplerShown"));
    const bool shown = rig.model->view()->state()->showSampler();
    rig.midi->triggerAction("sampler.toggleSamplerShown");
    EXPECT_NE(rig.model->view()->state()->showSampler(), shown);
}

}  // namespace
