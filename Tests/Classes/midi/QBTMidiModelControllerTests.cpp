/*
 * Binds sliders and buttons to control model key paths and checks both directions of the link.
 * Control events travel from the widget through the controller to a recording model, which notes
 * each value and then applies it to the real mixer and decks. Model changes come back to the
 * widget when a binding names a model key path. Bindings are kept per widget and key, and the
 * tests cover their options, their refusal when a key is taken, their removal, and the route
 * through the view tree's installed binder.
 */
#include "Classes/midi/QBTMidiModelController.h"

#include "Classes/core/Mixer.h"
#include "Classes/core/QBMidiModelBinding.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBTMidiModelBindingInfo.h"
#include "Support/ControlModelRig.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Slider.h"

#include <gtest/gtest.h>

namespace {

/// A control model that keeps every value set on it, in order, before it acts on it.
class ValueRecordingModel final : public QBMidiModel {
public:
    using QBMidiModel::QBMidiModel;
    // Recording comes before forwarding, so a value is noted even if the base class does nothing
    // with it, and any value set in response lands after it in the list.
    void setControlValue(double value, const std::string& keyPath) override
    {
        values.emplace_back(keyPath, value);
        QBMidiModel::setControlValue(value, keyPath);
    }
    std::vector<std::pair<std::string, double>> values;
};

class MidiBindingTest : public ::testing::Test {
protected:
    // The rig is built first because the recorder needs its model, and the controller needs both.
    // Replacing the rig's control model here makes the rig use the same recorder that the
    // controller sends to.
    MidiBindingTest() { rig.midi = recording; }
    Mixer& mixer() { return *rig.model->mixer(); }
    // Returns a copy, so a result stays unchanged by later events. To start a fresh count, a test
    // has to clear the recorder's own list.
    std::vector<std::pair<std::string, double>> sent() const
    {
        std::vector<std::pair<std::string, double>> all;
        for (const auto& [path, value] : recording->values) all.emplace_back(path, value);
        return all;
    }

    qbtest::ControlModelRig rig;
    platform::Ref<ValueRecordingModel> recording = platform::make<ValueRecordingModel>(*rig.model);
    platform::Ref<QBTMidiModelController> controller = platform::make<QBTMidiModelController>(*rig.model, *recording);
};

TEST_F(MidiBindingTest, ASliderSendsItsValueTimes127AndShowsTheModelsValue)
{
    auto slider = platform::make<platform::Slider>();
    // The two paths differ on purpose: slider moves are sent to mixer.crossfade, while the
    // slider's display follows mixer.masterCrossfade.
    controller->bindObject(*slider, "value", "mixer.crossfade", true,
                           {{"modelKeyPath", platform::Value("mixer.masterCrossfade")}});
    slider->setValue(0.25f);
    slider->sendActionsForControlEvents(platform::ControlEvent::valueChanged);
    // Stops the test here if nothing was sent, since back() on an empty vector is undefined.
    ASSERT_FALSE(sent().empty());
    // 0.25 * 127 = 31.75, which a double holds exactly, so comparing the pairs for equality works.
    EXPECT_EQ(sent().back(), (std::pair<std::string, double>{"mixer.crossfade", 31.75}));
    EXPECT_FLOAT_EQ(mixer().masterCrossfade(), 0.25f);
    mixer().setMasterCrossfade(0.75f);
    // The model's change came back as the crossfader's view value, which keeps a dead zone
    // around the middle.
    const float shown = (0.75f * 125.0f + 2.0f) / 127.0f;
    EXPECT_FLOAT_EQ(slider->value(), shown);
    controller->unbindObject(*slider, "value");
    EXPECT_TRUE(QBTMidiModelController::bindingInfosForControl(*slider).empty());
    // The slider has to stay at its last shown value, which proves that unbinding also stopped the
    // updates from the model.
    mixer().setMasterCrossfade(0.1f);
    EXPECT_FLOAT_EQ(slider->value(), shown);
}

TEST_F(MidiBindingTest, UseOriginalValuePassesValuesUnscaled)
{
    auto slider = platform::make<platform::Slider>();
    // Widened so that 100 lies within the slider's range. With the option set, 100 is sent as it
    // is; the usual scaling would make it 12700.
    slider->setMaximumValue(127.0f);
    controller->bindObject(*slider, "value", "mixer.crossfade", true, {{"useOriginalValue", true}});
    slider->setValue(100.0f);
    slider->sendActionsForControlEvents(platform::ControlEvent::valueChanged);
    EXPECT_EQ(sent().back().second, 100.0);
}

TEST_F(MidiBindingTest, AButtonPressesWhileTouchedAndItsUnbindingWhileHeldReleases)
{
    auto button = platform::make<platform::Button>();
    controller->bindObject(*button, "selected", "turntable1.playPause", false);
    button->sendActionsForControlEvents(platform::ControlEvent::touchDown);
    EXPECT_EQ(sent().back(), (std::pair<std::string, double>{"turntable1.playPause", 127.0}));
    EXPECT_TRUE(rig.deck(1).isPlaying());
    // Every way a touch can finish must release the control, including a lift outside the button
    // and a cancelled touch.
    for (std::uint64_t up : {platform::ControlEvent::touchUpInside, platform::ControlEvent::touchUpOutside, platform::ControlEvent::touchCancel}) {
        button->sendActionsForControlEvents(platform::ControlEvent::touchDown);
        // Drops the 127 of the new press, so the comparison with a whole list proves that the
        // ending sent exactly one 0. The event mask is printed if it fails.
        recording->values.clear();
        button->sendActionsForControlEvents(up);
        EXPECT_EQ(sent(), (std::vector<std::pair<std::string, double>>{{"turntable1.playPause", 0.0}})) << up;
    }
    button->sendActionsForControlEvents(platform::ControlEvent::touchDown);
    recording->values.clear();
    // Unbinding takes away the handlers that would have sent the 0 on lifting the finger, so it
    // has to send the release itself or the control would stay pressed.
    controller->unbindObject(*button, "selected");
    EXPECT_EQ(sent(), (std::vector<std::pair<std::string, double>>{{"turntable1.playPause", 0.0}}));
}

TEST_F(MidiBindingTest, AnOnOffBindingShowsWhetherTheModelValueIsSetFlippedOnRequest)
{
    auto button = platform::make<platform::Button>();
    auto other = platform::make<platform::Button>();
    controller->bindObject(*button, "selected", "turntable1.autoRepeat", false,
                           {{"modelKeyPath", platform::Value("turntable1.autoRepeat")}});
    // Both buttons watch the same value and differ only in the flip flag, so they must always show
    // opposite states: with repeat on, the first is selected and this one is not.
    controller->bindObject(*other, "selected", "turntable1.autoRepeat", false,
                           {{"modelKeyPath", platform::Value("turntable1.autoRepeat")}, {"modelIsFlipped", true}});
    rig.deck(1).setAutoRepeat(true);
    EXPECT_TRUE(button->isSelected());
    EXPECT_FALSE(other->isSelected());
    rig.deck(1).setAutoRepeat(false);
    EXPECT_FALSE(button->isSelected());
    EXPECT_TRUE(other->isSelected());
}

TEST_F(MidiBindingTest, ControlEventsNameFurtherActionsAndAMalformedEntryEndsTheTable)
{
    auto button = platform::make<platform::Button>();
    // Each entry pairs an event mask with an action name. 64 is touchUpInside, so lifting the
    // finger runs buttonAction:, which sends a full press, 127 and then 0, in one go. Under this
    // key a plain touchDown sends nothing, unlike a binding of "selected".
    controller->bindObject(*button, "#forceTouch", "turntable1.gotoZero", false, {{"controlEvents", platform::Value("64=buttonAction:,0=touchDown:")}});
    rig.deck(1).setStartPosition(20.0f);
    button->sendActionsForControlEvents(platform::ControlEvent::touchUpInside);
    EXPECT_EQ(sent(), (std::vector<std::pair<std::string, double>>{{"turntable1.gotoZero", 127.0}, {"turntable1.gotoZero", 0.0}}));
    EXPECT_FLOAT_EQ(rig.deck(1).startPosition(), 0.0f);
    recording->values.clear();
    button->sendActionsForControlEvents(platform::ControlEvent::touchDown);   // mask 0 was skipped
    EXPECT_TRUE(sent().empty());

    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    // Built directly, without binding it to the button, to test the parsing alone. The entry 4096
    // has no equals sign, so reading stops there: the entry for 1 before it is kept, the
    // well-formed one for 64 after it is lost, and one error line is logged.
    const auto info = platform::make<QBTMidiModelBindingInfo>(*recording, *button, std::nullopt, "x.y", std::nullopt, nullptr, false,
                                                              false, platform::ValueDictionary{{"controlEvents", platform::Value("1=touchDown:,4096,64=touchUp:")}});
    const auto table = QBTMidiModelController::controlEventsFromBindingInfo(*info);
    EXPECT_EQ(table, (std::map<std::uint64_t, std::string>{{1, "touchDown:"}}));
    EXPECT_EQ(log.count("Error: invalid control events option"), 1u);
}

TEST_F(MidiBindingTest, ASecondBindingOfOneKeyIsRefusedWithALine)
{
    auto slider = platform::make<platform::Slider>();
    controller->bindObject(*slider, "value", "mixer.crossfade", true);
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    // Same slider and same key, but another path. The first binding wins: the call only logs, and
    // the slider stays bound to mixer.crossfade.
    controller->bindObject(*slider, "value", "mixer.masterLevel", true);
    EXPECT_EQ(log.count("Error: trying to MIDI bind control key more than once"), 1u);
    ASSERT_EQ(QBTMidiModelController::bindingInfosForControl(*slider).size(), 1u);
    EXPECT_EQ(QBTMidiModelController::bindingInfosForControl(*slider)[0]->midiModelKeyPath(), "mixer.crossfade");
    // Uniqueness is per key, not per widget, so a second key on the same slider is accepted.
    controller->bindObject(*slider, "#other", "mixer.masterLevel", true);
    EXPECT_EQ(QBTMidiModelController::bindingInfosForControl(*slider).size(), 2u);
    // The infos are stored on the widget itself as an array, which is why the static lookup needs
    // just the widget and no controller.
    EXPECT_TRUE(slider->associatedValue(QBTMidiModelController::kBindingInfoKey).isArray());
}

TEST_F(MidiBindingTest, TheViewTreesBindingsBecomeLiveThroughTheInstalledBinder)
{
    controller->installAsViewTreeBinder();
    auto slider = platform::make<platform::Slider>();
    // This call never mentions the controller; it reaches it through the binder installed above.
    // The value sent below, 0.5 * 127 = 63.5, shows that the binding is live.
    QBMidiModelBinding::bindKey(*slider, std::string("value"), "mixer.lineVolume1", true, {});
    slider->setValue(0.5f);
    slider->sendActionsForControlEvents(platform::ControlEvent::valueChanged);
    EXPECT_EQ(sent().back(), (std::pair<std::string, double>{"mixer.lineVolume1", 63.5}));
    QBMidiModelBinding::unbindFromMidiModelWithKey(*slider, std::string("value"));
    // One unbind call has to clear both records, the controller's infos and the view tree's own
    // list.
    EXPECT_TRUE(QBTMidiModelController::bindingInfosForControl(*slider).empty());
    EXPECT_TRUE(QBMidiModelBinding::bindings(*slider).empty());
    // The binder is static and outlives this test, while the controller goes away with the
    // fixture, so it is replaced by an empty one.
    QBMidiModelBinding::installBinder({});
}

}  // namespace
