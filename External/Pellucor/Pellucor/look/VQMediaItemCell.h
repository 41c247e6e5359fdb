#pragma once
#include "Pellucor/look/VQMediaEntityCell.h"
#include "Pellucor/look/VQMediaObjectCellDelegate.h"
#include "Pellucor/look/VQMediaThemeableTableViewCell.h"

#include "Platform/Foundation/WeakInterface.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"

#include <string>

/// The table row of a music-library song: its title over its artist at the left, its tempo
/// and its key in two columns at the right (the key set off in the tint colour when the cell's
/// delegate says it matches the playing track's), a dot at the left edge for a song in the
/// queue, a dimmed title for one in the history, and the context-menu button that previews it.
/// What is shown is read through the three property names. Copies keep the configuration and
/// the delegate. Main thread.
class VQMediaItemCell : public VQMediaThemeableTableViewCell, public VQMediaEntityCell {
    QB_OBJECT(VQMediaItemCell)
public:
    static inline const std::string kReuseIdentifier = "VQMediaEntityCell";
    /// The row height of song lists, in points.
    static constexpr double kRowHeight = 58.0;
    /// The widths of the tempo and key columns, in points.
    static constexpr double kBPMWidth = 44.0;
    static constexpr double kKeyWidth = 40.0;

    explicit VQMediaItemCell(std::string reuseIdentifier = kReuseIdentifier);

    const std::string& titlePropertyName() const noexcept { return _titleProperty; }
    void setTitlePropertyName(std::string name) { _titleProperty = std::move(name); }
    const std::string& artistPropertyName() const noexcept { return _artistProperty; }
    void setArtistPropertyName(std::string name) { _artistProperty = std::move(name); }
    const std::string& artworkPropertyName() const noexcept { return _artworkProperty; }
    void setArtworkPropertyName(std::string name) { _artworkProperty = std::move(name); }
    void setDelegate(platform::WeakInterface<VQMediaObjectCellDelegate> delegate) { _delegate = std::move(delegate); }
    const platform::WeakInterface<VQMediaObjectCellDelegate>& delegate() const noexcept { return _delegate; }
    /// Whether the tempo and key columns show (a song's row); a collection's row has none.
    bool showsExtendedInfo() const noexcept { return _showsExtendedInfo; }
    void setShowsExtendedInfo(bool shows) { _showsExtendedInfo = shows; }
    bool showInQueueImage() const noexcept { return _showInQueue; }
    void setShowInQueueImage(bool show) { _showInQueue = show; }
    bool showInHistoryImage() const noexcept { return _showInHistory; }
    void setShowInHistoryImage(bool show) { _showInHistory = show; }

    /// The song shown; setting it, also again, reads everything anew.
    const platform::Ref<platform::Object>& entity() const noexcept { return _entity; }
    void setEntity(platform::Ref<platform::Object> entity) override;
    /// The entity as a media object (the same song).
    const platform::Ref<platform::Object>& mediaObject() const noexcept { return _entity; }
    const platform::IndexPath& indexPath() const noexcept { return _indexPath; }
    void setIndexPath(const platform::IndexPath& indexPath) override { _indexPath = indexPath; }
    platform::Ref<platform::TableViewCell> copyCell() const override;

    const platform::Ref<platform::Label>& titleLabel() const noexcept { return _title; }
    const platform::Ref<platform::Label>& artistLabel() const noexcept { return _artist; }
    const platform::Ref<platform::Label>& bpmLabel() const noexcept { return _bpm; }
    const platform::Ref<platform::Label>& keyLabel() const noexcept { return _key; }
    const platform::Ref<platform::Button>& contextMenuButton() const noexcept { return _contextMenu; }
    /// Whether the queue dot shows now.
    bool isShowingInQueueMark() const;
    /// Asks the delegate to preview the song.
    void preview();

    void layoutSubviews() override;

private:
    void refresh();

    std::string _titleProperty = "title";
    std::string _artistProperty = "artist";
    std::string _artworkProperty = "artwork";
    platform::WeakInterface<VQMediaObjectCellDelegate> _delegate;
    bool _showsExtendedInfo = true;
    bool _showInQueue = false;
    bool _showInHistory = false;
    platform::Ref<platform::Object> _entity;
    platform::IndexPath _indexPath;
    platform::Ref<platform::Label> _title;
    platform::Ref<platform::Label> _artist;
    platform::Ref<platform::Label> _bpm;
    platform::Ref<platform::Label> _key;
    platform::Ref<platform::View> _queueMark;
    platform::Ref<platform::Button> _contextMenu;
};
