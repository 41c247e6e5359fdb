/*
 * Checks the way from a key press to a deck's action at several depths. Table cases split key
 * strings into a key and modifier bits; then a controller with a few bindings handles presses
 * against a control model that records values, so their order can be compared without moving a
 * deck. The bundled bindings are run through the same parser and checked against a plain control
 * model. Last, keys are injected into a window and the shared decks themselves are observed, which
 * is why those tests empty the decks before and after.
 */
#include "Classes/iOS/app/QBTKeyBindingsController.h"

#include "Classes/iOS/app/QBTWindow.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/core/Mixer.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Classes/core/Effect.h"
#include "Classes/effects/FX.h"
#include "Classes/decks/DeckTestBeats.h"
#include "Classes/decks/sync/DJSyncController.h"
#include "Support/SharedDecks.h"
#include "Support/SyntheticWaveform.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/KeyEvent.h"
#include "Platform/UI/View.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::KeyEvent;

// One key string with its expected split. The input and modifiers fields count only when parses is
// true, because the test returns before comparing them otherwise.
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

// The hyphen is both the separator and a possible key: "ctrl--" is the modifier ctrl with the key
// "-". Modifiers add up as bits, so command and shift give 0x100000 | 0x20000 = 0x120000. Modifier
// names are case-sensitive, and a part before a hyphen that is no known modifier, such as "cmd+a",
// fails the whole string.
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
    // Refuses the one chosen key path and leaves the verdict on other paths to the real model, so
    // unknown actions are still turned down.
    bool validateValueForKeyPath(double value, const std::string& keyPath) const override
    {
        return keyPath != refused && QBMidiModel::validateValueForKeyPath(value, keyPath);
    }
    // Notes the value instead of passing it on, so no deck reacts and the list holds exactly what
    // the controller sent, in order.
    void setControlValue(double value, const std::string& keyPath) override { values.emplace_back(keyPath, value); }

    std::string refused;
    std::vector<std::pair<std::string, double>> values;
};

// A bare view that claims focus and text input, enough to put the window into the state of text
// being edited.
class TextField : public platform::View {
public:
    bool canBecomeFirstResponder() const override { return true; }
    bool acceptsTextInput() const override { return true; }
};

// Three bindings go in and two commands come out: "Cmd-x" is dropped for its capital letter. Index
// 0 is therefore the space key for play/pause and index 1 is ctrl-q for deck 1.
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
    // Sets just the key and its modifiers; the press and repeat flags keep their defaults, which
    // make it a first key-down.
    static KeyEvent press(std::string input, std::uint32_t modifiers = 0)
    {
        KeyEvent key;
        key.input = std::move(input);
        key.modifiers = modifiers;
        return key;
    }

    // The order of these members matters: the control model is built on the model and the
    // controller on the control model, and they are destroyed in reverse.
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
    // A binding without hold sends its press and release together on the key-down: 127 and then 0.
    // The q without control leaves no entry.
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
    // A command made by hand with no action path must also send nothing.
    controller.handleKeyCommand({"x", 0, "", ""});
    EXPECT_TRUE(midi->values.empty());
}

TEST_F(QBTKeyBindingsControllerTest, OffersNoCommandsWhileTextIsEdited)
{
    const auto field = platform::make<TextField>();
    window->addSubview(field);
    // The field is in the window but not yet focused, so both commands are still offered; it is
    // the focus that withdraws them, not the field's presence.
    EXPECT_EQ(controller.currentKeyCommandsInView(*window).size(), 2u);
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    EXPECT_TRUE(controller.currentKeyCommandsInView(*window).empty());
    // The key must be reported as unhandled too, not just missing from the list; otherwise a space
    // typed into text would start or stop a deck.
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
    // The plain control model, not the recording one, so a path is accepted only if the program's
    // own model knows it.
    const auto midi = platform::make<QBMidiModel>(*model);
    QBTKeyBindingsController controller(*midi);
    controller.configureKeyCommandsWithBindings(bindings->asArray());
    // Bindings that do not parse are skipped silently, so equal sizes show that none of the
    // bundled ones was lost.
    EXPECT_EQ(controller.keyCommands().size(), bindings->asArray().size());
    for (const auto& command : controller.keyCommands()) {
        EXPECT_TRUE(midi->validateValueForKeyPath(127.0, command.actionKeyPath)) << command.actionKeyPath;
        EXPECT_NE(command.title, command.actionKeyPath) << "no title in the key path table";
    }
}

// With hold set, the two halves of a press are sent apart: 127 on the key-down and 0 on the
// key-up, so the pitch bend lasts as long as the key is down.
TEST_F(QBTKeyBindingsControllerTest, AHeldBindingPressesOnTheKeyAndReleasesOnItsRelease)
{
    controller.configureKeyCommandsWithBindings(platform::ValueArray{
        platform::ValueDictionary{{"inputKey", "a"}, {"keyPath", "turntable1.pitchBendMinus"}, {"hold", true}},
    });
    KeyEvent key = press("a");
    EXPECT_TRUE(controller.handleKey(key, *window));
    key.isRepeat = true;
    // The repeat is still reported as handled although it sends nothing.
    EXPECT_TRUE(controller.handleKey(key, *window));   // the key's repeat sends nothing more
    // The release carries shift, which the binding lacks, and must still match. If releases were
    // compared by modifiers, the 0 would not be sent and the bend would stay on.
    KeyEvent release = press("a", KeyEvent::shift);   // a modifier pressed meanwhile changes nothing
    release.isPress = false;
    EXPECT_TRUE(controller.handleKey(release, *window));
    // The first release ended the hold, so a second one finds nothing to let go and is not
    // handled.
    EXPECT_FALSE(controller.handleKey(release, *window));
    EXPECT_EQ(midi->values, (std::vector<std::pair<std::string, double>>{{"turntable1.pitchBendMinus", 127.0},
                                                                         {"turntable1.pitchBendMinus", 0.0}}));
}

// The keys the README lists, typed into the program's window, reach the decks through the
// application's control model.
class KeyboardDecksTest : public ::testing::Test {
protected:
    // The decks are shared by the whole process, so they are emptied first. Each then gets its own
    // position source, deck 1 from position[0] and deck 2 from position[1], and a song of 120
    // seconds marked as loaded without reading a file.
    KeyboardDecksTest()
    {
        qbtest::emptySharedDecks();
        for (int number : {1, 2}) {
            deck(number).setAudioTimeDelegate(position[static_cast<std::size_t>(number - 1)].get());
            deck(number).song()->setDuration(120.0f);
            deck(number).song()->setLoadingSuccess(true);
        }
    }
    ~KeyboardDecksTest() override
    {
        // The decks hold bare pointers to the position objects. They are cleared here because
        // those members are destroyed right after this body, while the shared decks live on.
        for (int number : {1, 2}) deck(number).setAudioTimeDelegate(nullptr);
        qbtest::emptySharedDecks();
    }
    static Turntable& deck(int number) { return *DJModel::sharedDJModel().turntableNumber(number); }
    // Sends one edge of a key, down by default, through the window, so the window's own key
    // handling is part of the test.
    void type(const std::string& input, bool down = true, std::uint32_t modifiers = 0)
    {
        KeyEvent key;
        key.input = input;
        key.isPress = down;
        key.modifiers = modifiers;
        window->injectKey(key);
    }
    // A full press and release, for keys whose action does not depend on how long they are held.
    void tap(const std::string& input)
    {
        type(input);
        type(input, false);
    }

    std::array<platform::Ref<qbtest::SetDeckPosition>, 2> position{platform::make<qbtest::SetDeckPosition>(),
                                                                  platform::make<qbtest::SetDeckPosition>()};
    platform::Ref<QBTWindow> window = platform::make<QBTWindow>();
    // Runs the main run loop on a manual clock, so a test can let a second of loop time pass
    // without waiting for it.
    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
};

TEST_F(KeyboardDecksTest, TheReadmesKeysPlayCueAndSyncBothDecks)
{
    tap("q");
    EXPECT_TRUE(deck(1).isPlaying());
    tap("p");
    EXPECT_TRUE(deck(2).isPlaying());
    tap("q");
    EXPECT_FALSE(deck(1).isPlaying());

    // Hot cue 1 of deck 1 is set where the deck stands; the cue key previews the start point.
    position[0]->position = 30.0f;
    tap("1");
    EXPECT_FLOAT_EQ(deck(1).song()->cuePoint(1), 30.0f);
    // With this off, the cue key leaves the start point at 0 although the deck stands at 30
    // seconds, as the check below shows.
    deck(1).setIsTraditionalCueSettable(false);
    // Pressed and released separately, since the preview plays only while the key is down.
    type("w");
    EXPECT_TRUE(deck(1).isPlaying());
    EXPECT_FLOAT_EQ(deck(1).startPosition(), 0.0f);
    type("w", false);
    EXPECT_FALSE(deck(1).isPlaying());

    tap("o");   // the cue key of a playing deck stops it at its start point
    EXPECT_FALSE(deck(2).isPlaying());

    // Sync: deck 1 at 120 beats a minute takes the tempo of deck 2 playing at 126.
    const auto sync = platform::make<DJSyncController>();
    // Beats half a second apart are 60 / 120, matching the stated tempo; 200 of them cover 100 of
    // the song's 120 seconds. Deck 2 uses 60 / 126, about 0.476 seconds.
    qbtest::giveBeats(*deck(1).song(), qbtest::evenBeats(0.0, 0.5, 200), 120.0);
    qbtest::giveBeats(*deck(2).song(), qbtest::evenBeats(0.0, 60.0 / 126.0, 200), 126.0);
    // The cue key stopped deck 2 above, so it is started again to lead the sync.
    deck(2).setIsPlaying(true);
    tap("e");
    driver.runFor(std::chrono::seconds(1));   // the beat grid follows on the main loop
    // The tempo effect holds a ratio: 126 / 120 = 1.05.
    EXPECT_NEAR(deck(1).effect("tempo")->currentValue(), 1.05f, 0.001f);
}

TEST_F(KeyboardDecksTest, TheReadmesPerformanceKeysBounceSkipAndSwitchTheFirstEffect)
{
    qbtest::giveBeats(*deck(1).song(), qbtest::evenBeats(0.0, 0.5, 200), 120.0);
    // With beats every 0.5 seconds, 20 seconds falls exactly on a beat, 40 intervals from the
    // start.
    position[0]->position = 20.0f;
    deck(1).setStartPosition(20.0f);
    type("f");   // a bounce loop from pause while the key is held
    EXPECT_TRUE(deck(1).isPlaying());
    EXPECT_TRUE(deck(1).looping());
    // Letting the key go must end both the loop and the playback, because the deck was paused when
    // the bounce began.
    type("f", false);
    EXPECT_FALSE(deck(1).looping());
    EXPECT_FALSE(deck(1).isPlaying());

    type("x", true, KeyEvent::control);   // one beat forward
    type("x", false, KeyEvent::control);
    // One beat at 120 beats a minute is 60 / 120 = 0.5 seconds.
    EXPECT_FLOAT_EQ(deck(1).positionOffset(), 0.5f);

    // Reads the effect's state first rather than assuming it, so the test holds from either
    // setting; the second tap brings the effect back to where it was.
    const bool enabled = deck(2).fx1()->enabled();
    tap("n");
    EXPECT_NE(deck(2).fx1()->enabled(), enabled);
    tap("n");
    EXPECT_EQ(deck(2).fx1()->enabled(), enabled);
}

}  // namespace
