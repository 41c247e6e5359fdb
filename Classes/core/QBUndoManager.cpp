#include "Classes/core/QBUndoManager.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/UndoManager.h"

platform::UndoManager& QBUndoManager::sharedUndoManager()
{
    QB_ASSERT_MAIN_THREAD();
    // The desktop program has one main window; its undo manager is this one.
    static auto* manager = new platform::UndoManager();
    return *manager;
}
