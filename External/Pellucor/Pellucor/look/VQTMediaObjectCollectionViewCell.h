#pragma once
#include "Pellucor/look/VQTAbstractMediaObjectCollectionViewCell.h"
#include "Pellucor/model/KWCMediaObject.h"
#include "Platform/Foundation/Observation.h"

#include <vector>

/// The tile of one media object of a group (a song of a playlist, a file of a folder): its
/// picture at `imageKeyPath` (the placeholder without one; faded to 0.3 when the object is
/// not available), name, artist, duration, tempo ("0 BPM" too: only a missing tempo is left
/// out), key (lit when the delegate says it matches the playing track's) and explicit mark.
/// Follows the object's picture, attributes, tempo and key while it is set, and the
/// extended-info notice of it. Main thread.
class VQTMediaObjectCollectionViewCell : public VQTAbstractMediaObjectCollectionViewCell {
    QB_OBJECT(VQTMediaObjectCollectionViewCell)
public:
    /// How the picture of an object that is not available shows.
    static constexpr double kUnavailableImageAlpha = 0.3;

    explicit VQTMediaObjectCollectionViewCell(platform::Rect frame = {});
    ~VQTMediaObjectCollectionViewCell() override;

    /// Shows `object` (a `KWCMediaObject`, or none) and follows its changes.
    void setMediaObject(platform::Ref<platform::Object> object) override;
    /// Fills the details view, the picture and the enabled state from the object.
    virtual void updateDetailsView();

protected:
    /// For a variant that places the subviews itself.
    VQTMediaObjectCollectionViewCell(platform::Rect frame, Layout layout);
    void didUpdateMediaObjectExtendedInfo(const platform::Notification& notification) override;

private:
    KWCMediaObject* shownObject() const;

    std::vector<platform::Observation> _observations;
};
