/*
 * Checks that the shared undo manager is one object for all callers, by registering an action
 * through one reference and undoing it through another.
 */
#include "Classes/core/QBUndoManager.h"

#include "Platform/Foundation/UndoManager.h"

#include <gtest/gtest.h>

namespace {

TEST(QBUndoManagerTest, IsOneManagerForTheWholeProgram)
{
    platform::UndoManager& manager = QBUndoManager::sharedUndoManager();
    EXPECT_EQ(&manager, &QBUndoManager::sharedUndoManager());
    int value = 1;
    manager.registerUndo([&] { value = 0; }, "Change");
    EXPECT_EQ(QBUndoManager::sharedUndoManager().undoActionName(), "Change");
    QBUndoManager::sharedUndoManager().undo();
    EXPECT_EQ(value, 0);
    // The manager outlives this test, and its actions refer to a local variable.
    manager.removeAllActions();
}

}  // namespace
