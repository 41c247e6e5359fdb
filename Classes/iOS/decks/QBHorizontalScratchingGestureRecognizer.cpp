/*
 * Supplies the class description, with QBScratchingGestureRecognizer's as its parent; it is built
 * once, on the first call.
 */
#include "Classes/iOS/decks/QBHorizontalScratchingGestureRecognizer.h"

const platform::ClassInfo& QBHorizontalScratchingGestureRecognizer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBHorizontalScratchingGestureRecognizer>("QBHorizontalScratchingGestureRecognizer", QBScratchingGestureRecognizer::staticClassInfo());
    return info;
}
