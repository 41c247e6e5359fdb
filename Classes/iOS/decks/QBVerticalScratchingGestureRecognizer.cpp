#include "Classes/iOS/decks/QBVerticalScratchingGestureRecognizer.h"

const platform::ClassInfo& QBVerticalScratchingGestureRecognizer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBVerticalScratchingGestureRecognizer>("QBVerticalScratchingGestureRecognizer", QBScratchingGestureRecognizer::staticClassInfo());
    return info;
}
