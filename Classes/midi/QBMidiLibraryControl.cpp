/*
 * Keeps the program's one weak library slot, made at the first `shared` call.
 */
#include "Classes/midi/QBMidiLibraryControl.h"

#include "Platform/Foundation/Assert.h"

platform::WeakInterface<QBMidiLibraryControl>& QBMidiLibraryControl::shared()
{
    QB_ASSERT_MAIN_THREAD();
    static platform::WeakInterface<QBMidiLibraryControl> library;
    return library;
}
