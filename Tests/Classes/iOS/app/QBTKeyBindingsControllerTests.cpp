#include "Classes/iOS/app/QBTKeyBindingsController.h"

#include "Classes/iOS/app/QBTWindow.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/KeyEvent.h"
#include "Platform/UI/View.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using platform::KeyEvent;

struct ParseCase {
    const char* name;
    std::string keyString;
    bool parses;
    std::string input;
    std::uint32_t modifiers;
};
class KeyStringParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(KeyStringParseTest, SplitsKeyAndModifiers)
{
    const ParseCase& c = GetParam();
    std::string input = "unchanged";
    std::uint32_t modifiers = 0;
    EXPECT_EQ(QBTKeyBindingsController::parseKeyStringIntoInputKeyAndModifiers(c.keyString, input, modifiers), c.parses);
    if (!c.parses) return;
    EXPECT_EQ(input, c.input);
    EXPECT_EQ(modifiers, c.modifiers);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyStringParseTest,
    ::testing::Values(ParseCase{"CommandShiftUp", "cmd-shift-\u2191", true, KeyEvent::kUpArrow, 0x100000u | 0x20000u},
                      ParseCase{"ControlMinus", "ctrl--", true, "-", 0x40000u},
                      ParseCase{"CommandMinus", "cmd--", true, "-", 0x100000u},
                      ParseCase{"PlainKey", "a", true, "a", 0u},
                      ParseCase{"AltEscape", "alt-\u238B", true, KeyEvent::kEscape, 0x80000u},
                      ParseCase{"Return", "\u21A9", true, "\r", 0u},
                      ParseCase{"Backspace", "shift-\u232B", true, "\b", 0x20000u},
                      ParseCase{"ArrowsLeftRightDown", "ctrl-\u2190", true, KeyEvent::kLeftArrow, 0x40000u},
                      ParseCase{"CapitalisedModifier", "Cmd-a", false, "", 0u},
                      ParseCase{"PlusInAModifier", "cmd+a-b", false, "", 0u}),
    [](const auto& info) { return std::string(info.param.name); });

// A control model that notes every value set on it and refuses what it is told to.
class RecordingMidiModel : public QBMidiModel {
public:
    using QBMidiModel::QBMidiModel;
    bool validateValueForKeyPath(double value, const std::string& keyPath) const override
    {
        return keyPath != refused && QBMidiModel::validateValueForKeyPath(value, keyPath);
    }
    void setControlValue(double value, const std::string& keyPath) override { values.emplace_back(keyPath, value); }

    std::string refused;
    std::vector<std::pair<std::string, double>> values;
};

class TextField : public platform::View {
public:
    bool canBecomeFirstResponder() const override { return true; }
    bool acceptsTextInput() const override { return true; }
};

class QBTKeyBindingsControllerTest : public ::testing::Test {
protected:
    QBTKeyBindingsControllerTest()
    {
        model->init();
        controller.configureKeyCommandsWithBindings(platform::ValueArray{
            platform::ValueDictionary{{"inputKey", "Cmd-x"}, {"keyPath", "application.playPause"}},
            platform::ValueDictionary{{"inputKey", " "}, {"keyPath", "application.playPause"}},
            platform::ValueDictionary{{"inputKey", "ctrl-q"}, {"keyPath", "turntable1.gotoZero"}},
        });
    }
    static KeyEvent press(std::string input, std::uint32_t modifiers = 0)
    {
        KeyEvent key;
        key.input = std::move(input);
        key.modifiers = modifiers;
        return key;
    }

    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::Ref<RecordingMidiModel> midi = platform::make<RecordingMidiModel>(*model);
    QBTKeyBindingsController controller{*midi};
    platform::Ref<QBTWindow> window = platform::make<QBTWindow>();
};

TEST_F(QBTKeyBindingsControllerTest, SkipsUnknownModifiersAndPressesWithOneDownAndUp)
{
    ASSERT_EQ(controller.keyCommands().size(), 2u);
    EXPECT_TRUE(controller.handleKey(press(" "), *window));
    EXPECT_TRUE(controller.handleKey(press("q", KeyEvent::control), *window));
    EXPECT_FALSE(controller.handleKey(press("q"), *window));   // the modifiers must match too
    EXPECT_EQ(midi->values, (std::vector<std::pair<std::string, double>>{{"application.playPause", 127.0},
                                                                         {"application.playPause", 0.0},
                                                                         {"turntable1.gotoZero", 127.0},
                                                                         {"turntable1.gotoZero", 0.0}}));
}

// Each command is titled by its action and, for a deck's action, by its deck.
TEST_F(QBTKeyBindingsControllerTest, CommandsAreTitledByTheirActionAndDeck)
{
    ASSERT_EQ(controller.keyCommands().size(), 2u);
    EXPECT_EQ(controller.keyCommands()[0].title, "Play/Pause Active Deck");
    EXPECT_EQ(controller.keyCommands()[1].title, "Go to Start (Deck 1)");
}

TEST_F(QBTKeyBindingsControllerTest, ARefusedActionDoesNothing)
{
    midi->refused = "application.playPause";
    controller.handleKeyCommand(controller.keyCommands()[0]);
    controller.handleKeyCommand({"x", 0, "", ""});
    EXPECT_TRUE(midi->values.empty());
}

TEST_F(QBTKeyBindingsControllerTest, OffersNoCommandsWhileTextIsEdited)
{
    const auto field = platform::make<TextField>();
    window->addSubview(field);
    EXPECT_EQ(controller.currentKeyCommandsInView(*window).size(), 2u);
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    EXPECT_TRUE(controller.currentKeyCommandsInView(*window).empty());
    EXPECT_FALSE(controller.handleKey(press(" "), *window));
    EXPECT_TRUE(midi->values.empty());
}

TEST(QBTKeyBindingsResourceTest, EveryBundledBindingParsesAndNamesAnAction)
{
    const auto path = platform::Bundle::main().pathForResource("Default", "plist", "KeyBindings");
    ASSERT_TRUE(path);
    const auto bindings = platform::PropertyList::readFile(*path);
    ASSERT_TRUE(bindings && bindings->isArray());
    const auto model = platform::make<DJModel>();
    model->init();
    const auto midi = platform::make<QBMidiModel>(*model);
    QBTKeyBindingsController controller(*midi);
    controller.configureKeyCommandsWithBindings(bindings->asArray());
    EXPECT_EQ(controller.keyCommands().size(), bindings->asArray().size());
    for (const auto& command : controller.keyCommands()) {
        EXPECT_TRUE(midi->validateValueForKeyPath(127.0, command.actionKeyPath)) << command.actionKeyPath;
        EXPECT_NE(command.title, command.actionKeyPath) << "no title in the key path table";
    }
}

}  // namespace
