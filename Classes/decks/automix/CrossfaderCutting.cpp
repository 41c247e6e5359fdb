/*
 * Holds the application-wide weak slot for whoever answers about cuts, and reads an empty slot as
 * no cut.
 */
#include "Classes/decks/automix/CrossfaderCutting.h"

#include "Platform/Foundation/Assert.h"

platform::WeakInterface<CrossfaderCutting>& CrossfaderCutting::application()
{
    QB_ASSERT_MAIN_THREAD();
    static platform::WeakInterface<CrossfaderCutting> cutting;
    return cutting;
}

bool CrossfaderCutting::applicationIsCutting()
{
    const auto cutting = application().lock();
    return cutting && cutting->isCutting();
}
