// A navigation stack passes its own appearing and disappearing on to its top screen, once: a
// screen the stack has just shown is not told again, and one that left is not told twice. A
// stack off screen (its view merely loaded) tells its screens nothing; presented or in a
// popover it appears with what shows it.
#include "Platform/UI/AppearanceRelay.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include "Support/AppearanceJournalScreen.h"
#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::make;
using platform::Ref;

/// Writes down what it is told, in order.
class TellingScreen : public platform::ViewController {
public:
    void viewWillAppear(bool) override { told.push_back("will appear"); }
    void viewDidAppear(bool) override { told.push_back("did appear"); }
    void viewWillDisappear(bool) override { told.push_back("will disappear"); }
    void viewDidDisappear(bool) override { told.push_back("did disappear"); }
    std::vector<std::string> told;
};

class NavigationAppearanceTest : public qbtest::GuiApplicationSuite {};

TEST_F(NavigationAppearanceTest, TheTopScreenHearsTheStacksAppearingAndDisappearingOnce)
{
    auto root = make<TellingScreen>();
    auto stack = make<platform::NavigationController>(root);
    stack->view();  // loads the stack off screen: the root is not told
    EXPECT_TRUE(root->told.empty());
    stack->viewWillAppear(false);
    stack->viewDidAppear(false);
    EXPECT_EQ(root->told, (std::vector<std::string>{"will appear", "did appear"}));
    // The stack's appearing said again: the root was told already.
    stack->viewWillAppear(false);
    stack->viewDidAppear(false);
    EXPECT_EQ(root->told.size(), 2u);

    stack->viewWillDisappear(false);
    stack->viewDidDisappear(false);
    stack->viewWillDisappear(false);  // said again: nothing more
    stack->viewDidDisappear(false);
    EXPECT_EQ(root->told, (std::vector<std::string>{"will appear", "did appear", "will disappear", "did disappear"}));
    stack->viewWillAppear(false);
    stack->viewDidAppear(false);
    EXPECT_EQ(root->told.back(), "did appear");
    EXPECT_EQ(root->told.size(), 6u);

    // A screen pushed on top hears the stack from then on; the one under it does not.
    auto pushed = make<TellingScreen>();
    stack->pushViewController(pushed, false);
    EXPECT_EQ(root->told.back(), "did disappear");
    stack->viewWillDisappear(false);
    stack->viewDidDisappear(false);
    EXPECT_EQ(pushed->told, (std::vector<std::string>{"will appear", "did appear", "will disappear", "did disappear"}));
    EXPECT_EQ(root->told.size(), 8u);
}

/// A stack of a root with a second screen at hand, and what they were told.
struct Stage {
    std::vector<std::string> journal;
    Ref<qbtest::AppearanceJournalScreen> root = make<qbtest::AppearanceJournalScreen>("root", journal);
    Ref<qbtest::AppearanceJournalScreen> second = make<qbtest::AppearanceJournalScreen>("second", journal);
    Ref<platform::NavigationController> stack = make<platform::NavigationController>(root);
    void load() { stack->view(); }
    void appear() { stack->beginAppearanceTransition(true, false), stack->endAppearanceTransition(); }
    void disappear() { stack->beginAppearanceTransition(false, false), stack->endAppearanceTransition(); }
    void push() { stack->pushViewController(second, false); }
    void pop() { stack->popViewController(false); }
};

struct StackCase {
    const char* name;
    std::function<void(Stage&)> steps;
    std::vector<std::string> told;
};

using Told = std::vector<std::string>;
const Told kRootAppears{"root will appear", "root did appear"};

Told joined(std::initializer_list<Told> parts)
{
    Told all;
    for (const Told& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(NavigationAppearanceTest, AStackTellsItsScreensTheyComeAndGoOnlyWhileItIsOnScreen)
{
    const Told rootLeaves{"root will disappear", "root did disappear"};
    const Told secondAppears{"second will appear", "second did appear"};
    const Told secondLeaves{"second will disappear", "second did disappear"};
    const std::vector<StackCase> cases{
        {"loaded off screen", [](Stage& s) { s.load(); }, {}},
        {"loaded, then put on screen", [](Stage& s) { s.load(), s.appear(); }, kRootAppears},
        {"put on screen twice", [](Stage& s) { s.load(), s.appear(), s.appear(); }, kRootAppears},
        {"told it appears before its view loads", [](Stage& s) { s.appear(), s.load(); }, kRootAppears},
        {"taken off screen without being on it", [](Stage& s) { s.load(), s.disappear(); }, {}},
        {"on and off twice", [](Stage& s) { s.load(), s.appear(), s.disappear(), s.disappear(); }, joined({kRootAppears, rootLeaves})},
        {"pushed off screen, then shown", [](Stage& s) { s.load(), s.push(), s.appear(); }, secondAppears},
        {"pushed and popped off screen", [](Stage& s) { s.load(), s.push(), s.pop(); }, {}},
        {"pushed on screen", [](Stage& s) { s.load(), s.appear(), s.push(); }, joined({kRootAppears, rootLeaves, secondAppears})},
        {"popped on screen", [](Stage& s) { s.load(), s.push(), s.appear(), s.pop(); }, joined({secondAppears, secondLeaves, kRootAppears})},
        {"pushed while away, then back", [](Stage& s) { s.load(), s.appear(), s.disappear(), s.push(), s.appear(); },
         joined({kRootAppears, rootLeaves, secondAppears})},
        {"replaced on screen", [](Stage& s) { s.load(), s.appear(), s.stack->setViewControllers({s.second}, false); },
         joined({kRootAppears, rootLeaves, secondAppears})},
        {"replaced off screen", [](Stage& s) { s.load(), s.stack->setViewControllers({s.second}, false); }, {}},
        // A push while the stack is still appearing: the new top's did waits for the stack's.
        {"pushed while appearing",
         [](Stage& s) {
             s.load();
             s.stack->beginAppearanceTransition(true, false);
             s.push();
             s.journal.push_back("stack appeared");
             s.stack->endAppearanceTransition();
         },
         {"root will appear", "root will disappear", "root did disappear", "second will appear", "stack appeared", "second did appear"}},
    };
    for (const StackCase& one : cases) {
        Stage stage;
        one.steps(stage);
        EXPECT_EQ(stage.journal, one.told) << one.name;
    }
}

TEST(ViewControllerAppearanceTest, TransitionsComeOnceEachAndBalanced)
{
    using Appearance = platform::ViewController::Appearance;
    std::vector<std::string> journal;
    auto screen = make<qbtest::AppearanceJournalScreen>("screen", journal);
    screen->endAppearanceTransition();  // none begun: nothing
    screen->beginAppearanceTransition(false, false);  // not on screen: nothing
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(screen->appearance(), Appearance::disappeared);
    screen->beginAppearanceTransition(true, true);
    EXPECT_EQ(screen->appearance(), Appearance::appearing);
    EXPECT_TRUE(screen->isOnScreen());
    screen->beginAppearanceTransition(true, true);  // appearing already
    screen->endAppearanceTransition();
    screen->endAppearanceTransition();  // ended already
    EXPECT_EQ(screen->appearance(), Appearance::appeared);
    screen->beginAppearanceTransition(false, false);
    EXPECT_FALSE(screen->isOnScreen());
    // Coming back before it is gone: it appears again, and a disappear is not completed.
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    EXPECT_EQ(journal, (Told{"screen will appear", "screen did appear", "screen will disappear", "screen will appear", "screen did appear"}));
}

TEST_F(NavigationAppearanceTest, APresentedStackOrOneInAPopoverTellsItsRootOnceWhenShownAndWhenTakenAway)
{
    auto window = make<platform::Window>(platform::Rect{0, 0, 800, 600});
    auto host = make<platform::ViewController>();
    host->view()->setFrame(window->bounds());
    window->addSubview(host->view());
    const Told leaves{"root will disappear", "root did disappear"};

    Stage presented;
    ASSERT_TRUE(host->presentViewController(presented.stack, false));
    EXPECT_EQ(presented.journal, kRootAppears);
    host->dismissViewControllerAnimated(false);
    EXPECT_EQ(presented.journal, joined({kRootAppears, leaves}));

    Stage inPopover;
    auto popover = make<platform::PopoverController>(inPopover.stack);
    ASSERT_TRUE(popover->presentFromRect({10, 10, 40, 40}, *host->view(), platform::PopoverArrow::up, false));
    EXPECT_EQ(inPopover.journal, kRootAppears);
    // The popover's content changes: the stack leaves once, and its replacement appears.
    Stage next;
    popover->setContentViewController(next.stack);
    EXPECT_EQ(inPopover.journal, joined({kRootAppears, leaves}));
    EXPECT_EQ(next.journal, kRootAppears);
    popover->dismiss(false);
    popover->dismiss(false);
    EXPECT_EQ(next.journal, joined({kRootAppears, leaves}));
}

TEST(AppearanceRelayTest, NoChildIsToldNothingAndADidWithoutAWillPassesNothing)
{
    auto child = make<TellingScreen>();
    platform::AppearanceRelay relay;
    relay.willAppear(nullptr, false);
    relay.didAppear(nullptr, false);
    EXPECT_FALSE(relay.hasAppeared());
    relay.didAppear(child.get(), false);  // no will before it
    EXPECT_TRUE(child->told.empty());
    relay.willAppear(child.get(), true);
    relay.didAppear(child.get(), true);
    EXPECT_TRUE(relay.hasAppeared());
    relay.didDisappear(child.get(), false);  // no will before it: it stays shown
    EXPECT_TRUE(relay.hasAppeared());
    EXPECT_EQ(child->told, (std::vector<std::string>{"will appear", "did appear"}));
}

}  // namespace
