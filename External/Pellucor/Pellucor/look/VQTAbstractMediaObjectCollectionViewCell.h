#pragma once
#include "Pellucor/look/VQMediaObjectDetailsView.h"
#include "Pellucor/look/VQMediaObjectTexts.h"
#include "Pellucor/look/VQMediaQueueMarkFade.h"
#include "Pellucor/look/VQMediaQueueSwipes.h"
#include "Pellucor/look/VQMediaThemeableButton.h"
#include "Pellucor/look/VQMediaThemeableCollectionViewCell.h"
#include "Pellucor/look/VQTAbstractMediaObjectCollectionViewCellDelegate.h"

#include "Platform/Foundation/Notification.h"
#include "Platform/Foundation/WeakInterface.h"
#include "Platform/UI/ImageView.h"

#include <cstdint>
#include <string>

class KWTrack;

/// The tile of one media object in the library's grids: the artwork on top, a drawn details
/// view 57 points high below it (title, artist, tempo, key, duration, queue and history
/// marks), 6-point margins all round, and a 40-point context-menu button in the artwork's top
/// right corner, which the screen connects to its preview. A swipe to the right puts the
/// object into the play queue, one to the left takes it out, with a short cross-fade that
/// slides the old picture of the tile the swipe's way; the marks follow the host's queue and
/// history notices. A 2-point border in the tint colour shows the selection. Filling the
/// details view from the object is the variants' work. Main thread.
class VQTAbstractMediaObjectCollectionViewCell : public VQMediaThemeableCollectionViewCell {
    QB_OBJECT(VQTAbstractMediaObjectCollectionViewCell)
public:
    static constexpr double kMargin = 6.0;
    static constexpr double kDetailsHeight = 57.0;
    static constexpr double kContextMenuButtonSize = 40.0;
    static constexpr double kSelectionBorderWidth = 2.0;
    /// How long the queue mark's cross-fade takes, in seconds, and how far a swipe slides.
    static constexpr double kQueueFadeDuration = VQMediaQueueMarkFade::kDuration;
    static constexpr double kQueueSlide = VQMediaQueueMarkFade::kSlide;

    /// How a tile's subviews are put together: the artwork over the details view, or by a
    /// variant of its own (which then places every subview itself).
    enum class Layout : std::uint8_t { standard, variant };

    explicit VQTAbstractMediaObjectCollectionViewCell(platform::Rect frame = {}, Layout layout = Layout::standard);
    ~VQTAbstractMediaObjectCollectionViewCell() override;

    const platform::Ref<platform::Object>& mediaObject() const noexcept { return _mediaObject; }
    /// Stores the object and asks the delegate for both marks anew (off when not shown).
    virtual void setMediaObject(platform::Ref<platform::Object> object);
    const platform::WeakInterface<VQTAbstractMediaObjectCollectionViewCellDelegate>& delegate() const noexcept { return _delegate; }
    void setDelegate(platform::WeakInterface<VQTAbstractMediaObjectCollectionViewCellDelegate> delegate) { _delegate = std::move(delegate); }
    /// The marks follow the queue and the history; off at first, and a mark not followed stays off.
    bool showInQueueImage() const noexcept { return _showInQueueImage; }
    void setShowInQueueImage(bool show) { _showInQueueImage = show; }
    bool showInHistoryImage() const noexcept { return _showInHistoryImage; }
    void setShowInHistoryImage(bool show) { _showInHistoryImage = show; }
    /// The object can be used; the variants set it; swipes do nothing while it is off.
    bool isEnabled() const noexcept { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    /// The object's key path of the tile's picture: "largeImage" at first.
    const std::string& imageKeyPath() const noexcept { return _imageKeyPath; }
    void setImageKeyPath(std::string path) { _imageKeyPath = std::move(path); }
    /// Shown for an object without a picture; a new one replaces the old where it shows.
    platform::Ref<platform::Image> placeholderImage() const { return _placeholderImage; }
    void setPlaceholderImage(platform::Ref<platform::Image> image);
    /// The colour of the selection's border.
    platform::Ref<platform::Color> tintColor() const { return _tintColor; }
    void setTintColor(platform::Ref<platform::Color> color);

    const platform::Ref<platform::ImageView>& imageView() const noexcept { return _imageView; }
    const platform::Ref<VQMediaObjectDetailsView>& detailsView() const noexcept { return _detailsView; }
    const platform::Ref<VQMediaThemeableButton>& contextMenuButton() const noexcept { return _contextMenuButton; }
    /// The snapshots laid over the tile while the queue mark's fade runs; none otherwise.
    const platform::Ref<platform::ImageView>& animationView1() const noexcept { return _animationView1; }
    const platform::Ref<platform::ImageView>& animationView2() const noexcept { return _animationView2; }

    const platform::Ref<platform::ValueTransformer>& keyTransformer() const noexcept { return _texts.keyTransformer(); }
    const platform::Ref<platform::ValueTransformer>& accessibleKeyTransformer() const noexcept { return _texts.accessibleKeyTransformer(); }
    const platform::Ref<platform::ValueTransformer>& bpmTransformer() const noexcept { return _texts.bpmTransformer(); }
    const platform::Ref<platform::ValueTransformer>& durationTransformer() const noexcept { return _texts.durationTransformer(); }

    /// The swipes' actions (`swiped`: the mark cross-fades and slides); nothing while not enabled.
    void addMediaObjectToQueue(bool swiped);
    void removeMediaObjectFromQueue(bool swiped);
    /// Sets the queue mark; `animate` cross-fades the tile, `userTouched` slides the old look
    /// 25 points: right into the queue, left out of it.
    void setMediaObjectIsInQueue(bool inQueue, bool animate, bool userTouched);
    void preview();
    void loadMediaObject();

    /// Clears the picture.
    void prepareForReuse() override;
    /// The details view's summary ("Not available", title, artist, duration, tempo, key,
    /// "Explicit", "Has been played").
    std::string accessibilityLabel() const override;

protected:
    /// The tempo, key and the like of an object changed (none: of every object); the
    /// variants refresh.
    virtual void didUpdateMediaObjectExtendedInfo(const platform::Notification& notification) {}
    /// Whether the notified track stands for this tile's object.
    virtual bool holdsTrack(const KWTrack& track) const;
    /// The selection's border took a new colour.
    virtual void tintColorDidChange();
    /// A delegate's answer about this tile's object; no without a delegate or object.
    bool askDelegate(bool (VQTAbstractMediaObjectCollectionViewCellDelegate::*question)(VQTAbstractMediaObjectCollectionViewCell&,
                                                                                        const platform::Ref<platform::Object>&));
    const VQMediaObjectTexts& texts() const noexcept { return _texts; }
    /// Shows `image`, or the placeholder without one.
    void showImage(platform::Ref<platform::Image> image);
    /// The selection's border, in the tint colour.
    const platform::Ref<platform::View>& selectionBorder() const noexcept { return _selectionBorder; }

private:
    void createSubviews();
    void setupSubviews();
    void observeLists();
    void queueChanged(const KWTrack* track, bool added);
    void historyChanged(const KWTrack* track, bool added);
    void queueUpdated();
    void historyUpdated();
    void dropAnimation();

    platform::Ref<platform::Object> _mediaObject;
    platform::WeakInterface<VQTAbstractMediaObjectCollectionViewCellDelegate> _delegate;
    platform::Ref<platform::ImageView> _imageView;
    platform::Ref<VQMediaObjectDetailsView> _detailsView;
    platform::Ref<VQMediaThemeableButton> _contextMenuButton;
    platform::Ref<platform::View> _selectionBorder;
    platform::Ref<platform::ImageView> _animationView1;
    platform::Ref<platform::ImageView> _animationView2;
    platform::Ref<platform::Image> _placeholderImage;
    platform::Ref<platform::Color> _tintColor;
    platform::Ref<VQMediaQueueSwipes> _swipes;
    VQMediaObjectTexts _texts;
    std::string _imageKeyPath = "largeImage";
    bool _showInQueueImage = false;
    bool _showInHistoryImage = false;
    bool _enabled = false;
};
