/*
 * Stamps scratch events with a time and formats them as text.
 */
#include "Classes/decks/QBScratchingEvent.h"

#include "Classes/QBFilePlayer/QBRateDelegate.h"

#include <cstdio>

QBScratchingEvent QBScratchingEvent::event() { return initWithTime(QBRateDelegate::monotonicTime()); }

QBScratchingEvent QBScratchingEvent::initWithTime(double time)
{
    QBScratchingEvent made;
    made.timeStamp = time;
    return made;
}

std::string QBScratchingEvent::description() const
{
    char text[160];
    // Very large values don't fit in 160 bytes; the text is then cut but still terminated.
    std::snprintf(text, sizeof text, "QBScratchingEvent(timeStamp=%lf, position=%lf, midiValue=%f)", timeStamp,
                  position, midiValue);
    return text;
}
