#pragma once
#include "Pellucor/look/VQMediaObjectCell.h"

#include <functional>

class KWTrack;

/// A row of a host track (queue, history session): the track's name, artist, artwork and
/// duration, its song's tempo and key, disabled while the track's file is not there; in edit
/// mode a Delete button over its right end (and no queue swipes). The queue and history marks follow the track's
/// song, so another track of the same song marks this row too. Main thread.
class VQMediaTrackCell : public VQMediaObjectCell {
    QB_OBJECT(VQMediaTrackCell)
public:
    static constexpr double kDeleteButtonWidth = 72.0;

    explicit VQMediaTrackCell(std::string reuseIdentifier);

    /// The track shown (a KWTrack), as the lists hand it over.
    void setEntity(platform::Ref<platform::Object> track) { setMediaObject(std::move(track)); }
    void setMediaObject(platform::Ref<platform::Object> track) override;
    /// Reads everything shown from the track and its song anew.
    void updateDetailsView();

    const platform::Ref<platform::Button>& deleteButton() const noexcept { return _delete; }
    bool showsDeleteButton() const noexcept { return !_delete->isHidden(); }
    void setShowsDeleteButton(bool shows);
    /// What the Delete button does.
    void setDeleteAction(std::function<void(VQMediaTrackCell&)> action) { _deleteAction = std::move(action); }

    void layoutSubviews() override;

protected:
    bool holdsTrack(const KWTrack& track) const override;
    /// Not while the row offers its Delete button.
    bool maySwipe() const override { return VQMediaObjectCell::maySwipe() && !showsDeleteButton(); }
    void didUpdateMediaObjectExtendedInfo(const platform::Notification& notification) override;

private:
    const KWTrack* track() const;

    platform::Ref<platform::Button> _delete;
    std::function<void(VQMediaTrackCell&)> _deleteAction;
};
