#pragma once
#include "Pellucor/look/VQMediaDataSourceTableViewCell.h"
#include "Pellucor/look/VQMediaEntityDetailsView.h"
#include "Pellucor/look/VQMediaTableViewCell.h"

#include "Pellucor/look/VQMediaCellArtwork.h"

#include <string>

/// The row of a music-library collection (an artist, an album, a genre, a playlist): its title
/// and artist read through the property names its screen gives, and its artwork (the
/// representative song's), loaded off the main thread one at a time for all entity rows; a
/// failed load shows the placeholder. Copies keep the configuration. Main thread.
class VQMediaEntityCell : public VQMediaTableViewCell, public VQMediaDataSourceTableViewCell {
    QB_OBJECT(VQMediaEntityCell)
public:
    static inline const std::string kReuseIdentifier = "VQMediaEntityCell";

    explicit VQMediaEntityCell(std::string reuseIdentifier = kReuseIdentifier);

    /// The drawn content (hides the base's getter with its own kind).
    platform::Ref<VQMediaEntityDetailsView> detailsView() const;

    const std::string& titlePropertyName() const noexcept { return _titleProperty; }
    void setTitlePropertyName(std::string name) { _titleProperty = std::move(name); }
    const std::string& artistPropertyName() const noexcept { return _artistProperty; }
    void setArtistPropertyName(std::string name) { _artistProperty = std::move(name); }
    /// Naming one shows the artwork square (no name leaves it as it is).
    const std::string& artworkPropertyName() const noexcept { return _artworkProperty; }
    void setArtworkPropertyName(std::string name);

    const platform::Ref<platform::Object>& entity() const noexcept { return _entity; }
    void setEntity(platform::Ref<platform::Object> entity) override;
    void setIndexPath(const platform::IndexPath& indexPath) override { VQMediaTableViewCell::setIndexPath(indexPath); }
    platform::Ref<platform::TableViewCell> copyCell() const override;

    void loadArtworkImage();
    const platform::Ref<platform::Operation>& artworkLoadOperation() const noexcept { return _artwork.operation(); }
    static const platform::Ref<platform::OperationQueue>& artworkQueue();

    void prepareForReuse() override;

protected:
    platform::Ref<VQMediaDetailsView> makeDetailsView() override;

private:
    std::string _titleProperty;
    std::string _artistProperty;
    std::string _artworkProperty;
    platform::Ref<platform::Object> _entity;
    VQMediaCellArtwork _artwork{artworkQueue()};
};
