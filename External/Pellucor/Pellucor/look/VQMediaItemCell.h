#pragma once
#include "Pellucor/look/VQMediaDataSourceTableViewCell.h"
#include "Pellucor/look/VQMediaObjectCell.h"

#include "Pellucor/look/VQMediaCellArtwork.h"

#include <string>

/// The row of a music-library song: the item's title and artist (read through the property
/// names its screen gives), its duration, tempo ("%@ BPM") and key, the queue and history
/// marks, and its artwork, loaded off the main thread one at a time for all item rows (kept
/// in a small cache, so a row scrolled back shows it at once). A song without a file is shown
/// disabled. Copies keep the configuration and the delegate. Main thread.
class VQMediaItemCell : public VQMediaObjectCell, public VQMediaDataSourceTableViewCell {
    QB_OBJECT(VQMediaItemCell)
public:
    static inline const std::string kReuseIdentifier = "VQMediaEntityCell";

    explicit VQMediaItemCell(std::string reuseIdentifier = kReuseIdentifier);

    const std::string& titlePropertyName() const noexcept { return _titleProperty; }
    void setTitlePropertyName(std::string name) { _titleProperty = std::move(name); }
    const std::string& artistPropertyName() const noexcept { return _artistProperty; }
    void setArtistPropertyName(std::string name) { _artistProperty = std::move(name); }
    /// Naming one shows the artwork square; none hides it.
    const std::string& artworkPropertyName() const noexcept { return _artworkProperty; }
    void setArtworkPropertyName(std::string name);

    /// The song shown (the media object).
    const platform::Ref<platform::Object>& entity() const noexcept { return mediaObject(); }
    void setEntity(platform::Ref<platform::Object> entity) override { setMediaObject(std::move(entity)); }
    void setMediaObject(platform::Ref<platform::Object> object) override;
    void setIndexPath(const platform::IndexPath& indexPath) override { VQMediaObjectCell::setIndexPath(indexPath); }
    platform::Ref<platform::TableViewCell> copyCell() const override;

    /// Reads everything shown from the item anew.
    void updateDetailsView();
    /// Starts loading the artwork at the row's height (a cached one shows at once).
    void loadArtworkImage();
    /// The artwork load in flight, if any.
    const platform::Ref<platform::Operation>& artworkLoadOperation() const noexcept { return _artwork.operation(); }
    /// The queue on which every item row's artwork is read, one at a time.
    static const platform::Ref<platform::OperationQueue>& artworkQueue();

    void prepareForReuse() override;

protected:
    void didUpdateMediaObjectExtendedInfo(const platform::Notification& notification) override;

private:
    std::string _titleProperty;
    std::string _artistProperty;
    std::string _artworkProperty;
    VQMediaCellArtwork _artwork{artworkQueue()};
};
