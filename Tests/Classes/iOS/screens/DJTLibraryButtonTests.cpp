// A deck's library button through a window, on the manual clock: a held press offers the
// deck's commands that can act now, a command acts on the deck, a tap with the menu open
// closes it and still opens the library, and a swipe is no tap.
#include "Classes/iOS/screens/DJTLibraryButton.h"

#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/SharedDecks.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace librarybuttontests {

using namespace std::chrono_literals;
using platform::make;
using platform::Point;

// Puts one button in a 400 by 300 window and judges it from outside, by the count of its
// touchUpInside actions and the titles in the shared menu. Two times run side by side: `clock`
// stamps the injected touches in seconds, while the driver moves the main loop's manual clock, so
// waits cost no real time. A test loads decks first, then presses with hold(), then reads the
// menu. The decks and the menu outlive a test, so both are cleared when the fixture goes.
class DJTLibraryButtonTest : public qbtest::GuiApplicationSuite {
protected:
    DJTLibraryButtonTest()
    {
        qbtest::emptySharedDecks();
        window = make<platform::Window>(platform::Rect{0, 0, 400, 300});
        button = make<DJTLibraryButton>(platform::Rect{100, 100, 64, 48});
        button->setTurntableNumber(1);
        button->addTarget(*button, [this](platform::Object&, platform::Control&, platform::Event*) { ++taps; }, platform::ControlEvent::touchUpInside);
        window->addSubview(button);
    }
    ~DJTLibraryButtonTest() override
    {
        platform::MenuController::shared().setMenuVisible(false, false);
        qbtest::emptySharedDecks();
    }
    void load(int number)
    {
        Turntable& deck = *DJModel::sharedDJModel().turntableNumber(number);
        deck.setSongTrack(make<qbtest::DeckTestTrack>());
        deck.song()->setLoadingSuccess(true);
    }
    /// Holds the button down for `seconds` and lets go.
    void hold(double seconds)
    {
        // The button's centre: 100 + 64 / 2 = 132 across and 100 + 48 / 2 = 124 down.
        const Point at{132, 124};
        window->injectTouch(0, platform::TouchPhase::began, at, clock);
        // Time passes on the main loop while the finger is still down, so a long press can fire
        // before the release.
        driver.runFor(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)));
        clock += seconds;
        window->injectTouch(0, platform::TouchPhase::ended, at, clock);
        // The gap keeps the next press later than this release: hold(0.7) from 1.0 stamps 1.0 and
        // 1.7, and the next press starts at 1.8.
        clock += 0.1;
    }
    std::vector<std::string> menuTitles() const { return platform::MenuController::shared().visibleTitles(); }
    bool offers(const std::string& title) const
    {
        const auto titles = menuTitles();
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    }

    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    platform::Ref<platform::Window> window;
    platform::Ref<DJTLibraryButton> button;
    double clock = 1.0;
    int taps = 0;
};

TEST_F(DJTLibraryButtonTest, AHeldPressOffersOnlyTheCommandsThatCanActAndNoTap)
{
    struct Case {
        std::vector<int> loaded;
        // Deck 1 is the button's own deck: a track there allows "Eject", a track on deck 2 allows
        // "Double".
        bool eject, duplicate;
    };
    for (const Case& c : {Case{{}, false, false}, Case{{2}, false, true}, Case{{1}, true, false}, Case{{1, 2}, true, true}}) {
        qbtest::emptySharedDecks();
        for (const int number : c.loaded) load(number);
        hold(DJTLibraryButton::kLongPressDuration + 0.1);
        const bool anything = c.eject || c.duplicate;
        EXPECT_EQ(platform::MenuController::shared().isMenuVisible(), anything);
        EXPECT_EQ(offers("Eject"), c.eject) << c.loaded.size();
        EXPECT_EQ(offers("Double"), c.duplicate) << c.loaded.size();
        EXPECT_FALSE(offers("Load Next"));       // no loading source with further tracks
        EXPECT_FALSE(offers("Scratch Tools"));   // no practice track ships
        // The next round needs a closed menu, since a long press while one shows opens nothing
        // new.
        platform::MenuController::shared().setMenuVisible(false, false);
    }
    // Covers the empty round too: a long press with nothing to offer opens no menu and still is no
    // tap.
    EXPECT_EQ(taps, 0);
    // A short press is a tap.
    hold(0.1);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(platform::MenuController::shared().isMenuVisible());
}

TEST_F(DJTLibraryButtonTest, EjectUnloadsTheDeckAndATapWithTheMenuOpenClosesItAndStillTaps)
{
    load(1);
    hold(0.7);
    ASSERT_TRUE(offers("Eject"));
    EXPECT_TRUE(platform::MenuController::shared().chooseItem("Eject"));
    // Either no song or a song no longer marked as loaded counts as ejected; the first half guards
    // the second against a null song.
    EXPECT_FALSE(DJModel::sharedDJModel().turntable1()->song() && DJModel::sharedDJModel().turntable1()->song()->loadingSuccess());
    EXPECT_FALSE(platform::MenuController::shared().isMenuVisible());
    EXPECT_FALSE(button->isFirstResponder());

    load(1);
    hold(0.7);
    ASSERT_TRUE(platform::MenuController::shared().isMenuVisible());
    // Held again while the menu shows: nothing new opens, and no tap.
    hold(0.7);
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(platform::MenuController::shared().isMenuVisible());
    hold(0.1);
    EXPECT_FALSE(platform::MenuController::shared().isMenuVisible());
    // Three long presses came before in this test, yet only the 0.1 second one counted.
    EXPECT_EQ(taps, 1);
}

TEST_F(DJTLibraryButtonTest, ASwipeUpOrDownIsNoTap)
{
    // The button spans 100 to 148 down, so 124 to 154 to 184 leaves it below and 124 to 94 to 64
    // leaves it above.
    for (const double dy : {60.0, -60.0}) {
        window->injectTouch(0, platform::TouchPhase::began, {132, 124}, clock);
        window->injectTouch(0, platform::TouchPhase::moved, {134, 124 + dy / 2}, clock + 0.05);
        window->injectTouch(0, platform::TouchPhase::moved, {134, 124 + dy}, clock + 0.1);
        window->injectTouch(0, platform::TouchPhase::moved, {132, 124}, clock + 0.15);   // back inside
        // The finger lifts at the point where it landed, so start and end alone would look like a
        // tap; the way between must rule it out.
        window->injectTouch(0, platform::TouchPhase::ended, {132, 124}, clock + 0.2);
        clock += 1.0;
        driver.runFor(1s);
    }
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(platform::MenuController::shared().isMenuVisible());
}

}  // namespace librarybuttontests
