/*
 * Exercises undo and redo through a small model whose setter registers its own reversal, so that
 * undoing a change produces the matching redo step. A table of short scripts covers the order of
 * steps, grouping and the clearing of redo; the separate tests cover re-entrant calls, action
 * names, the limit on levels, and misuse. Results are judged by the model's value together with
 * what the manager reports of its stacks.
 */
#include "Platform/Foundation/UndoManager.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using platform::UndoManager;

namespace {

/// A value whose every change registers the change back, as model setters do.
struct UndoableValue {
    UndoManager& undoManager;
    int value = 0;

    void set(int newValue, std::string_view actionName = {})
    {
        // The old value has to be read before the assignment. When the action runs it calls
        // set(old), which registers the reverse change in turn: undoing 1 to 2 calls set(1), and
        // that registers a return to 2 for redo. The action holds this object's address, so the
        // object must not move while steps exist.
        const int old = value;
        undoManager.registerUndo([this, old] { set(old); }, actionName);
        value = newValue;
    }
};

}  // namespace

class UndoManagerTest : public ::testing::Test {
protected:
    // Declared before the model, which binds a reference to it on construction.
    UndoManager undo;
    UndoableValue model{undo};
};

// --- sequences ------------------------------------------------------------------------------

namespace {

struct SequenceCase {
    const char* name;
    /// A digit sets the value, 'u' undoes, 'r' redoes, '(' opens a group, ')' closes one.
    const char* script;
    int value;
    bool canUndo;
    bool canRedo;
};

}  // namespace

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from UndoManagerTest.
class UndoManagerSequenceTest : public UndoManagerTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(UndoManagerSequenceTest, EndsWithTheExpectedValueAndStacks)
{
    for (const char step : std::string_view(GetParam().script)) {
        switch (step) {
        case 'u': undo.undo(); break;
        case 'r': undo.redo(); break;
        case '(': undo.beginUndoGrouping(); break;
        case ')': undo.endUndoGrouping(); break;
        // A digit character minus '0' is its value, so '5' sets 5; scripts can therefore only use
        // values from 0 to 9.
        default: model.set(step - '0'); break;
        }
    }
    EXPECT_EQ(model.value, GetParam().value);
    EXPECT_EQ(undo.canUndo(), GetParam().canUndo);
    EXPECT_EQ(undo.canRedo(), GetParam().canRedo);
}

// In "12u5uu" the undo returns to 1, setting 5 discards the redo of 2, and two more undos pass 1
// and reach 0. In "(12)u" one undo runs both actions, newest first, and ends at 0. With one group
// open, "(12u" closes it and undoes it. With two open, "((12u" is refused: the value stays 2, and
// nothing can be undone because the outer group has not yet become a step.
INSTANTIATE_TEST_SUITE_P(
    Table, UndoManagerSequenceTest,
    ::testing::Values(SequenceCase{"Nothing", "", 0, false, false},
                      SequenceCase{"UndoWithNothingToUndo", "u", 0, false, false},
                      SequenceCase{"RedoWithNothingToRedo", "1r", 1, true, false},
                      SequenceCase{"OneChange", "1", 1, true, false},
                      SequenceCase{"UndoOne", "1u", 0, false, true},
                      SequenceCase{"UndoThenRedo", "1ur", 1, true, false},
                      SequenceCase{"UndoTwoOfThree", "123uu", 1, true, true},
                      SequenceCase{"UndoAllRedoAll", "123uuurrr", 3, true, false},
                      SequenceCase{"ChangeAfterUndoClearsRedo", "12u5", 5, true, false},
                      SequenceCase{"ChangeAfterUndoThenUndoAll", "12u5uu", 0, false, true},
                      SequenceCase{"GroupUndoneAsOne", "(12)u", 0, false, true},
                      SequenceCase{"GroupRedoneAsOne", "(12)ur", 2, true, false},
                      SequenceCase{"GroupAmongSingles", "1(23)4uu", 1, true, true},
                      SequenceCase{"NestedGroupsJoinTheOutermost", "(1(2)3)u", 0, false, true},
                      SequenceCase{"NestedGroupsRedoneAsOne", "(1(2)3)ur", 3, true, false},
                      SequenceCase{"EmptyGroupIsNotAStep", "1()u", 0, false, true},
                      SequenceCase{"EmptyGroupKeepsRedo", "1u()", 0, false, true},
                      SequenceCase{"UndoClosesAnOpenGroup", "(12u", 0, false, true},
                      SequenceCase{"UndoRefusedWithNestedGroupsOpen", "((12u", 2, false, false}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// --- what actions see while they run ---------------------------------------------------------

TEST_F(UndoManagerTest, ActionsRunNewestFirstAndSeeTheirState)
{
    std::string order;
    bool sawUndoing = false;
    bool sawRedoing = false;
    undo.beginUndoGrouping();
    undo.registerUndo([&] {
        order += 'a';
        sawUndoing = undo.isUndoing();
        // Registered while undo is running, so it lands on the redo stack. It is what makes
        // canRedo() true below, and it runs only when redo() is called.
        undo.registerUndo([&] { sawRedoing = undo.isRedoing(); });
    });
    undo.registerUndo([&] { order += 'b'; });
    undo.endUndoGrouping();

    undo.undo();
    EXPECT_EQ(order, "ba");
    EXPECT_TRUE(sawUndoing);
    EXPECT_FALSE(undo.isUndoing());
    ASSERT_TRUE(undo.canRedo());

    undo.redo();
    EXPECT_TRUE(sawRedoing);
    EXPECT_FALSE(undo.isRedoing());
}

TEST_F(UndoManagerTest, UndoAskedForInsideAnActionIsIgnored)
{
    model.set(1);
    model.set(2);
    // If the inner call were obeyed, it would undo the change to 2 and leave 1. The value stays 2,
    // and the two earlier steps are still there to undo.
    undo.registerUndo([&] { undo.undo(); });
    undo.undo();
    EXPECT_EQ(model.value, 2);
    EXPECT_TRUE(undo.canUndo());
}

TEST_F(UndoManagerTest, RemovingAllActionsInsideAnActionLeavesNothing)
{
    model.set(1);
    // Clears the stacks while undo is still working through a step; afterwards both must be empty
    // and the grouping level back at 0.
    undo.registerUndo([&] { undo.removeAllActions(); });
    undo.undo();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.groupingLevel(), 0);
}

// --- action names ---------------------------------------------------------------------------

TEST_F(UndoManagerTest, NamesFollowTheGroupToTheRedoStackAndBack)
{
    model.set(1, "Change Tempo");
    EXPECT_EQ(undo.undoActionName(), "Change Tempo");
    EXPECT_EQ(undo.redoActionName(), "");

    // The action calls set() without a name, so the name seen on the redo side is carried over by
    // the manager, not supplied again by the model.
    undo.undo();
    EXPECT_EQ(undo.undoActionName(), "");
    EXPECT_EQ(undo.redoActionName(), "Change Tempo");

    undo.redo();
    EXPECT_EQ(undo.undoActionName(), "Change Tempo");
}

TEST_F(UndoManagerTest, SetActionNameNamesTheOpenGroupOrTheLastOne)
{
    undo.beginUndoGrouping();
    model.set(1);
    undo.beginUndoGrouping();
    // Called inside the inner group, yet it names the whole step, because nested groups join the
    // outermost one.
    undo.setActionName("Load Track");
    model.set(2);
    undo.endUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), "Load Track");

    model.set(3);
    // No group is open here, so the name goes to the step just registered. The step below it keeps
    // "Load Track", which shows again after one undo.
    undo.setActionName("Jump");
    EXPECT_EQ(undo.undoActionName(), "Jump");
    undo.undo();
    EXPECT_EQ(undo.undoActionName(), "Load Track");
    EXPECT_EQ(undo.redoActionName(), "Jump");
}

// --- limits and housekeeping ----------------------------------------------------------------

TEST_F(UndoManagerTest, KeepsOnlyTheNewestLevels)
{
    // With room for two steps, the third change pushes out the oldest, from 0 to 1. Two undos then
    // go from 3 to 2 to 1 and stop there.
    undo.setLevelsOfUndo(2);
    model.set(1);
    model.set(2);
    model.set(3);
    undo.undo();
    undo.undo();
    EXPECT_EQ(model.value, 1);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(UndoManagerTest, LoweringTheLevelsDropsTheOldestSteps)
{
    model.set(1);
    model.set(2);
    model.set(3);
    // Lowering the limit also trims steps that already exist: only the change from 2 to 3
    // survives, so one undo gives 2 and no more are left.
    undo.setLevelsOfUndo(1);
    undo.undo();
    EXPECT_EQ(model.value, 2);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(UndoManagerTest, RemoveAllActionsForgetsStacksAndOpenGroups)
{
    model.set(1);
    model.set(2);
    undo.undo();
    undo.beginUndoGrouping();
    model.set(7);
    undo.removeAllActions();

    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.groupingLevel(), 0);
    // With the open group forgotten, this change is a step of its own. Undoing it gives 7, the
    // value at the time of the clearing, since removeAllActions() drops history but does not touch
    // the model.
    model.set(8);
    undo.undo();
    EXPECT_EQ(model.value, 7);
}

TEST_F(UndoManagerTest, ClosingAGroupThatIsNotOpenWarnsAndChangesNothing)
{
    model.set(1);
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    // The unmatched call must not take the level below 0 or disturb the step already registered,
    // which the undo below still finds.
    undo.endUndoGrouping();
    EXPECT_EQ(log.count("Warning: "), 1u);
    EXPECT_EQ(undo.groupingLevel(), 0);
    undo.undo();
    EXPECT_EQ(model.value, 0);
}

TEST_F(UndoManagerTest, TracksTheGroupingLevel)
{
    undo.beginUndoGrouping();
    undo.beginUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 2);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 1);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 0);
}
