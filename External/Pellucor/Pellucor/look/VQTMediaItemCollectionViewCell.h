#pragma once
#include "Pellucor/look/VQMediaCellArtwork.h"
#include "Pellucor/look/VQTAbstractMediaObjectCollectionViewCell.h"

#include <string>

/// The tile of a music-library song: its title and artist (read through the property names
/// its screen gives), duration, tempo (above 0 only), key (lit when the delegate says it
/// matches the playing track's), explicit mark and the queue and history marks; its artwork,
/// 215 points square, is read off the main thread one at a time for all item tiles, the
/// placeholder showing until it comes. A song without a file of its own is shown disabled.
/// Main thread.
class VQTMediaItemCollectionViewCell : public VQTAbstractMediaObjectCollectionViewCell {
    QB_OBJECT(VQTMediaItemCollectionViewCell)
public:
    /// The side of the artwork read, in points.
    static constexpr double kArtworkSide = 215.0;

    explicit VQTMediaItemCollectionViewCell(platform::Rect frame = {});

    const std::string& titlePropertyName() const noexcept { return _titleProperty; }
    void setTitlePropertyName(std::string name) { _titleProperty = std::move(name); }
    /// None leaves the artist empty.
    const std::string& artistPropertyName() const noexcept { return _artistProperty; }
    void setArtistPropertyName(std::string name) { _artistProperty = std::move(name); }
    /// None loads no artwork and leaves the picture as it is.
    const std::string& artworkPropertyName() const noexcept { return _artworkProperty; }
    void setArtworkPropertyName(std::string name) { _artworkProperty = std::move(name); }

    /// Shows `item` (a music-library song, or none).
    void setMediaObject(platform::Ref<platform::Object> item) override;
    /// Reads everything shown from the item anew, and starts its artwork's load.
    void updateDetailsView();
    /// Cancels the tile's artwork load in flight and starts one for its item.
    void loadArtworkImage();
    /// The artwork load in flight, if any.
    const platform::Ref<platform::Operation>& artworkLoadOperation() const noexcept { return _artwork.operation(); }
    /// The queue on which every item tile's artwork is read, one at a time.
    static const platform::Ref<platform::OperationQueue>& queue();

    /// Cancels the artwork load and clears the picture.
    void prepareForReuse() override;

protected:
    void didUpdateMediaObjectExtendedInfo(const platform::Notification& notification) override;

private:
    std::string _titleProperty;
    std::string _artistProperty;
    std::string _artworkProperty;
    VQMediaCellArtwork _artwork{queue()};
};
