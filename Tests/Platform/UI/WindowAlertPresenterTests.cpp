/*
 * Drives alerts in a window with injected touches and checks what shows and what the delegate is
 * told. The fixture installs a presenter for its window; a shown alert then appears on a cover
 * view, where buttonCentre() finds a button and click() touches it. A press that counts as an
 * answer ends up as an entry in the Answers delegate, while a control filling the window behind
 * counts the touches that get past the cover. The presenter must be installed before an alert is
 * shown, and is taken out again after each test because the slot it sits in is shared.
 */
#include "Platform/UI/WindowAlertPresenter.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Window.h"

#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::AlertView;
using platform::make;
using platform::Rect;
using platform::Ref;
using platform::TouchPhase;
using platform::View;

/// The answers alerts get, as a screen's controller would keep them.
class Answers final : public platform::Object, public platform::AlertViewDelegate {
public:
    // Title and index go into one string, so a test with several alerts can check who answered,
    // what and in which order: "First" with 0 becomes "First:0".
    void alertViewClickedButtonAtIndex(AlertView& alert, std::int64_t index) override
    {
        given.push_back(alert.title() + ":" + std::to_string(index));
    }
    std::vector<std::string> given;
};

class WindowAlertPresenterTest : public qbtest::GuiApplicationSuite {
protected:
    WindowAlertPresenterTest()
    {
        window->addSubview(behind);
        behind->addTarget(*answers, [this](platform::Object&, platform::Control&, platform::Event*) { ++pressesBehind; },
                          platform::ControlEvent::touchUpInside);
        platform::AlertPresenter::installed() = presenter.get();
        window->drawFrame();
    }
    // This body runs before the members are destroyed, so the slot is emptied while the presenter
    // still exists and never points to one that is gone.
    ~WindowAlertPresenterTest() override { platform::AlertPresenter::installed() = nullptr; }

    Ref<AlertView> alert(std::string title, std::string cancel, std::vector<std::string> others)
    {
        auto shown = make<AlertView>(std::move(title), "Something the user should know, in a few words.", std::move(cancel),
                                     std::move(others));
        shown->setDelegate(answers.get());
        return shown;
    }

    /// The centre of the button titled `title` in the window, found as a user would see it.
    platform::Point buttonCentre(const std::string& title)
    {
        Ref<View> cover = presenter->coverView();
        EXPECT_TRUE(cover);
        // EXPECT_TRUE only records the failure and goes on, and ASSERT_TRUE cannot be used in a
        // function that returns a value, so the null cover is turned away by hand.
        if (!cover) return {};
        // No frame is drawn between showing an alert and looking for its button, so layout is run
        // here before the frames are read.
        cover->layoutIfNeeded();
        for (const Ref<View>& panel : cover->subviews())
            for (const Ref<View>& child : panel->subviews())
                if (auto* button = dynamic_cast<platform::Button*>(child.get()); button && button->titleForState(0) == title) {
                    // The button's frame is relative to its panel, so the panel's origin is added:
                    // a panel at x 400 with a button at x 20, 100 wide, gives 400 + 20 + 50 = 470.
                    const Rect frame = child->frame();
                    const Rect outer = panel->frame();
                    return {outer.x + frame.x + frame.width / 2, outer.y + frame.y + frame.height / 2};
                }
        ADD_FAILURE() << "no button " << title;
        return {};
    }

    void click(platform::Point at)
    {
        // The clock moves on with each event and is kept between clicks: the first click begins at
        // 10.05 and ends at 10.10, the next begins at 10.15.
        window->injectTouch(0, TouchPhase::began, at, time += 0.05);
        window->injectTouch(0, TouchPhase::ended, at, time += 0.05);
    }

    // Members are built in this order and destroyed in reverse, so the window exists before the
    // presenter that is made from it and is released after it.
    Ref<platform::Window> window = make<platform::Window>(Rect{0, 0, 1280, 800});
    Ref<platform::Control> behind = make<platform::Control>(Rect{0, 0, 1280, 800});
    Ref<platform::WindowAlertPresenter> presenter = make<platform::WindowAlertPresenter>(*window);
    Ref<Answers> answers = make<Answers>();
    int pressesBehind = 0;
    double time = 10.0;
};

TEST_F(WindowAlertPresenterTest, AnAlertCoversTheWindowAndAClickedButtonAnswersItsIndex)
{
    alert("Delete", "Cancel", {"Delete", "Keep"})->show();
    ASSERT_TRUE(presenter->coverView());
    EXPECT_EQ(presenter->coverView()->superview().get(), window.get());
    click({5, 5});   // outside the panel: the cover takes it, nothing behind sees it
    EXPECT_EQ(pressesBehind, 0);
    EXPECT_TRUE(answers->given.empty());
    click(buttonCentre("Keep"));
    // The cancel button has index 0 and the others follow in the order given: Delete is 1, Keep is
    // 2.
    EXPECT_EQ(answers->given, std::vector<std::string>{"Delete:2"});
    EXPECT_FALSE(presenter->coverView());
    click({5, 5});   // gone: the window works again
    EXPECT_EQ(pressesBehind, 1);
}

TEST_F(WindowAlertPresenterTest, AlertsShownTogetherComeOneAfterTheOtherAndADismissedOneThatWaitsNeverShows)
{
    const auto first = alert("First", "OK", {});
    const auto second = alert("Second", "", {"Go"});
    const auto third = alert("Third", "Cancel", {});
    first->show();
    second->show();
    third->show();
    third->dismissWithClickedButtonIndex(0, false);   // taken back while it waited
    EXPECT_EQ(presenter->currentAlert().get(), first.get());
    click(buttonCentre("OK"));
    EXPECT_EQ(presenter->currentAlert().get(), second.get());
    click(buttonCentre("Go"));   // without a cancel button the first other button is 0
    // The third alert left no entry: dismissing it from code while it waited told the delegate
    // nothing.
    EXPECT_EQ(answers->given, (std::vector<std::string>{"First:0", "Second:0"}));
    EXPECT_FALSE(presenter->currentAlert());
}

TEST_F(WindowAlertPresenterTest, ASheetOfManyChoicesStacksItsButtonsInsideThePanel)
{
    alert("Sort songs by:", "Cancel", {"Reset", "BPM", "Title", "Artist", "Time", "Key"})->show();
    const Ref<View> cover = presenter->coverView();
    ASSERT_TRUE(cover);
    cover->layoutIfNeeded();
    const Ref<View> panel = cover->subviews().front();
    // The children's frames are in the panel's own coordinates, so they are compared with its
    // bounds, wherever the panel lies in the window.
    for (const Ref<View>& child : panel->subviews()) {
        const Rect frame = child->frame();
        EXPECT_GE(frame.x, 0.0);
        EXPECT_LE(frame.maxX(), panel->bounds().width);
        EXPECT_LE(frame.maxY(), panel->bounds().height);
    }
    click(buttonCentre("Key"));
    // Key is the sixth choice after Cancel at 0, hence 6. The first colon belongs to the title,
    // the second is the separator the delegate adds.
    EXPECT_EQ(answers->given, std::vector<std::string>{"Sort songs by::6"});
}

TEST_F(WindowAlertPresenterTest, AnAlertWithoutButtonsStillHasAWayOutThatAnswersNothing)
{
    const auto shown = alert("Nothing to press", "", {});
    shown->show();
    // The alert was given no button titles, so this OK comes from the presenter; pressing it
    // closes the alert without calling the delegate.
    click(buttonCentre("OK"));
    EXPECT_TRUE(answers->given.empty());
    EXPECT_FALSE(presenter->coverView());
    EXPECT_FALSE(shown->isVisible());
}

}  // namespace
