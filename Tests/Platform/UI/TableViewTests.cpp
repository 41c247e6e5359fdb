/*
 * Drives a table view through a real window with injected touches and drawn frames, checking row
 * geometry, selection, cell and header reuse and the section index. The small controllers act as
 * data source and delegate: the table calls back into them, and some keep a record of what they
 * made, handed out or were told was chosen. The tests compare those records with the table's own
 * answers. Window, first controller and clock belong to the fixture, and after a reload or a
 * scroll by code the tests draw a frame before asking which rows show.
 */
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewController.h"

#include "Support/GuiApplicationSuite.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Label.h"

#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::IndexPath;
using platform::make;
using platform::Rect;
using platform::TouchPhase;

// One section of identical rows whose number the test can change at will; the table learns of a
// new count only when it is told to reload.
class Rows final : public platform::TableViewController {
public:
    std::int64_t count = 30;
    // Counts only cells built from scratch, so a reused cell leaves it alone and the reuse test
    // can tell the two apart.
    int made = 0;
    // Rows in the order they were reported as selected; a test that runs several gestures clears
    // it in between.
    std::vector<IndexPath> chosen;

    std::int64_t numberOfRowsInSection(platform::TableView&, std::int64_t) override { return count; }
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const IndexPath& indexPath) override
    {
        // An empty answer means that no cell is waiting for reuse, and then a new one is made
        // under the same identifier so that it can come back here later.
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = make<platform::TableViewCell>("Row");
            ++made;
        }
        // Text and accessory are set on reused cells as well as new ones. Without the explicit
        // none, a cell that once served row 2 would carry its checkmark to another row.
        cell->textLabel()->setText("Row " + std::to_string(indexPath.row));
        cell->setAccessoryType(indexPath.row == 2 ? platform::CellAccessory::checkmark : platform::CellAccessory::none);
        return cell;
    }
    void didSelectRowAtIndexPath(platform::TableView&, const IndexPath& indexPath) override { chosen.push_back(indexPath); }
};

// Puts the 30-row table into a window of its own size, so window coordinates and table coordinates
// agree while the table is not scrolled. The member initialisers run before the constructor body,
// which therefore finds window and controller ready.
class TableViewTest : public qbtest::GuiApplicationSuite {
protected:
    TableViewTest()
    {
        rows->view()->setFrame({0, 0, 200, 220});   // five rows of 44 points show
        window->addSubview(rows->view());
        window->drawFrame();
    }
    // Each call moves the clock on by 0.05 seconds, so the touches of one gesture carry rising
    // times. The x of 100 lies in the middle of the table.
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
    // Row 5 begins at 5 * 44 = 220, exactly on the lower edge, and so does not count as visible.
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 5}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "Row 1");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->accessoryType(), platform::CellAccessory::checkmark);
    const int madeBefore = rows->made;
    // The finger travels from 200 up to 0, which scrolls the content by 200 points. The view then
    // covers 200 to 420: row 4 (176 to 220) is cut at the top and row 9 (396 to 440) at the
    // bottom.
    touch(TouchPhase::began, 200);
    touch(TouchPhase::moved, 100);
    touch(TouchPhase::moved, 0);
    touch(TouchPhase::ended, 0);
    window->drawFrame();
    EXPECT_EQ(table->contentOffset(), 200.0);
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 9}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0}));
    // Six rows can be partly on screen where five fitted exactly before, so one extra cell is
    // allowed and no more.
    EXPECT_LE(rows->made, madeBefore + 1);   // cells that scrolled away came back
    EXPECT_TRUE(rows->chosen.empty());       // a drag selects nothing
    table->setContentOffset(1e6);
    // An offset far past the end is held at the content height less the view height: 1320 - 220 =
    // 1100.
    EXPECT_EQ(table->contentOffset(), 30 * 44.0 - 220.0);
}

TEST_F(TableViewTest, ATapSelectsTheRowUnderTheFinger)
{
    // With no scrolling, y = 100 falls in row 2, which spans 88 to 132. The highlight comes with
    // the press already, the selection only with the lift.
    touch(TouchPhase::began, 100);
    EXPECT_TRUE(rows->tableView()->cellForRowAtIndexPath({0, 2})->isHighlighted());
    touch(TouchPhase::ended, 100);
    ASSERT_EQ(rows->chosen.size(), 1u);
    EXPECT_EQ(rows->chosen[0], (IndexPath{0, 2}));
    EXPECT_EQ(rows->tableView()->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(rows->tableView()->cellForRowAtIndexPath({0, 2})->isSelected());
    // Deselecting by code has to clear the cell's own state too, not just the table's record of
    // the selected row.
    rows->tableView()->deselectRowAtIndexPath({0, 2}, true);
    EXPECT_FALSE(rows->tableView()->cellForRowAtIndexPath({0, 2})->isSelected());
    // With one row left the content ends at 44, so row 1 has no cell and the point at y = 60 lies
    // below the last row and gives no index path.
    rows->count = 1;
    rows->tableView()->reloadData();
    window->drawFrame();
    EXPECT_FALSE(rows->tableView()->cellForRowAtIndexPath({0, 1}));
    EXPECT_FALSE(rows->tableView()->indexPathForRowAtPoint({10, 60}));
}

TEST_F(TableViewTest, APressThatSlidSidewaysChoosesNothing)
{
    const auto table = rows->tableView();
    struct Case {
        const char* what;
        double dx, dy;
        // What is expected while the finger is down and after it lifts: chosen stands both for the
        // highlight during the move and for the selection at the end.
        bool chosen, dragging;
    };
    const Case cases[] = {
        {"held still", 0, 0, true, false},
        {"a little unsteady", 5, 3, true, false},
        {"slid sideways", 40, 0, false, false},
        {"slid back where it began", 40, 0, false, false},
        {"dragged down", 0, 30, false, true},
    };
    for (const Case& c : cases) {
        rows->chosen.clear();
        // The drag case may have moved the content, so every case starts from the top, where y =
        // 100 is in row 2 again.
        table->setContentOffset(0);
        window->drawFrame();
        window->injectTouch(0, TouchPhase::began, {60, 100}, time += 0.05);
        window->injectTouch(0, TouchPhase::moved, {60 + c.dx, 100 + c.dy}, time += 0.05);
        EXPECT_EQ(table->isDragging(), c.dragging) << c.what;
        EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->isHighlighted(), c.chosen) << c.what << ": only a press that may be a tap stays lit";
        // This one case lifts where it began although it had moved 40 points away. It shows that a
        // press once given up stays given up, and that the lift position alone does not decide.
        const double back = std::string_view(c.what) == "slid back where it began" ? 0 : c.dx;
        window->injectTouch(0, TouchPhase::ended, {60 + back, 100 + c.dy}, time += 0.05);
        EXPECT_EQ(rows->chosen.size(), c.chosen ? 1u : 0u) << c.what;
        EXPECT_FALSE(table->isDragging()) << c.what;
        // Clears the selection so that the next case does not begin with row 2 already selected.
        if (c.chosen) table->deselectRowAtIndexPath({0, 2}, false);
    }
}

/// Sections of 100 rows, every third one without a title, with an index of their titles.
class Lettered final : public platform::TableViewController {
public:
    std::int64_t sections = 1000;
    std::int64_t numberOfSectionsInTableView(platform::TableView&) override { return sections; }
    std::int64_t numberOfRowsInSection(platform::TableView&, std::int64_t) override { return 100; }
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const IndexPath&) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        // The cells stay blank, since the tests with this controller look at positions and at the
        // number of requests, not at what a cell shows.
        return cell ? cell : make<platform::TableViewCell>("Row");
    }
    std::optional<std::string> titleForHeaderInSection(platform::TableView&, std::int64_t section) override
    {
        // No title means no header height either: sections 2, 5, 8 and so on start directly with
        // their first row.
        if (section % 3 == 2) return std::nullopt;
        return "S" + std::to_string(section);
    }
    std::vector<std::string> sectionIndexTitlesForTableView(platform::TableView&) override { return {"first", "second", "last"}; }
    std::int64_t sectionForSectionIndexTitle(platform::TableView&, const std::string&, std::int64_t index) override
    {
        // Three index titles stand for all the sections, so position and section differ for the
        // last one: index 2 leads to section 999, while 0 and 1 lead to themselves.
        return index == 2 ? sections - 1 : index;
    }
};

TEST_F(TableViewTest, SectionsHeadersAndTheIndexOverAHundredThousandRows)
{
    const auto lettered = make<Lettered>();
    // Added over the fixture's own table with the same frame, so touches in the window now reach
    // this one.
    lettered->view()->setFrame({0, 0, 200, 220});
    window->addSubview(lettered->view());
    const auto table = lettered->tableView();
    auto header = make<platform::View>(Rect{0, 0, 200, 50});
    table->setTableHeaderView(header);
    table->setSectionHeaderHeight(20);
    table->setContentInset({0, 0, 30, 0});
    window->drawFrame();
    // Header view, then section 0's title, then its rows; rows stand beside the index.
    EXPECT_EQ(table->rectForHeaderInSection(0), (Rect{0, 50, 200, 20}));
    // The row is 180 wide in a table of 200, as the index takes a strip of 20 at the right edge.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), (Rect{0, 70, 180, 44}));
    EXPECT_EQ(table->rectForHeaderInSection(2).height, 0);
    // Three sections of 100 rows lie above, of which only sections 0 and 1 have a title, and then
    // comes section 3's own: 50 + 13200 + 40 + 20 = 13310.
    EXPECT_EQ(table->rectForRowAtIndexPath({3, 0}).y, 50 + 3 * 100 * 44 + 2 * 20 + 20);
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 60}), std::nullopt);   // on a header
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 50 + 20 + 44 * 99 + 1}), (IndexPath{0, 99}));
    // Sections 0 and 1 take 20 + 4400 each, so section 2 begins at 8890. It has no title, and one
    // point further down is already its first row.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 50 + 2 * (20 + 4400) + 1}), (IndexPath{2, 0}));
    ASSERT_NE(table->headerViewForSection(0), nullptr);
    EXPECT_EQ(table->headerViewForSection(0)->text(), "  S0");
    EXPECT_EQ(table->sectionIndexTitles(), (std::vector<std::string>{"first", "second", "last"}));
    // Scrolling to the end touches the rows on screen only, and the last row stands above the inset.
    const std::int64_t before = table->cellRequestCount();
    table->scrollToSectionIndexTitle(2);
    window->drawFrame();
    // At most six rows of 44 can touch a view 220 high. A table that asked for the cells it passed
    // on the way would go far beyond that.
    EXPECT_LE(table->cellRequestCount() - before, 6);
    table->setContentOffset(1e9);
    window->drawFrame();
    // The bottom inset of 30 extends the scroll range, so the largest offset is 30 more than the
    // content alone would allow.
    EXPECT_EQ(table->contentOffset(), table->contentHeight() + 30 - 220);
    EXPECT_TRUE(table->cellForRowAtIndexPath({999, 99}));
    EXPECT_LE(table->indexPathsForVisibleRows().size(), 6u);
    // A click on the index's first title scrolls to section 0.
    window->injectTouch(1, TouchPhase::began, {195, 8}, time += 0.05);
    window->injectTouch(1, TouchPhase::ended, {195, 8}, time += 0.05);
    EXPECT_EQ(table->contentOffset(), 50);
}


/// A header of its own file: its outlet on itself, counting how often it was made ready again.
class TitledHeader : public platform::TableViewHeaderFooterView {
    QB_OBJECT(TitledHeader)
public:
    platform::Ref<platform::Label> title() const { return m_title; }
    void setTitle(platform::Ref<platform::Label> label) { m_title = std::move(label); }
    // Needs the outlet to be connected, because it writes to the label. Emptying the text keeps a
    // reused header from showing the title of its former section.
    void prepareForReuse() override
    {
        ++prepared;
        m_title->setText({});
    }
    int prepared = 0;

private:
    platform::Ref<platform::Label> m_title;
};

const platform::ClassInfo& TitledHeader::staticClassInfo()
{
    // Built once, on first use. The interface file refers to the class by the string given here
    // and to the label by the key, so both must match the JSON in the test.
    static const platform::ClassInfo info =
        platform::ClassInfo::describe<TitledHeader>("TableTestTitledHeader", platform::TableViewHeaderFooterView::staticClassInfo())
            .property(platform::Key("title"), &TitledHeader::title, &TitledHeader::setTitle);
    return info;
}
QB_REGISTER_CLASS(TitledHeader);

/// Three sections, each under a header the table hands out.
class HeaderedRows final : public platform::TableViewController {
public:
    // Holds the headers in the order the table asked for them, including empty ones when nothing
    // is registered.
    std::vector<platform::Ref<platform::TableViewHeaderFooterView>> given;

    std::int64_t numberOfSectionsInTableView(platform::TableView&) override { return 3; }
    std::int64_t numberOfRowsInSection(platform::TableView&, std::int64_t) override { return 1; }
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView&, const IndexPath&) override
    {
        return make<platform::TableViewCell>();
    }
    platform::Ref<platform::View> viewForHeaderInSection(platform::TableView& table, std::int64_t section) override
    {
        auto header = table.dequeueReusableHeaderFooterViewWithIdentifier("Titled");
        // The cast gives nothing for a missing header or one of another class, so asking before
        // registration leaves the label untouched.
        if (const auto titled = platform::dynamicRefCast<TitledHeader>(header)) titled->title()->setText("Section " + std::to_string(section));
        given.push_back(header);
        return header;
    }
};

TEST_F(TableViewTest, HeaderViewsAreMadeFromTheirRegisteredFileAndReusedAfterAReload)
{
    qbtest::TemporaryFolder folder;
    folder.writeFile("Interfaces/TitledHeader.json", R"({"format": 1, "view": {
        "class": "TableTestTitledHeader", "frame": [0, 0, 200, 30],
        "subviews": [{"class": "View", "frame": [0, 0, 200, 30],
                      "subviews": [{"class": "Label", "outlet": "title", "frame": [8, 4, 180, 22]}]}]}})");
    folder.writeFile("Interfaces/PlainView.json", R"({"format": 1, "view": {"class": "View", "frame": [0, 0, 200, 30]}})");
    const platform::Bundle bundle(folder.path());
    const auto headered = make<HeaderedRows>();
    headered->view()->setFrame({0, 0, 200, 220});
    const auto table = headered->tableView();
    // Unregistered, nothing is made.
    EXPECT_EQ(table->dequeueReusableHeaderFooterViewWithIdentifier("Titled"), nullptr);
    window->addSubview(headered->view());
    window->drawFrame();
    // From here on the identifier leads to the file. The headers collected by the first frame were
    // empty, so the list is cleared before the reload.
    table->registerInterfaceForHeaderFooterViewReuseIdentifier("TitledHeader", "Titled", &bundle);
    headered->given.clear();
    table->reloadData();
    ASSERT_EQ(headered->given.size(), 3u);
    const auto first = platform::dynamicRefCast<TitledHeader>(headered->given[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->reuseIdentifier(), "Titled");
    EXPECT_EQ(first->title()->text(), "Section 0");
    EXPECT_EQ(first->title()->superview(), first->subviews().front()) << "the outlet is the file's own root's";
    // The header's height of 30 comes from the frame in the file: section 0 takes 30 + 44, and
    // section 1 starts at 74.
    EXPECT_EQ(table->rectForHeaderInSection(1), (Rect{0, 30 + 44, 200, 30}));
    EXPECT_NE(headered->given[0], headered->given[1]);
    // A reload takes them off the table and hands the same views out again, made ready first.
    std::vector<platform::Ref<platform::TableViewHeaderFooterView>> before = headered->given;
    headered->given.clear();
    table->reloadData();
    ASSERT_EQ(headered->given.size(), 3u);
    for (const auto& header : headered->given) EXPECT_NE(std::find(before.begin(), before.end(), header), before.end());
    // A count of 1 shows that the first hand-out did not call it and that the reload called it
    // once for each header.
    for (const auto& header : headered->given) EXPECT_EQ(static_cast<TitledHeader&>(*header).prepared, 1);
    // A file whose root is not a header view gives none, and says why.
    table->registerInterfaceForHeaderFooterViewReuseIdentifier("PlainView", "Plain", &bundle);
    // Capturing starts just before the request, so the single line counted comes from this attempt
    // to make the header.
    platform::LogCapture log;
    EXPECT_EQ(table->dequeueReusableHeaderFooterViewWithIdentifier("Plain"), nullptr);
    EXPECT_EQ(log.count("holds no header or footer view"), 1u);
}

}  // namespace
