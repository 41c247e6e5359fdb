#pragma once
#include "Pellucor/screens/VQMediaObjectAudioPlayerItem.h"

/// A preview of a host track (queue, history): plays the track's URL; its media object is
/// the one the track gave when the item was made.
class VQCTrackAudioPlayerItem : public VQMediaObjectAudioPlayerItem {
    QB_OBJECT(VQCTrackAudioPlayerItem)
public:
    VQCTrackAudioPlayerItem() = default;
    /// `track` answers KWTrack.
    explicit VQCTrackAudioPlayerItem(platform::Ref<platform::Object> track);

    const platform::Ref<platform::Object>& track() const noexcept { return _track; }
    void setTrack(platform::Ref<platform::Object> track) { _track = std::move(track); }
    platform::URL audioFileURL() const override;
    double duration() const override;
    /// `object` is a track made from the same media object as this one.
    bool isMediaObjectEqualTo(const platform::Object* object) const override;

private:
    platform::Ref<platform::Object> _track;
};
