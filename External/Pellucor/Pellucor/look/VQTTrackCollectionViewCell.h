#pragma once
#include "Pellucor/look/VQTAbstractMediaObjectCollectionViewCell.h"

#include "Platform/Foundation/Observation.h"

#include <vector>

class KWTrack;

/// The tile of a host track (an entry of a history session): the track's name, artist,
/// duration and artwork (the placeholder without one), its library object's tempo (above 0
/// only), key and explicit mark, disabled while the track's audio is not there (the picture
/// keeps full strength). Follows the track's availability, artwork, name and library object
/// while it is set, and the library object's tempo and key where that object has them. The
/// queue and history marks follow the track's library object, so another track of the same
/// song marks this tile too. Main thread.
class VQTTrackCollectionViewCell : public VQTAbstractMediaObjectCollectionViewCell {
    QB_OBJECT(VQTTrackCollectionViewCell)
public:
    explicit VQTTrackCollectionViewCell(platform::Rect frame = {});
    ~VQTTrackCollectionViewCell() override;

    /// Shows `track` (a KWTrack, or none) and follows its changes.
    void setMediaObject(platform::Ref<platform::Object> track) override;
    /// Fills the details view, the picture and the enabled state from the track.
    void updateDetailsView();

    /// Whether the tile follows the tempo and the key of the track's library object.
    bool didRegisterBpmObserver() const noexcept { return _didRegisterBpmObserver; }
    bool didRegisterKeyObserver() const noexcept { return _didRegisterKeyObserver; }

protected:
    bool holdsTrack(const KWTrack& track) const override;
    void didUpdateMediaObjectExtendedInfo(const platform::Notification& notification) override;

private:
    const KWTrack* track() const;
    /// The track's library object, or none.
    platform::Ref<platform::Object> innerObject() const;
    void stopObserving();

    std::vector<platform::Observation> _observations;
    bool _didRegisterKeyObserver = false;
    bool _didRegisterBpmObserver = false;
};
