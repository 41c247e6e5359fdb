// A navigation stack passes its own appearing and disappearing on to its top screen, once: a
// screen the stack has just shown is not told again, and one that left is not told twice.
#include "Platform/UI/AppearanceRelay.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ViewController.h"

#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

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
    stack->view();  // shows the root
    EXPECT_EQ(root->told, (std::vector<std::string>{"will appear", "did appear"}));
    // The stack's own appearing right after: the root was told already.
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
