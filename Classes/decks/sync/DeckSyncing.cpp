/*
 * Keeps the process's single weak slot through which the sync engine is found.
 */
#include "Classes/decks/sync/DeckSyncing.h"

platform::WeakInterface<DeckSyncing>& DeckSyncing::installed()
{
    static platform::WeakInterface<DeckSyncing> engine;
    return engine;
}
