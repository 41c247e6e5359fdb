/*
 * Checks that a model value set through DJModelUndoableUtils can be undone and redone, and that
 * undo groups open and close in balance. The first test hands in an undo manager of its own. The
 * second works on the shared one, so it compares with the level found at the start instead of
 * assuming zero.
 */
#include "Classes/core/DJModelUndoableUtils.h"

#include "Classes/core/DJModel.h"
#include "Classes/core/QBUndoManager.h"
#include "Platform/Foundation/UndoManager.h"

#include <gtest/gtest.h>

namespace {

TEST(DJModelUndoableUtilsTest, UndoAndRedoAModelChange)
{
    auto model = platform::make<DJModel>();
    model->init();
    platform::UndoManager manager;
    // Set directly on the mixer beforehand, so that 0.8 is the old value which undo has to bring
    // back.
    model->mixer()->setMasterVolume(0.8f);
    DJModelUndoableUtils::setUndoableValue(platform::Value(0.3f), *model, "mixer.masterVolume", std::string("Volume"),
                                           manager);
    EXPECT_FLOAT_EQ(model->mixer()->masterVolume(), 0.3f);
    EXPECT_EQ(manager.undoActionName(), "Volume");
    manager.undo();
    EXPECT_FLOAT_EQ(model->mixer()->masterVolume(), 0.8f);
    manager.redo();
    EXPECT_FLOAT_EQ(model->mixer()->masterVolume(), 0.3f);
}

TEST(DJModelUndoableUtilsTest, EndingWithoutAnOpenGroupDoesNothing)
{
    auto& manager = QBUndoManager::sharedUndoManager();
    const int level = manager.groupingLevel();
    DJModelUndoableUtils::endUndoGrouping();
    EXPECT_EQ(manager.groupingLevel(), level);
    DJModelUndoableUtils::beginUndoGrouping();
    EXPECT_EQ(manager.groupingLevel(), level + 1);
    DJModelUndoableUtils::endUndoGrouping();
    EXPECT_EQ(manager.groupingLevel(), level);
    EXPECT_FALSE(DJModelUndoableUtils::isUndoingOrRedoing());
}

}  // namespace
