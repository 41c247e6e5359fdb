#pragma once

namespace qbtest {

/// Stops and empties decks 1 and 2 of the shared model and ends their loading states, so a
/// test starts from, and leaves, decks that hold nothing. Main thread.
void emptySharedDecks();

}  // namespace qbtest
