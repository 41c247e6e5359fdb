/*
 * Turns each kind of feedback request into a record and passes it to `keep`, which drops it unless
 * recording is on.
 */
#include "Platform/UI/HapticSink.h"

namespace platform {

HapticSink& HapticSink::shared()
{
    static HapticSink sink;
    return sink;
}

void HapticSink::impactOccurred(Impact style)
{
    keep({Kind::impact, static_cast<std::int32_t>(style)});
}

void HapticSink::notificationOccurred(std::int32_t type)
{
    keep({Kind::notification, type});
}

void HapticSink::playSystemSound(std::uint32_t sound)
{
    keep({Kind::systemSound, static_cast<std::int32_t>(sound)});
}

void HapticSink::startRecording()
{
    _records.clear();
    _recording = true;
}

void HapticSink::stopRecording()
{
    // The records stay readable until the next `startRecording` clears them.
    _recording = false;
}

void HapticSink::keep(Record record)
{
    if (_recording) _records.push_back(record);
}

}  // namespace platform
