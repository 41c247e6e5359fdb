#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewController.h"

#include "Support/GuiApplicationSuite.h"

#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::IndexPath;
using platform::make;
using platform::Rect;
using platform::TouchPhase;

class Rows final : public platform::TableViewController {
public:
    std::int64_t count = 30;
    int made = 0;
    std::vector<IndexPath> chosen;

    std::int64_t numberOfRowsInSection(platform::TableView&, std::int64_t) override { return count; }
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const IndexPath& indexPath) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = make<platform::TableViewCell>("Row");
            ++made;
        }
        cell->textLabel()->setText("Row " + std::to_string(indexPath.row));
        cell->setAccessoryType(indexPath.row == 2 ? platform::CellAccessory::checkmark : platform::CellAccessory::none);
        return cell;
    }
    void didSelectRowAtIndexPath(platform::TableView&, const IndexPath& indexPath) override { chosen.push_back(indexPath); }
};

class TableViewTest : public qbtest::GuiApplicationSuite {
protected:
    TableViewTest()
    {
        rows->view()->setFrame({0, 0, 200, 220});   // five rows of 44 points show
        window->addSubview(rows->view());
        window->drawFrame();
    }
    void touch(TouchPhase phase, double y) { window->injectTouch(0, phase, {100, y}, time += 0.05); }

    platform::Ref<platform::Window> window = make<platform::Window>(Rect{0, 0, 200, 220});
    platform::Ref<Rows> rows = make<Rows>();
    double time = 50.0;
};

TEST_F(TableViewTest, ShowsTheVisibleRowsAndReusesCellsWhenScrolled)
{
    const auto table = rows->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 30);
    ASSERT_TRUE(table->cellForRowAtIndexPath({0, 4}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 5}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "Row 1");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->accessoryType(), platform::CellAccessory::checkmark);
    const int madeBefore = rows->made;
    touch(TouchPhase::began, 200);
    touch(TouchPhase::moved, 100);
    touch(TouchPhase::moved, 0);
    touch(TouchPhase::ended, 0);
    window->drawFrame();
    EXPECT_EQ(table->contentOffset(), 200.0);
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 9}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0}));
    EXPECT_LE(rows->made, madeBefore + 1);   // cells that scrolled away came back
    EXPECT_TRUE(rows->chosen.empty());       // a drag selects nothing
    table->setContentOffset(1e6);
    EXPECT_EQ(table->contentOffset(), 30 * 44.0 - 220.0);
}

TEST_F(TableViewTest, ATapSelectsTheRowUnderTheFinger)
{
    touch(TouchPhase::began, 100);
    EXPECT_TRUE(rows->tableView()->cellForRowAtIndexPath({0, 2})->isHighlighted());
    touch(TouchPhase::ended, 100);
    ASSERT_EQ(rows->chosen.size(), 1u);
    EXPECT_EQ(rows->chosen[0], (IndexPath{0, 2}));
    EXPECT_EQ(rows->tableView()->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(rows->tableView()->cellForRowAtIndexPath({0, 2})->isSelected());
    rows->tableView()->deselectRowAtIndexPath({0, 2}, true);
    EXPECT_FALSE(rows->tableView()->cellForRowAtIndexPath({0, 2})->isSelected());
    rows->count = 1;
    rows->tableView()->reloadData();
    window->drawFrame();
    EXPECT_FALSE(rows->tableView()->cellForRowAtIndexPath({0, 1}));
    EXPECT_FALSE(rows->tableView()->indexPathForRowAtPoint({10, 60}));
}

}  // namespace
