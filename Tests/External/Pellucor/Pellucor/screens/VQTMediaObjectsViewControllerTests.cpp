// The plain list of a group's media objects: one row each in the group's order, titled with
// the group's name, following the group's list as it changes.
#include "Pellucor/look/VQTMediaObjectCell.h"
#include "Pellucor/screens/VQTMediaObjectsViewController.h"
#include "External/Pellucor/PellucorTestObjects.h"

#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

namespace objectlisttests {

using namespace platform;

// Puts a group of two objects on screen through the list controller and checks the title, the row
// count and the second row's cell, then replaces the group's list twice and reads the row count
// again each time.
class ObjectListTest : public qbtest::GuiApplicationSuite {};

TEST_F(ObjectListTest, OneRowPerObjectThatFollowsTheGroup)
{
    auto group = qbtest::makeGroup("picks");
    group->setName("Picks");
    KWCMediaObjectArray objects;
    for (const char* name : {"One", "Two"}) {
        auto object = qbtest::makeObject(name);
        object->setName(name);
        objects.push_back(object);
    }
    group->setMediaObjects(objects);
    auto screen = make<VQTMediaObjectsViewController>(Ref<KWCMediaGroup>(group));
    auto window = make<Window>(Rect{0, 0, 320, 480});
    screen->view()->setFrame(window->bounds());
    window->addSubview(screen->view());
    screen->viewWillAppear(false);
    window->layoutIfNeeded();
    window->drawFrame();
    EXPECT_EQ(screen->title(), "Picks");
    ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    const auto second = dynamicRefCast<VQTMediaObjectCell>(screen->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mediaObject(), Ref<Object>(objects[1]));
    EXPECT_EQ(second->themeStyleName().toString(), "itunesTableCellViewStyles");

    // No reload, layout or drawing is asked for between the setter and the count, so the table
    // must have taken in the third object by the time setMediaObjects() returns.
    objects.push_back(qbtest::makeObject("three"));
    group->setMediaObjects(objects);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
    // nullopt means the group has no list, which differs from an empty one. The table must then
    // answer 0 rows instead of keeping the 3 it had.
    group->setMediaObjects(std::nullopt);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
}

}  // namespace objectlisttests
