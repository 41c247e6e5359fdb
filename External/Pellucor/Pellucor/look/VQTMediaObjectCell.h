#pragma once
#include "Pellucor/look/VQMediaObjectCell.h"
#include "Pellucor/model/KWCMediaObject.h"

#include "Platform/Foundation/Observation.h"

#include <vector>

/// The row of one media object of a group (a song of a playlist, a file of a folder): its
/// name (after its track number when asked), artist, duration, tempo ("0 BPM" too: only a
/// missing tempo is left out), key, explicit mark and, when asked, its small picture; marked
/// played when the program knows a tempo for it. Follows the object's name, attributes, tempo,
/// key and picture while it is set. Main thread.
class VQTMediaObjectCell : public VQMediaObjectCell {
    QB_OBJECT(VQTMediaObjectCell)
public:
    explicit VQTMediaObjectCell(std::string reuseIdentifier = {});

    /// "3. Name" for an object with a track number; NO at first.
    bool displayTrackNumber() const noexcept { return _displayTrackNumber; }
    void setDisplayTrackNumber(bool display) { _displayTrackNumber = display; }
    /// Shows the object's small picture; NO at first.
    bool displayArtworkImage() const noexcept { return _displayArtworkImage; }
    void setDisplayArtworkImage(bool display);

    /// Shows `object` (a `KWCMediaObject`, or none) and follows its changes.
    void setMediaObject(platform::Ref<platform::Object> object) override;
    void updateDetailsView();

protected:
    void didUpdateMediaObjectExtendedInfo(const platform::Notification& notification) override;

private:
    KWCMediaObject* shownObject() const;

    bool _displayTrackNumber = false;
    bool _displayArtworkImage = false;
    std::vector<platform::Observation> _observations;
};
