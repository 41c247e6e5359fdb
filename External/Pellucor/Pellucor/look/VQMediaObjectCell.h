#pragma once
#include "Pellucor/look/VQMediaObjectCellDelegate.h"
#include "Pellucor/look/VQMediaObjectDetailsView.h"
#include "Pellucor/look/VQMediaObjectTexts.h"
#include "Pellucor/look/VQMediaQueueMarkFade.h"
#include "Pellucor/look/VQMediaQueueSwipes.h"
#include "Pellucor/look/VQMediaTableViewCell.h"
#include "Pellucor/look/VQMediaThemeableButton.h"

#include "Platform/Foundation/Notification.h"
#include "Platform/Foundation/ValueTransformer.h"
#include "Platform/Foundation/WeakInterface.h"
#include "Platform/UI/GestureRecognizer.h"

#include <string_view>

class KWTrack;

/// The row of one playable thing (a source's media object, a music-library song, a track of
/// the queue or the history): a media-object details view, a played bar at the left edge, a
/// context-menu button at the right (of rows wider than 320 points where a long-press menu
/// stands in for it on narrower ones), and the in-queue and
/// in-history marks kept in step with the host's queue and history notifications (the queue
/// mark changes with a cross-fade). A swipe to the right over the row puts its object into the
/// queue, one to the left takes it out. Asks and tells its screen through the delegate;
/// filling the details view is the subclasses' work. Main thread.
class VQMediaObjectCell : public VQMediaTableViewCell {
    QB_OBJECT(VQMediaObjectCell)
public:
    /// How long the queue mark's cross-fade takes, in seconds, and how far a swiped row slides.
    static constexpr double kQueueFadeDuration = VQMediaQueueMarkFade::kDuration;
    static constexpr double kQueueSlide = VQMediaQueueMarkFade::kSlide;
    /// Rows wider than this show the context-menu button, 60 points wide at the right edge;
    /// narrower rows offer its preview through the long-press menu where there is one.
    static constexpr double kContextMenuMinimumRowWidth = 320.0;
    /// Whether narrow rows leave their preview to the long-press action menu. On the desktop
    /// every row keeps its context-menu button as well: a held mouse button is hard to find,
    /// and the preview must stay in reach in the 320-point library panel.
    static constexpr bool kHasActionMenu = false;
    /// The actions the long-press menu sends to the row.
    static constexpr std::string_view kPreviewAction = "preview:";
    static constexpr std::string_view kAddToQueueAction = "addMediaObjectToQueue:";
    static constexpr std::string_view kRemoveFromQueueAction = "removeMediaObjectFromQueue:";
    static constexpr std::string_view kLoadAction = "loadMediaObject:";
    static constexpr double kContextMenuButtonWidth = 60.0;

    explicit VQMediaObjectCell(std::string reuseIdentifier = {});
    ~VQMediaObjectCell() override;

    /// The drawn content (hides the base's getter with its own kind).
    platform::Ref<VQMediaObjectDetailsView> detailsView() const;

    platform::Ref<platform::Color> playedIndicatorColor() const { return _playedIndicatorColor; }
    void setPlayedIndicatorColor(platform::Ref<platform::Color> color) { _playedIndicatorColor = std::move(color); }
    const platform::WeakInterface<VQMediaObjectCellDelegate>& delegate() const noexcept { return _delegate; }
    void setDelegate(platform::WeakInterface<VQMediaObjectCellDelegate> delegate) { _delegate = std::move(delegate); }
    bool showInQueueImage() const noexcept { return _showInQueueImage; }
    void setShowInQueueImage(bool show) { _showInQueueImage = show; }
    bool showInHistoryImage() const noexcept { return _showInHistoryImage; }
    void setShowInHistoryImage(bool show) { _showInHistoryImage = show; }
    /// Whether the two queue swipes are on the details view (on by default). The rows make
    /// their details view as they are made, so turning this off takes the swipes away again.
    bool enabledSwipeGestures() const noexcept { return _enabledSwipeGestures; }
    void setEnabledSwipeGestures(bool enabled);
    /// The swipes to the right (into the queue) and to the left (out of it), while on.
    platform::Ref<platform::SwipeGestureRecognizer> rightSwipeGestureRecognizer() const;
    platform::Ref<platform::SwipeGestureRecognizer> leftSwipeGestureRecognizer() const;
    bool showQueueActions() const noexcept { return _showQueueActions; }
    void setShowQueueActions(bool show) { _showQueueActions = show; }
    /// The object can be used; a row that cannot ignores queue actions.
    bool isEnabled() const noexcept { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool played() const noexcept { return _played; }
    void setPlayed(bool played);
    bool showContextMenuButton() const noexcept { return _showContextMenuButton; }
    void setShowContextMenuButton(bool show);
    /// The button at the right edge; it previews the row's object.
    const platform::Ref<VQMediaThemeableButton>& contextMenuButton() const noexcept { return _contextMenuButton; }

    const platform::Ref<platform::Object>& mediaObject() const noexcept { return _mediaObject; }
    /// Shows `object`: the marks are asked of the delegate anew and a running queue animation
    /// is dropped; the subclasses then fill the details view.
    virtual void setMediaObject(platform::Ref<platform::Object> object);

    const platform::Ref<platform::ValueTransformer>& keyTransformer() const noexcept { return _texts.keyTransformer(); }
    const platform::Ref<platform::ValueTransformer>& accessibleKeyTransformer() const noexcept { return _texts.accessibleKeyTransformer(); }
    const platform::Ref<platform::ValueTransformer>& bpmTransformer() const noexcept { return _texts.bpmTransformer(); }
    const platform::Ref<platform::ValueTransformer>& durationTransformer() const noexcept { return _texts.durationTransformer(); }

    /// Sets the queue mark; `animate` cross-fades the row, `userTouched` slides the old look
    /// 25 points the swipe's way.
    void setMediaObjectIsInQueue(bool inQueue, bool animate, bool userTouched);

    void preview();
    void loadMediaObject();
    /// `swiped`: the row was swiped (the mark animates), not chosen from a menu.
    void addMediaObjectToQueue(bool swiped);
    void removeMediaObjectFromQueue(bool swiped);
    void toggleMediaObjectQueueState(bool swiped);

    /// Opens the action menu ("Preview", "Add to Queue" or "Remove from Queue", "Load") where
    /// `press` holds the row: only for an enabled row that is not being edited, and only while
    /// no menu shows already.
    void showActionMenu(platform::GestureRecognizer& press);
    /// Whether a view the row sits in takes held presses itself (a list's peek).
    bool listHoldsItsRows() const;
    bool isPopupActionMenuShowing() const noexcept { return _popupActionMenuShowing; }
    /// The recogniser of the held press on the details view.
    const platform::Ref<platform::GestureRecognizer>& longPressGestureRecognizer() const noexcept { return _longPress; }

    bool canBecomeFirstResponder() const override { return true; }
    /// Exactly the menu's four actions.
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;
    /// The highlight stays as it is while the action menu shows.
    void setHighlighted(bool highlighted) override;
    /// Selecting the row whose object the preview player holds unloads the preview first;
    /// that row's selection changes without animation.
    void setSelected(bool selected, bool animated = false) override;

    /// The spoken row: "Not available", title, artist, duration, tempo, key, "Explicit",
    /// "Has been played", those that apply, joined by ", ".
    std::string accessibilityLabel() const override;

    void layoutSubviews() override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

protected:
    platform::Ref<VQMediaDetailsView> makeDetailsView() override;
    /// Leaves the context button's room at the right, when it shows.
    platform::Rect fitDetailsFrame(const platform::Rect& frame) const override;
    /// The tempo, key and the like of an object changed (none: of every object).
    virtual void didUpdateMediaObjectExtendedInfo(const platform::Notification& notification) {}
    /// Whether the notified track stands for this row's object.
    virtual bool holdsTrack(const KWTrack& track) const;
    /// Whether a swipe may begin: the row can be used, is not edited and no menu shows.
    virtual bool maySwipe() const;
    /// The tempo as shown, "<tempo> BPM", for a tempo whose whole part is `lowestShown` or
    /// more (above 0 unless told); else none.
    std::optional<std::string> bpmText(const platform::Value& bpm, long lowestShown = 1) const;
    /// The duration (seconds) as shown.
    std::optional<std::string> durationText(const platform::Value& seconds) const;
    /// Puts the key and its spoken form on the details view; "" for both when none is known
    /// (none, or below 0).
    void showKey(const platform::Value& key);
    const VQMediaObjectTexts& texts() const noexcept { return _texts; }
    /// A delegate's answer about this row's object; no when there is no delegate or object.
    bool askDelegate(bool (VQMediaObjectCellDelegate::*question)(platform::View&, const platform::Ref<platform::Object>&));

private:
    bool showsContextMenuButton() const;
    void attachSwipes(platform::View& details);
    void menuControllerWillHideMenu();
    void observeLists();
    void queueChanged(const KWTrack* track, bool added);
    void historyChanged(const KWTrack* track, bool added);
    void queueUpdated();
    void historyUpdated();

    platform::Ref<platform::Color> _playedIndicatorColor;
    platform::WeakInterface<VQMediaObjectCellDelegate> _delegate;
    platform::Ref<VQMediaThemeableButton> _contextMenuButton;
    platform::Ref<platform::Object> _mediaObject;
    platform::Ref<platform::GestureRecognizer> _longPress;
    platform::Ref<VQMediaQueueSwipes> _swipes;
    VQMediaObjectTexts _texts;
    bool _showInQueueImage = false;
    bool _showInHistoryImage = false;
    bool _enabledSwipeGestures = true;
    bool _showQueueActions = true;
    bool _enabled = false;
    bool _played = false;
    bool _showContextMenuButton = true;
    bool _popupActionMenuShowing = false;
};
