#include "Classes/tracks/QBTrackArchiver.h"

#include "Classes/core/QBTrack.h"
#include "Classes/tracks/QBTrackFactory.h"

platform::WeakInterface<QBTrackArchiver>& QBTrackArchiver::installed()
{
    static platform::WeakInterface<QBTrackArchiver> archiver;
    return archiver;
}

platform::Ref<QBTrack> QBTrackArchiver::track(const platform::Value& mediaObject)
{
    if (const auto standIn = installed().lock()) return standIn->trackForMediaObject(mediaObject);
    return QBTrackFactory::trackForMediaObject(mediaObject);
}

platform::ValueDictionary QBTrackArchiver::archive(const QBTrack& track)
{
    if (const auto standIn = installed().lock()) return standIn->archivedTrack(track);
    return QBTrackFactory::archivedTrack(track);
}
