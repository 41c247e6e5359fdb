/*
 * Writes through a borrowed pointer, so the journal must outlive the screen.
 */
#include "Support/AppearanceJournalScreen.h"

namespace qbtest {

void AppearanceJournalScreen::note(const char* what)
{
    _journal->push_back(_name + " " + what);
}

}  // namespace qbtest
