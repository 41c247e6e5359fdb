/*
 * Drives the library node of a MIDI model through key paths and direct calls, and checks which
 * commands reach a fake library. The node receives key presses, encoder steps and slider values
 * from the rig's model; the fake logs the commands it gets and the time of each up or down step.
 * Time is the run loop's manual clock, so nothing repeats until a test advances it. The fake's
 * showing flag steers the node's choices and, like the log, carries over within a test, so tests
 * reset both between steps.
 */
#include "Classes/midi/QBMidiMusicLibrary.h"

#include "Classes/core/Mixer.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiLibraryControl.h"
#include "Support/ControlModelRig.h"

#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

/// A library that shows or not as the test says and writes down what it is asked, with the
/// manual clock's time of each browse step.
class FakeLibrary final : public platform::Object, public QBMidiLibraryControl {
    QB_OBJECT(FakeLibrary)
public:
    bool isShowingLibrary() const override { return showing; }
    void dismissLibrary() override
    {
        showing = false;
        calls.push_back("dismiss");
    }
    void externalControlUp() override { step("up"); }
    void externalControlDown() override { step("down"); }
    void externalControlPreviousSection() override { calls.push_back("previousSection"); }
    void externalControlNextSection() override { calls.push_back("nextSection"); }
    void externalControlPreviousSource() override { calls.push_back("previousSource"); }
    void externalControlNextSource() override { calls.push_back("nextSource"); }
    void externalControlBack() override { calls.push_back("back"); }
    void externalControlTogglePreview() override { calls.push_back("preview"); }
    void externalControlSelectWithTurntable(platform::Ref<Turntable> deck) override
    {
        calls.push_back("select " + std::to_string(deck ? deck->turntableNumber() : 0));
    }
    // Asking for the chooser shows the library only if chooserShows is set, so a test can play a
    // library that stays hidden. The suffix " deck" tells a call that passed a deck from one that
    // gave just the number.
    void chooseTrack(std::int32_t number, platform::Ref<Turntable> deck) override
    {
        showing = chooserShows;
        calls.push_back("choose " + std::to_string(number) + (deck ? " deck" : ""));
    }

    void step(const std::string& name)
    {
        calls.push_back(name);
        stepTimes.push_back(platform::RunLoop::current().now());
    }
    std::size_t count(const std::string& name) const { return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), name)); }

    bool showing = true;
    bool chooserShows = true;
    std::vector<std::string> calls;
    std::vector<platform::MonotonicTime> stepTimes;
};

const platform::ClassInfo& FakeLibrary::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<FakeLibrary>("FakeLibrary", platform::Object::staticClassInfo());
    return info;
}

class LibraryNodeTest : public ::testing::Test {
protected:
    LibraryNodeTest()
    {
        rig.midi->musicLibrary().setLibraryControl(library.get());
        rig.model->mixer()->setMasterCrossfade(0.0f);   // deck 1 is the active one, deck 2 the one to load
    }
    /// Milliseconds between the step times, from the press.
    std::vector<long> gaps(platform::MonotonicTime from) const
    {
        // from moves along with each step, so the first gap runs from the press and later ones
        // from the step before: steps at 0, 500 and 600 ms give 0, 500, 100. The cast drops
        // fractions, so 312.5 ms reads as 312.
        std::vector<long> result;
        for (const auto time : library->stepTimes) {
            result.push_back(static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(time - from).count()));
            from = time;
        }
        return result;
    }

    qbtest::ControlModelRig rig;
    platform::Ref<FakeLibrary> library = platform::make<FakeLibrary>();
};

TEST_F(LibraryNodeTest, RotariesStepAtMostFourTimesEitherWay)
{
    struct Case {
        const char* key;
        double steps;
        std::vector<std::string> calls;
    };
    // Positive steps go up or to the previous entry, negative ones down or to the next. Nine steps
    // are cut to four, as are five the other way, and zero makes no call.
    const std::vector<Case> cases{
        {"musicLibrary.libraryRotary", 9.0, {"up", "up", "up", "up"}},
        {"musicLibrary.libraryRotary", -2.0, {"down", "down"}},
        {"musicLibrary.libraryRotary", 0.0, {}},
        {"musicLibrary.sectionRotary", 1.0, {"previousSection"}},
        {"musicLibrary.sectionRotary", -5.0, {"nextSection", "nextSection", "nextSection", "nextSection"}},
        {"musicLibrary.sourceRotary", 2.0, {"previousSource", "previousSource"}},
    };
    for (const Case& each : cases) {
        library->calls.clear();
        rig.set(each.key, each.steps);
        EXPECT_EQ(library->calls, each.calls) << each.key << " " << each.steps;
    }
}

TEST_F(LibraryNodeTest, AHeldDownKeyStepsAtThePressAfterHalfASecondAndThenFasterAndFaster)
{
    const platform::MonotonicTime pressed = platform::RunLoop::current().now();
    rig.press("musicLibrary.libraryDown");
    // Steps fall at 0, 0.5, 0.6 to 1.4, 1.44 and 1.48 s, thirteen in all; the next would come at
    // 1.52 s, after the release.
    rig.advance(1.5);
    rig.release("musicLibrary.libraryDown");
    rig.advance(1.0);
    // The press, 0.5 s, nine more every 0.1 s; the eleventh tick (1.4 s) finds the count 10 and
    // switches to 0.04 s.
    const std::vector<long> expected{0, 500, 100, 100, 100, 100, 100, 100, 100, 100, 100, 40, 40};
    EXPECT_EQ(gaps(pressed), expected);
    EXPECT_EQ(library->count("down"), expected.size());
}

TEST_F(LibraryNodeTest, TheSliderScrollsByItsDistanceFromTheCentreAndKeepsAPendingStepWhenMoved)
{
    // 54 and 74 are the ends of the rest zone, ten either side of the centre 64, and still make no
    // step.
    const std::vector<std::pair<double, std::size_t>> rests{{54.0, 0u}, {74.0, 0u}, {64.0, 0u}};
    for (const auto& [value, steps] : rests) {
        rig.set("musicLibrary.librarySlider", value);
        rig.advance(1.0);
        EXPECT_EQ(library->calls.size(), steps) << value;
    }
    platform::MonotonicTime start = platform::RunLoop::current().now();
    // One past the rest zone steps at once and then every 0.5 s, so 0, 0.5 and 1.0 s fit into 1.05
    // s.
    rig.set("musicLibrary.librarySlider", 53.0);
    rig.advance(1.05);
    EXPECT_EQ(gaps(start), (std::vector<long>{0, 500, 500}));
    EXPECT_EQ(library->count("up"), 3u);

    library->stepTimes.clear();
    // Going back into the rest zone stops the scrolling, so the move to 20 starts anew with a step
    // at once instead of keeping a pending one.
    rig.set("musicLibrary.librarySlider", 74.0);
    start = platform::RunLoop::current().now();
    rig.set("musicLibrary.librarySlider", 20.0);
    rig.advance(0.35);
    EXPECT_EQ(gaps(start), (std::vector<long>{0, 312}));

    // Moving it while scrolling keeps the running timer's next step: 0.625 s after the
    // slider went to 20, 0.275 s from now.
    library->stepTimes.clear();
    start = platform::RunLoop::current().now();
    rig.set("musicLibrary.librarySlider", 40.0);
    rig.advance(0.2);
    rig.set("musicLibrary.librarySlider", 30.0);
    rig.advance(0.5);
    EXPECT_EQ(gaps(start), (std::vector<long>{275}));
    library->calls.clear();
    rig.set("musicLibrary.librarySlider", 127.0);   // every 15.625 ms from the pending step on
    rig.advance(0.5);
    // Half a second holds 32 intervals of 15.625 ms, but they begin only after the pending step,
    // so a lower bound is checked. That step already goes the new way, hence no "up".
    EXPECT_GE(library->count("down"), 20u);
    EXPECT_EQ(library->count("up"), 0u);
}

TEST_F(LibraryNodeTest, AShortLoadPressLoadsOrOpensTheChooserAndAHeldOneHidesTheLibrary)
{
    rig.midi->triggerAction("musicLibrary.load2");
    EXPECT_EQ(library->calls, (std::vector<std::string>{"select 2"}));

    library->calls.clear();
    library->showing = false;
    rig.midi->triggerAction("musicLibrary.loadSelection");   // the inactive deck's chooser
    // The chooser has just shown the library, so this key selects instead of opening the chooser
    // again. The 0 is what the fake writes when no deck is passed.
    rig.midi->triggerAction("musicLibrary.load4");
    EXPECT_EQ(library->calls, (std::vector<std::string>{"choose 2", "select 0"}));

    library->calls.clear();
    rig.press("musicLibrary.load1");
    // 1.2 s is past the hold limit, so the key dismisses the library, and its release must not add
    // a "select".
    rig.advance(1.2);
    rig.release("musicLibrary.load1");
    EXPECT_EQ(library->calls, (std::vector<std::string>{"dismiss"}));

    // A deck's own load key goes through the library node.
    library->calls.clear();
    library->showing = true;
    rig.midi->triggerAction("turntable2.loadTrack");
    EXPECT_EQ(library->calls, (std::vector<std::string>{"select 2"}));

    library->calls.clear();
    library->showing = false;
    rig.midi->musicLibrary().loadOnTurntable(rig.deck(1));
    rig.midi->musicLibrary().presentLibrary();   // showing now: nothing more
    EXPECT_EQ(library->calls, (std::vector<std::string>{"choose 1 deck"}));
}

TEST_F(LibraryNodeTest, ButtonsShowTheLibraryFirstAndTheSourceButtonsWaitForIt)
{
    library->showing = false;
    // The hidden library is opened first, for the inactive deck 2, and the section step follows in
    // the same press.
    rig.midi->triggerAction("musicLibrary.nextSection");
    EXPECT_EQ(library->calls, (std::vector<std::string>{"choose 2", "nextSection"}));
    library->calls.clear();
    rig.midi->triggerAction("musicLibrary.toggleLibraryVisible");
    // Back and preview are passed on although the library was just dismissed; they do not open it
    // first.
    rig.midi->triggerAction("musicLibrary.libraryBack");
    rig.midi->triggerAction("musicLibrary.togglePreview");
    EXPECT_EQ(library->calls, (std::vector<std::string>{"dismiss", "back", "preview"}));
    EXPECT_FALSE(rig.midi->musicLibrary().isShowingLibrary());

    // A library that stays hidden takes no source step from the buttons; the encoder does not ask.
    library->calls.clear();
    library->chooserShows = false;
    rig.midi->triggerAction("musicLibrary.previousSource");
    // Both controls ask for the chooser, which leaves the library hidden: the button's step is
    // dropped, the encoder's goes through.
    rig.set("musicLibrary.sourceRotary", -1.0);
    EXPECT_EQ(library->calls, (std::vector<std::string>{"choose 2", "choose 2", "nextSource"}));
    rig.midi->musicLibrary().setLibraryControl(nullptr);
    rig.midi->triggerAction("musicLibrary.nextSource");   // no library: nothing
    EXPECT_EQ(library->calls.size(), 3u);
}

TEST_F(LibraryNodeTest, ANodeThatGoesTakesItsScrollingAndItsPendingDismissalWithIt)
{
    auto other = platform::make<QBMidiModel>(*rig.model);
    other->musicLibrary().setLibraryControl(library.get());
    other->setControlValue(127.0, "musicLibrary.libraryUp");
    other->setControlValue(127.0, "musicLibrary.load1");
    other->setControlValue(127.0, "mixer.cutCrossfadeAutoFast");
    // The libraryUp press has already stepped once, so the log is emptied before the node goes.
    // After that, only a timer that outlived the node could write to it.
    library->calls.clear();
    other = nullptr;
    rig.advance(2.0);
    EXPECT_TRUE(library->calls.empty());
}

}  // namespace
