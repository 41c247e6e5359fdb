/*
 * Puts the skin panel in a window and checks its rows, its checkmark and what a tap does. A tap
 * moves the checkmark at once but hands the choice to the run loop, so the manager changes its
 * skin only when the driver runs. The manager is the shared one, which is why the fixture sets the
 * default skin before and after a test.
 */
#include "Classes/iOS/kit/DJTThemePanelViewController.h"

#include "Support/GuiApplicationSuite.h"

#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

namespace {

using platform::CellAccessory;
using platform::IndexPath;

class DJTThemePanelTest : public qbtest::GuiApplicationSuite {
protected:
    DJTThemePanelTest()
    {
        manager.setTheme(manager.defaultTheme());
        panel->view()->setFrame({0, 0, 320, 300});
        window->addSubview(panel->view());
        window->drawFrame();
    }
    // The shared manager outlives the test, so a skin chosen here would otherwise still be current
    // in the next one.
    ~DJTThemePanelTest() override { manager.setTheme(manager.defaultTheme()); }

    int checkmarks() const
    {
        // Expects the three built-in skins; a row with any other accessory is not counted.
        int count = 0;
        for (std::int64_t row = 0; row < 3; ++row)
            if (panel->tableView()->cellForRowAtIndexPath({0, row})->accessoryType() == CellAccessory::checkmark) ++count;
        return count;
    }

    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    DJTThemeManager& manager = DJTThemeManager::sharedManager();
    platform::Ref<platform::Window> window = platform::make<platform::Window>(platform::Rect{0, 0, 320, 300});
    platform::Ref<DJTThemePanelViewController> panel = platform::make<DJTThemePanelViewController>();
};

TEST_F(DJTThemePanelTest, ListsTheSkinsWithOneCheckmarkOnTheCurrent)
{
    const auto table = panel->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(panel->title(), "Skin");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "Default");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "Red");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->textLabel()->text(), "Gold");
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->textLabel()->attributedText());
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->imageView()->image());
    EXPECT_EQ(checkmarks(), 1);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->accessoryType(), CellAccessory::checkmark);
}

TEST_F(DJTThemePanelTest, ATapMovesTheCheckmarkAndChoosesOnTheNextTurn)
{
    window->injectTouch(0, platform::TouchPhase::began, {100, 66}, 1.0);   // the second row
    window->injectTouch(0, platform::TouchPhase::ended, {100, 66}, 1.05);
    const auto table = panel->tableView();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->accessoryType(), CellAccessory::checkmark);
    EXPECT_EQ(checkmarks(), 1);
    EXPECT_FALSE(table->indexPathForSelectedRow());   // deselected at once
    EXPECT_EQ(manager.theme(), manager.defaultTheme());   // not yet
    // Runs the queued choice; until here just the table had changed.
    driver.runUntilIdle();
    EXPECT_EQ(manager.theme(), manager.redTheme());
}

TEST_F(DJTThemePanelTest, AChoiceDiesWithThePanel)
{
    // Calls the table's handler directly, which queues gold as the choice.
    panel->didSelectRowAtIndexPath(*panel->tableView(), {0, 2});
    // The window keeps the view, so it is taken out before the panel is let go. The queued choice
    // then has no panel left to act for, and the default skin stays.
    panel->view()->removeFromSuperview();
    panel = nullptr;
    driver.runUntilIdle();
    EXPECT_EQ(manager.theme(), manager.defaultTheme());
}

}  // namespace
