/*
 * Answers for a preview from a host track, which is held as a plain object and cast to KWTrack at
 * each call. An object of another type gives an empty URL and a duration of 0, and matches
 * nothing.
 */
#include "Pellucor/screens/VQCTrackAudioPlayerItem.h"

#include "Pellucor/model/KWTrack.h"

const platform::ClassInfo& VQCTrackAudioPlayerItem::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQCTrackAudioPlayerItem>("VQCTrackAudioPlayerItem", VQMediaObjectAudioPlayerItem::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQCTrackAudioPlayerItem);

namespace {
// A null object gives null, so callers may pass an empty reference and check only the result.
const KWTrack* kwTrackOf(const platform::Object* object) { return dynamic_cast<const KWTrack*>(object); }
}  // namespace

VQCTrackAudioPlayerItem::VQCTrackAudioPlayerItem(platform::Ref<platform::Object> track) : _track(std::move(track))
{
    if (const KWTrack* kwTrack = kwTrackOf(_track.get())) setMediaObject(platform::Value(kwTrack->mediaObject()));
}

platform::URL VQCTrackAudioPlayerItem::audioFileURL() const
{
    const KWTrack* track = kwTrackOf(_track.get());
    return track ? track->URL() : platform::URL();
}

double VQCTrackAudioPlayerItem::duration() const
{
    const KWTrack* track = kwTrackOf(_track.get());
    return track ? static_cast<double>(track->duration()) : 0.0;
}

bool VQCTrackAudioPlayerItem::isMediaObjectEqualTo(const platform::Object* object) const
{
    const KWTrack* mine = kwTrackOf(_track.get());
    const KWTrack* theirs = kwTrackOf(object);
    // Both tracks are asked for their media object now; the one handed to the base in the
    // constructor plays no part.
    return mine && theirs && mine->isMediaObjectEqualTo(theirs->mediaObject().get());
}
