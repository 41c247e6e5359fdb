/*
 * Keeps the process-wide weak slot through which the track factory is reached.
 */
#include "Classes/core/QBTrackArchiver.h"

platform::WeakInterface<QBTrackArchiver>& QBTrackArchiver::installed()
{
    static platform::WeakInterface<QBTrackArchiver> archiver;
    return archiver;
}
