/*
 * Registers the source class, gives each instance the music library's identifier, and makes on
 * first request the one queue, one operation wide, that all callers share under that same name.
 */
#include "Pellucor/sources/KWCiTunesSource.h"

const platform::ClassInfo& KWCiTunesSource::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWCiTunesSource>("KWCiTunesSource", KWCMediaSource::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWCiTunesSource);

KWCiTunesSource::KWCiTunesSource() { setIdentifier(std::string(KWCMediaSourceiTunesIdentifier)); }

platform::Ref<platform::OperationQueue> KWCiTunesSource::queue()
{
    static const platform::Ref<platform::OperationQueue> queue = platform::OperationQueue::named(std::string(KWCMediaSourceiTunesIdentifier), 1);
    return queue;
}
