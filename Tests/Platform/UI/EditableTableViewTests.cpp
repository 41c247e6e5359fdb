// The editable table: a swipe to the left offers a row's deletion (only a row its data source
// lets delete, only far enough and sideways enough, never selecting); scrolling a row to a
// place; and the list picker that the editors show over a view.
#include "Platform/UI/EditableTableView.h"

#include "Support/GuiApplicationSuite.h"

#include "Platform/UI/ActionSheetStringPicker.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/TableViewController.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::IndexPath;
using platform::make;
using platform::Rect;
using platform::TouchPhase;

/// A row that writes down the editing states it is told of, with where it stood then.
class RecordingCell final : public platform::TableViewCell {
public:
    struct Heard {
        bool will;
        platform::CellStateMask state;
        double x;
        friend bool operator==(const Heard&, const Heard&) = default;
    };
    using TableViewCell::TableViewCell;
    std::vector<Heard> heard;
    void willTransitionToState(platform::CellStateMask state) override
    {
        TableViewCell::willTransitionToState(state);
        heard.push_back({true, state, frame().x});
    }
    void didTransitionToState(platform::CellStateMask state) override { heard.push_back({false, state, frame().x}); }
};

class Rows final : public platform::TableViewController, public platform::TableViewEditingDataSource {
public:
    std::int64_t count = 30;
    std::vector<IndexPath> chosen;
    std::vector<IndexPath> deleted;
    std::vector<std::pair<IndexPath, IndexPath>> moved;
    std::vector<IndexPath> details;

    void loadView() override
    {
        auto table = make<platform::EditableTableView>();
        table->setDelegate(this);
        table->setEditingDataSource(this);
        setView(table);
        table->setDataSource(this);
    }
    platform::Ref<platform::EditableTableView> editable() { return platform::dynamicRefCast<platform::EditableTableView>(view()); }
    std::int64_t numberOfRowsInSection(platform::TableView&, std::int64_t) override { return count; }
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const IndexPath& indexPath) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) cell = make<RecordingCell>("Row");
        cell->textLabel()->setText("Row " + std::to_string(indexPath.row));
        // Every third row has a detail button.
        cell->setAccessoryType(indexPath.row % 3 == 0 ? platform::CellAccessory::detailDisclosureButton : platform::CellAccessory::none);
        return cell;
    }
    void didSelectRowAtIndexPath(platform::TableView&, const IndexPath& indexPath) override { chosen.push_back(indexPath); }
    void accessoryButtonTappedForRowWithIndexPath(platform::TableView&, const IndexPath& indexPath) override { details.push_back(indexPath); }
    // Rows 0 to 3 may be moved.
    bool canMoveRowAtIndexPath(platform::TableView&, const IndexPath& indexPath) override { return indexPath.row < 4; }
    void moveRowAtIndexPath(platform::TableView&, const IndexPath& from, const IndexPath& to) override { moved.emplace_back(from, to); }
    // Even rows may be deleted.
    bool canEditRowAtIndexPath(platform::TableView&, const IndexPath& indexPath) override { return indexPath.row % 2 == 0; }
    // As a list whose rows carry Delete buttons of their own: a swipe edits any row.
    bool swipeEditsEveryRow = false;
    // As a list that enters editing mode while a swipe edits a row.
    bool editsWhileSwiped = false;
    std::vector<std::string> swipeEditing;
    bool canSwipeToEditRowAtIndexPath(platform::TableView& table, const IndexPath& indexPath) override
    {
        return swipeEditsEveryRow || canEditRowAtIndexPath(table, indexPath);
    }
    void willBeginEditingRowAtIndexPath(platform::TableView& table, const IndexPath& indexPath) override
    {
        swipeEditing.push_back("begin " + std::to_string(indexPath.row));
        if (editsWhileSwiped) static_cast<platform::EditableTableView&>(table).setEditing(true, true);
    }
    void didEndEditingRowAtIndexPath(platform::TableView& table, const IndexPath& indexPath) override
    {
        swipeEditing.push_back("end " + std::to_string(indexPath.row));
        if (editsWhileSwiped) static_cast<platform::EditableTableView&>(table).setEditing(false, true);
    }
    void commitDeleteForRowAtIndexPath(platform::TableView& table, const IndexPath& indexPath) override
    {
        deleted.push_back(indexPath);
        --count;
        table.reloadData();
    }
};

class EditableTableViewTest : public qbtest::GuiApplicationSuite {
protected:
    EditableTableViewTest()
    {
        rows->view()->setFrame({0, 0, 200, 220});   // five rows of 44 points show
        window->addSubview(rows->view());
        window->drawFrame();
    }
    /// A drag across the table from `from` by `dx`, `dy`.
    void drag(platform::Point from, double dx, double dy)
    {
        window->injectTouch(0, TouchPhase::began, from, time += 0.05);
        window->injectTouch(0, TouchPhase::moved, {from.x + dx / 2, from.y + dy / 2}, time += 0.05);
        window->injectTouch(0, TouchPhase::moved, {from.x + dx, from.y + dy}, time += 0.05);
        window->injectTouch(0, TouchPhase::ended, {from.x + dx, from.y + dy}, time += 0.05);
        window->drawFrame();
    }
    void tapAt(platform::Point at)
    {
        window->injectTouch(0, TouchPhase::began, at, time += 0.05);
        window->injectTouch(0, TouchPhase::ended, at, time += 0.05);
        window->drawFrame();
    }

    platform::Ref<platform::Window> window = make<platform::Window>(Rect{0, 0, 200, 220});
    platform::Ref<Rows> rows = make<Rows>();
    double time = 50.0;
};

TEST_F(EditableTableViewTest, ASwipeToTheLeftOffersDeleteOnAnEditableRowOnly)
{
    const auto table = rows->editable();
    struct Case {
        const char* what;
        std::int64_t row;
        double dx, dy;
        bool offered;
    };
    const Case cases[] = {
        {"far enough on an editable row", 2, -60, 0, true},
        {"too short a swipe", 2, -20, 0, false},
        {"a row that cannot be edited", 1, -60, 0, false},
        {"a swipe to the right", 2, 60, 0, false},
        {"mostly downwards", 2, -30, 60, false},
    };
    for (const Case& c : cases) {
        table->hideDeleteConfirmation();
        table->setContentOffset(0);
        window->drawFrame();
        drag({150, 22.0 + 44.0 * static_cast<double>(c.row)}, c.dx, c.dy);
        EXPECT_EQ(table->deleteConfirmationRow().has_value(), c.offered) << c.what;
    }
    EXPECT_TRUE(rows->chosen.empty()) << "no swipe selects";

    // A tap beside the button only puts it away; a tap on it deletes the row.
    drag({150, 22.0 + 88.0}, -60, 0);
    ASSERT_TRUE(table->deleteConfirmationRow());
    tapAt({40, 22.0});
    EXPECT_FALSE(table->deleteConfirmationRow());
    EXPECT_TRUE(rows->chosen.empty());
    drag({150, 22.0 + 88.0}, -60, 0);
    const auto button = table->deleteConfirmationButton();
    ASSERT_TRUE(button);
    tapAt(button->convertPointToView({10, 10}, nullptr));
    EXPECT_EQ(rows->deleted, (std::vector<IndexPath>{IndexPath{0, 2}}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 29);
    EXPECT_TRUE(rows->chosen.empty());
}

TEST_F(EditableTableViewTest, ASwipeEditsItsRowAloneUntilTheNextPressOnTheTable)
{
    const auto table = rows->editable();
    using Heard = std::vector<std::string>;
    struct Case {
        const char* what;
        bool everyRow;
        std::int64_t row;
        double dx;
        Heard begun;
        bool button;
    };
    const Case cases[] = {
        {"a row the table deletes", false, 2, -60, {"begin 2"}, true},
        {"a row it does not", false, 1, -60, {}, false},
        {"a row with a Delete button of its own", true, 1, -60, {"begin 1"}, false},
        {"too short", true, 1, -20, {}, false},
        {"to the right", true, 1, 60, {}, false},
    };
    for (const Case& c : cases) {
        rows->swipeEditsEveryRow = c.everyRow;
        rows->swipeEditing.clear();
        drag({150, 22.0 + 44.0 * static_cast<double>(c.row)}, c.dx, 0);
        EXPECT_EQ(rows->swipeEditing, c.begun) << c.what;
        EXPECT_EQ(table->swipeEditingRow().has_value(), !c.begun.empty()) << c.what;
        EXPECT_EQ(table->deleteConfirmationRow().has_value(), c.button) << c.what;
        if (c.begun.empty()) continue;
        // The next press anywhere on the table ends it and chooses nothing.
        tapAt({40, 22.0 + 44.0 * 3});
        EXPECT_EQ(rows->swipeEditing.size(), 2u) << c.what;
        EXPECT_FALSE(table->swipeEditingRow()) << c.what;
        EXPECT_FALSE(table->deleteConfirmationRow()) << c.what;
    }
    EXPECT_TRUE(rows->chosen.empty());

    // Deleting through the button ends it as well, and so does the end of editing mode.
    rows->swipeEditing.clear();
    drag({150, 22.0 + 88.0}, -60, 0);
    const auto button = table->deleteConfirmationButton();
    ASSERT_TRUE(button);
    tapAt(button->convertPointToView({10, 10}, nullptr));
    EXPECT_EQ(rows->deleted, (std::vector<IndexPath>{IndexPath{0, 2}}));
    drag({150, 22.0 + 44.0}, -60, 0);
    table->setEditing(false, false);
    EXPECT_EQ(rows->swipeEditing, (Heard{"begin 2", "end 2", "begin 1", "end 1"}));
    EXPECT_FALSE(table->swipeEditingRow());
}

TEST_F(EditableTableViewTest, AListThatEditsWhileSwipedKeepsTheSwipeUntilItEnds)
{
    const auto table = rows->editable();
    rows->swipeEditsEveryRow = true;
    rows->editsWhileSwiped = true;
    drag({150, 22.0 + 44.0 * 3}, -60, 0);
    EXPECT_TRUE(table->isEditing()) << "the list entered editing mode as the swipe began";
    EXPECT_EQ(table->swipeEditingRow(), (IndexPath{0, 3}));
    EXPECT_TRUE(table->reorderControlForRow({0, 0}));
    // A row dragged by its grip is editing too: the swipe's editing goes on.
    drag({180, 22.0}, 0, 50.0);
    EXPECT_EQ(rows->moved, (std::vector<std::pair<IndexPath, IndexPath>>{{{0, 0}, {0, 1}}}));
    EXPECT_TRUE(table->swipeEditingRow());
    EXPECT_TRUE(table->isEditing());
    // A press beside the grips ends it, and the list leaves editing mode.
    tapAt({100, 22.0 + 44.0 * 4});
    EXPECT_EQ(rows->swipeEditing, (std::vector<std::string>{"begin 3", "end 3"}));
    EXPECT_FALSE(table->isEditing());
    EXPECT_FALSE(table->reorderControlForRow({0, 0}));
    EXPECT_TRUE(rows->chosen.empty());
}

TEST_F(EditableTableViewTest, ARowScrollsToTheMiddleAsFarAsTheContentAllows)
{
    const auto table = rows->editable();
    table->scrollToRowAtIndexPath({0, 10}, platform::TableViewScrollPosition::middle, false);
    EXPECT_DOUBLE_EQ(table->contentOffset(), 10 * 44.0 + 22.0 - 110.0);
    table->selectRowAtIndexPath({0, 29}, false, platform::TableViewScrollPosition::middle);
    EXPECT_DOUBLE_EQ(table->contentOffset(), 30 * 44.0 - 220.0) << "not past the end";
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 29}));
    table->scrollToRowAtIndexPath({0, 1}, platform::TableViewScrollPosition::none, false);
    EXPECT_DOUBLE_EQ(table->contentOffset(), 44.0) << "only as far as it takes to show the row";
}

TEST_F(EditableTableViewTest, TheListPickerAnswersDoneWithTheChosenRowAndCancelWithNothing)
{
    std::vector<std::int64_t> done;
    const auto show = [&] {
        return platform::ActionSheetStringPicker::showPickerWithTitle("Channel", {"One", "Two", "Three"}, 1,
                                                                      [&](std::int64_t row) { done.push_back(row); }, *rows->view());
    };
    auto picker = show();
    ASSERT_TRUE(picker);
    window->drawFrame();
    EXPECT_EQ(platform::ActionSheetStringPicker::current(), picker);
    EXPECT_EQ(picker->tableView()->cellForRowAtIndexPath({0, 1})->accessoryType(), platform::CellAccessory::checkmark);
    // A click on a row checks it; Done hands it over and closes.
    const auto third = picker->tableView()->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(third);
    tapAt(third->convertPointToView({20, 10}, nullptr));
    EXPECT_EQ(picker->selectedRow(), 2);
    EXPECT_TRUE(done.empty());
    tapAt(picker->doneButton()->convertPointToView({20, 20}, nullptr));
    EXPECT_EQ(done, (std::vector<std::int64_t>{2}));
    EXPECT_FALSE(platform::ActionSheetStringPicker::current());
    EXPECT_FALSE(picker->superview());

    // Cancel, or a click on the dimmed window above the sheet, says nothing.
    picker = show();
    window->drawFrame();
    tapAt(picker->cancelButton()->convertPointToView({20, 20}, nullptr));
    picker = show();
    window->drawFrame();
    tapAt({100, 5});
    EXPECT_EQ(done, (std::vector<std::int64_t>{2}));
    EXPECT_FALSE(platform::ActionSheetStringPicker::current());
}

TEST_F(EditableTableViewTest, ATapOnADetailButtonIsToldApartFromATapOnTheRow)
{
    tapAt({190, 22.0});          // row 0's detail button
    tapAt({60, 22.0});           // row 0 beside it
    tapAt({190, 22.0 + 44.0});   // row 1 has none: its right end selects it
    EXPECT_EQ(rows->details, (std::vector<IndexPath>{{0, 0}}));
    EXPECT_EQ(rows->chosen, (std::vector<IndexPath>{{0, 0}, {0, 1}}));
}

TEST_F(EditableTableViewTest, InEditingModeRowsShowTheirDeleteButtonsAndGripsAndAGripDragsItsRowElsewhere)
{
    const auto table = rows->editable();
    table->setEditing(true, false);
    window->drawFrame();
    for (std::int64_t row = 0; row < 5; ++row) {
        EXPECT_EQ(static_cast<bool>(table->deleteControlForRow({0, row})), row % 2 == 0) << row;
        EXPECT_EQ(static_cast<bool>(table->reorderControlForRow({0, row})), row < 4) << row;
    }
    // The cells make room for the controls beside them.
    EXPECT_DOUBLE_EQ(table->cellForRowAtIndexPath({0, 0})->frame().x, platform::EditableTableView::kEditingControlWidth);
    EXPECT_DOUBLE_EQ(table->cellForRowAtIndexPath({0, 1})->frame().x, 0.0);

    // A tap on a row chooses nothing; the round button offers Delete, which deletes.
    tapAt({100, 22.0 + 44.0});
    EXPECT_TRUE(rows->chosen.empty());
    tapAt({19, 22.0 + 88.0});
    ASSERT_EQ(table->deleteConfirmationRow(), (IndexPath{0, 2}));
    const auto button = table->deleteConfirmationButton();
    tapAt({button->frame().midX(), button->frame().midY()});
    EXPECT_EQ(rows->deleted, (std::vector<IndexPath>{{0, 2}}));

    // Row 0 dragged by its grip two rows and a bit down lands at row 2; a drag short of half a
    // row leaves it in place and tells nothing.
    drag({180, 22.0}, 0, 96.0);
    EXPECT_EQ(rows->moved, (std::vector<std::pair<IndexPath, IndexPath>>{{{0, 0}, {0, 2}}}));
    EXPECT_FALSE(table->movingRow());
    drag({180, 22.0 + 44.0}, 0, 15.0);
    EXPECT_EQ(rows->moved.size(), 1u);
    EXPECT_TRUE(rows->chosen.empty());
    // Beside the grips a drag still scrolls the rows.
    drag({100, 200.0}, 0, -88.0);
    EXPECT_DOUBLE_EQ(table->contentOffset(), 88.0);
    EXPECT_TRUE(rows->chosen.empty());
    table->setContentOffset(0);
    window->drawFrame();

    // Editing off: no controls, the cells full width, a tap chooses again.
    table->setEditing(false, false);
    window->drawFrame();
    EXPECT_FALSE(table->deleteControlForRow({0, 0}));
    EXPECT_FALSE(table->reorderControlForRow({0, 0}));
    EXPECT_DOUBLE_EQ(table->cellForRowAtIndexPath({0, 0})->frame().x, 0.0);
    tapAt({100, 22.0 + 44.0});
    EXPECT_EQ(rows->chosen, (std::vector<IndexPath>{{0, 1}}));
}

TEST_F(EditableTableViewTest, EachRowIsToldOfTheEditingControlsItShowsAroundItsMove)
{
    using platform::CellStateMask;
    using Heard = RecordingCell::Heard;
    const auto table = rows->editable();
    const auto cellOf = [&](std::int64_t row) {
        auto cell = platform::dynamicRefCast<RecordingCell>(table->cellForRowAtIndexPath({0, row}));
        EXPECT_TRUE(cell) << row;
        return cell;
    };
    for (std::int64_t row = 0; row < 5; ++row) cellOf(row)->heard.clear();
    table->setEditing(true, false);
    window->drawFrame();
    constexpr double moved = platform::EditableTableView::kEditingControlWidth;
    // A row that can be deleted hears the edit control before it moves and once it stands.
    EXPECT_EQ(cellOf(0)->heard, (std::vector<Heard>{{true, CellStateMask::showingEditControl, 0.0},
                                                    {false, CellStateMask::showingEditControl, moved}}));
    EXPECT_EQ(cellOf(0)->state(), CellStateMask::showingEditControl);
    EXPECT_TRUE(cellOf(0)->isEditing());
    EXPECT_EQ(cellOf(0)->editingStyle(), platform::CellEditingStyle::remove);
    // One that cannot is editing without a control: nothing to hear.
    EXPECT_TRUE(cellOf(1)->heard.empty());
    EXPECT_TRUE(cellOf(1)->isEditing());
    EXPECT_EQ(cellOf(1)->editingStyle(), platform::CellEditingStyle::none);
    // A second layout changes nothing, so the rows hear nothing again.
    cellOf(0)->heard.clear();
    table->setNeedsLayout();
    window->drawFrame();
    EXPECT_TRUE(cellOf(0)->heard.empty());

    table->setEditing(false, false);
    window->drawFrame();
    EXPECT_EQ(cellOf(0)->state(), CellStateMask::defaultMask);
    EXPECT_FALSE(cellOf(0)->isEditing());
    ASSERT_FALSE(cellOf(0)->heard.empty());
    EXPECT_EQ(cellOf(0)->heard.back(), (Heard{false, CellStateMask::defaultMask, 0.0}));

    // The Delete button of a swipe is a state of its own, and goes with the button.
    for (std::int64_t row = 0; row < 5; ++row) cellOf(row)->heard.clear();
    table->showDeleteConfirmationForRowAtIndexPath({0, 2});
    window->drawFrame();
    EXPECT_EQ(cellOf(2)->state(), CellStateMask::showingDeleteConfirmation);
    EXPECT_EQ(cellOf(2)->heard.size(), 2u);
    EXPECT_TRUE(cellOf(0)->heard.empty());
    table->hideDeleteConfirmation();
    window->drawFrame();
    EXPECT_EQ(cellOf(2)->state(), CellStateMask::defaultMask);
}

}  // namespace
