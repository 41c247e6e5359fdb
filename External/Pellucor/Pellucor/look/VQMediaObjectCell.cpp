#include "Pellucor/look/VQMediaObjectCell.h"

#include "Pellucor/look/VQMediaListObserver.h"
#include "Pellucor/look/VQMediaQueueMarkFade.h"
#include "Pellucor/model/KWTrack.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/MenuController.h"

#include <algorithm>

using platform::Notification;
using platform::Rect;
using platform::Ref;


const platform::ClassInfo& VQMediaObjectCell::staticClassInfo()
{
    using C = VQMediaObjectCell;
    static const auto info = platform::ClassInfo::describe<C>("VQMediaObjectCell", VQMediaTableViewCell::staticClassInfo())
                                 .property("playedIndicatorColor", &C::playedIndicatorColor, &C::setPlayedIndicatorColor)
                                 .readOnly("contextMenuButton", &C::contextMenuButton);
    return info;
}

QB_REGISTER_CLASS(VQMediaObjectCell);

VQMediaObjectCell::VQMediaObjectCell(std::string reuseIdentifier) : VQMediaTableViewCell(std::move(reuseIdentifier))
{
    _contextMenuButton = platform::make<VQMediaThemeableButton>();
    _contextMenuButton->setImageEdgeInsets({0, 15, 0, 0});
    _contextMenuButton->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        static_cast<VQMediaObjectCell&>(target).preview();
    }, platform::ControlEvent::touchUpInside);
    contentView()->addSubview(_contextMenuButton);
    observeLists();
}

VQMediaObjectCell::~VQMediaObjectCell()
{
    VQMediaListObserver::stop(*this);
    platform::NotificationCenter::defaultCenter().removeObserver(*this, platform::MenuController::kWillHideMenuNotification);
}

void VQMediaObjectCell::observeLists()
{
    // The cell stops observing before it goes, so the handlers may hold it plainly.
    VQMediaListObserver::observe(*this, {
        .queueChanged = [this](const KWTrack* track, bool added) { queueChanged(track, added); },
        .historyChanged = [this](const KWTrack* track, bool added) { historyChanged(track, added); },
        .queueUpdated = [this] { queueUpdated(); },
        .historyUpdated = [this] { historyUpdated(); },
        .extendedInfoUpdated = [this](const Notification& notification) { didUpdateMediaObjectExtendedInfo(notification); },
    });
}

Ref<VQMediaObjectDetailsView> VQMediaObjectCell::detailsView() const
{
    return Ref<VQMediaObjectDetailsView>(static_cast<VQMediaObjectDetailsView*>(VQMediaTableViewCell::detailsView().get()));
}

Ref<VQMediaDetailsView> VQMediaObjectCell::makeDetailsView()
{
    auto view = platform::make<VQMediaObjectDetailsView>(contentView()->bounds());
    view->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleHeight);
    view->setContentMode(platform::ContentMode::redraw);
    view->setUsePlaceholderArtwork(true);
    view->setOpaque(true);
    // The desktop reports no force touch, so the held press always offers the action menu.
    _longPress = platform::make<platform::LongPressGestureRecognizer>();
    _longPress->addTarget(*this, [](platform::Object& target, platform::GestureRecognizer& press) {
        if (press.state() == platform::GestureRecognizerState::began) static_cast<VQMediaObjectCell&>(target).showActionMenu(press);
    });
    platform::GestureRecognizer::addToView(_longPress, *view);
    if (_enabledSwipeGestures) attachSwipes(*view);
    return view;
}

void VQMediaObjectCell::attachSwipes(platform::View& details)
{
    // The swipes go with the cell; their handlers may hold it plainly, and keep it while the
    // screen hears of the swipe.
    _swipes = platform::make<VQMediaQueueSwipes>(VQMediaQueueSwipes::Handlers{
        .swiped = [this](bool toQueue) {
            const Ref<VQMediaObjectCell> keep = platform::retained(this);
            if (toQueue) addMediaObjectToQueue(true);
            else removeMediaObjectFromQueue(true);
        },
        .mayBegin = [this] { return maySwipe(); },
    });
    _swipes->attach(details);
}

void VQMediaObjectCell::setEnabledSwipeGestures(bool enabled)
{
    if (enabled == _enabledSwipeGestures) return;
    _enabledSwipeGestures = enabled;
    if (!enabled) {
        if (_swipes) _swipes->detach();
        _swipes = nullptr;
        return;
    }
    // A details view made now gets the swipes as it is made; one made while they were off
    // gets them here.
    const Ref<VQMediaObjectDetailsView> details = detailsView();
    if (!_swipes) attachSwipes(*details);
}

Ref<platform::SwipeGestureRecognizer> VQMediaObjectCell::rightSwipeGestureRecognizer() const
{
    return _swipes ? _swipes->rightSwipe() : nullptr;
}

Ref<platform::SwipeGestureRecognizer> VQMediaObjectCell::leftSwipeGestureRecognizer() const
{
    return _swipes ? _swipes->leftSwipe() : nullptr;
}

bool VQMediaObjectCell::maySwipe() const
{
    return _enabled && !isEditing() && !_popupActionMenuShowing && !platform::MenuController::shared().isMenuVisible();
}

bool VQMediaObjectCell::listHoldsItsRows() const
{
    // A list that peeks at a held row (the held press standing in for a hard press) has the
    // press itself: the row's menu stays away rather than open over the peek.
    for (Ref<platform::View> around = superview(); around; around = around->superview())
        for (const Ref<platform::GestureRecognizer>& recognizer : platform::GestureRecognizer::recognizersOfView(*around))
            if (recognizer->isEnabled() && dynamic_cast<const platform::LongPressGestureRecognizer*>(recognizer.get())) return true;
    return false;
}

void VQMediaObjectCell::showActionMenu(platform::GestureRecognizer& press)
{
    platform::MenuController& menu = platform::MenuController::shared();
    if (!_enabled || isEditing() || menu.isMenuVisible() || listHoldsItsRows() || !becomeFirstResponder()) return;
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    std::vector<platform::MenuItem> items{{strings.localizedString("Preview"), std::string(kPreviewAction)}};
    if (_showQueueActions) {
        if (detailsView()->isInQueue()) items.push_back({strings.localizedString("Remove from Queue"), std::string(kRemoveFromQueueAction)});
        else items.push_back({strings.localizedString("Add to Queue"), std::string(kAddToQueueAction)});
    }
    items.push_back({strings.localizedString("Load"), std::string(kLoadAction)});
    menu.setMenuItems(std::move(items));
    menu.setArrowDirection(platform::MenuArrowDirection::automatic);
    _popupActionMenuShowing = true;
    platform::NotificationCenter::defaultCenter().addObserver(
        *this, [this](const Notification&) { menuControllerWillHideMenu(); }, platform::MenuController::kWillHideMenuNotification);
    menu.setTargetRect({press.locationInView(this).x, bounds().y + 5.0, 1.0, 1.0}, *this);
    menu.setMenuVisible(true, true);
}

void VQMediaObjectCell::menuControllerWillHideMenu()
{
    platform::NotificationCenter::defaultCenter().removeObserver(*this, platform::MenuController::kWillHideMenuNotification);
    _popupActionMenuShowing = false;
    setHighlightedPlainly(false);
    platform::MenuController::shared().setMenuItems({});
}

bool VQMediaObjectCell::canPerformAction(std::string_view action, platform::Object*) const
{
    return action == kPreviewAction || action == kAddToQueueAction || action == kRemoveFromQueueAction || action == kLoadAction;
}

void VQMediaObjectCell::performAction(std::string_view action, platform::Object* sender)
{
    // The menu's choices are not swipes: the queue mark changes without its cross-fade.
    if (action == kPreviewAction) preview();
    else if (action == kAddToQueueAction) addMediaObjectToQueue(false);
    else if (action == kRemoveFromQueueAction) removeMediaObjectFromQueue(false);
    else if (action == kLoadAction) loadMediaObject();
    else VQMediaTableViewCell::performAction(action, sender);
}

void VQMediaObjectCell::setHighlighted(bool highlighted)
{
    if (_popupActionMenuShowing) return;
    VQMediaTableViewCell::setHighlighted(highlighted);
}

void VQMediaObjectCell::setSelected(bool selected, bool animated)
{
    const Ref<VQMediaAudioPlayer> preview = VQMediaAudioPlayer::sharedPlayer();
    const Ref<VQMediaAudioPlayerItem> item = preview ? preview->currentItem() : nullptr;
    if (!item || !_mediaObject || !item->isMediaObjectEqualTo(_mediaObject.get())) {
        VQMediaTableViewCell::setSelected(selected, animated);
        return;
    }
    if (selected) preview->unloadCurrentItem();
    VQMediaTableViewCell::setSelected(selected, false);
}

void VQMediaObjectCell::setPlayed(bool played)
{
    _played = played;
    setNeedsDisplay();
}

void VQMediaObjectCell::setShowContextMenuButton(bool show)
{
    _showContextMenuButton = show;
    setNeedsLayout();
}

std::optional<std::string> VQMediaObjectCell::bpmText(const platform::Value& bpm, long lowestShown) const
{
    return _texts.bpmText(bpm, lowestShown);
}

std::optional<std::string> VQMediaObjectCell::durationText(const platform::Value& seconds) const
{
    return _texts.durationText(seconds);
}

void VQMediaObjectCell::showKey(const platform::Value& key)
{
    _texts.showKey(*detailsView(), key);
}

bool VQMediaObjectCell::askDelegate(bool (VQMediaObjectCellDelegate::*question)(platform::View&, const Ref<platform::Object>&))
{
    const auto delegate = _delegate.lock();
    return delegate && _mediaObject && ((*delegate).*question)(*this, _mediaObject);
}

void VQMediaObjectCell::setMediaObject(Ref<platform::Object> object)
{
    _mediaObject = std::move(object);
    const Ref<VQMediaObjectDetailsView> details = detailsView();
    details->setInQueue(_showInQueueImage && askDelegate(&VQMediaObjectCellDelegate::mediaObjectCellIsMediaObjectInQueue));
    details->setInHistory(_showInHistoryImage && askDelegate(&VQMediaObjectCellDelegate::mediaObjectCellIsMediaObjectInHistory));
    for (const Ref<platform::ImageView>& view : {animationView1(), animationView2()})
        if (view) view->removeFromSuperview();
}

void VQMediaObjectCell::setMediaObjectIsInQueue(bool inQueue, bool animate, bool userTouched)
{
    const Ref<VQMediaObjectDetailsView> details = detailsView();
    const Ref<platform::Image> before = animate ? snapshotOfDetailsView() : nullptr;
    details->setInQueue(inQueue);
    if (!animate) return;
    const Ref<platform::Image> after = snapshotOfDetailsView();
    details->setHidden(true);
    for (const Ref<platform::ImageView>& view : {animationView1(), animationView2()})
        if (view) view->removeFromSuperview();
    const Ref<platform::ImageView> incoming = overlay(after, *details);
    incoming->setAlpha(0);
    const Ref<platform::ImageView> outgoing = overlay(before, *incoming);
    setAnimationView2(incoming);
    setAnimationView1(outgoing);
    VQMediaQueueMarkFade::run(outgoing, incoming, VQMediaQueueMarkFade::slideFor(inQueue, userTouched),
                              [weak = platform::Weak<VQMediaObjectCell>(this), incoming, outgoing] {
                                  const Ref<VQMediaObjectCell> cell = weak.lock();
                                  if (!cell) return;
                                  if (cell->animationView1() == outgoing) cell->setAnimationView1(nullptr);
                                  if (cell->animationView2() == incoming) cell->setAnimationView2(nullptr);
                                  cell->detailsView()->setHidden(false);
                                  cell->detailsView()->setNeedsDisplay();
                              });
}

void VQMediaObjectCell::preview()
{
    if (const auto delegate = _delegate.lock(); delegate && _mediaObject) delegate->mediaObjectCellPreviewMediaObject(*this, _mediaObject);
}

void VQMediaObjectCell::loadMediaObject()
{
    if (const auto delegate = _delegate.lock(); delegate && _mediaObject) delegate->mediaObjectCellLoadMediaObject(*this, _mediaObject);
}

void VQMediaObjectCell::addMediaObjectToQueue(bool swiped)
{
    setHighlightedPlainly(false);
    if (!_enabled) return;
    setMediaObjectIsInQueue(true, swiped, swiped);
    if (const auto delegate = _delegate.lock(); delegate && _mediaObject) delegate->mediaObjectCellAddMediaObjectToQueue(*this, _mediaObject);
}

void VQMediaObjectCell::removeMediaObjectFromQueue(bool swiped)
{
    setHighlightedPlainly(false);
    if (!_enabled) return;
    setMediaObjectIsInQueue(false, swiped, swiped);
    if (const auto delegate = _delegate.lock(); delegate && _mediaObject)
        delegate->mediaObjectCellRemoveMediaObjectFromQueue(*this, _mediaObject);
}

void VQMediaObjectCell::toggleMediaObjectQueueState(bool swiped)
{
    if (askDelegate(&VQMediaObjectCellDelegate::mediaObjectCellIsMediaObjectInQueue))
        removeMediaObjectFromQueue(swiped);
    else
        addMediaObjectToQueue(swiped);
}

bool VQMediaObjectCell::holdsTrack(const KWTrack& track) const
{
    return track.isMediaObjectEqualTo(_mediaObject.get());
}

void VQMediaObjectCell::queueChanged(const KWTrack* track, bool added)
{
    if (!_showInQueueImage || !track || detailsView()->isInQueue() == added || !holdsTrack(*track)) return;
    setMediaObjectIsInQueue(added, true, false);
}

void VQMediaObjectCell::historyChanged(const KWTrack* track, bool added)
{
    if (!_showInHistoryImage || !track || detailsView()->isInHistory() == added || !holdsTrack(*track)) return;
    detailsView()->setInHistory(added);
}

void VQMediaObjectCell::queueUpdated()
{
    if (!_showInQueueImage) return;
    const bool inQueue = askDelegate(&VQMediaObjectCellDelegate::mediaObjectCellIsMediaObjectInQueue);
    if (inQueue != detailsView()->isInQueue()) setMediaObjectIsInQueue(inQueue, true, false);
}

void VQMediaObjectCell::historyUpdated()
{
    if (!_showInHistoryImage) return;
    const bool inHistory = askDelegate(&VQMediaObjectCellDelegate::mediaObjectCellIsMediaObjectInHistory);
    if (inHistory != detailsView()->isInHistory()) detailsView()->setInHistory(inHistory);
}

std::string VQMediaObjectCell::accessibilityLabel() const
{
    return detailsView()->accessibilitySummary();
}

bool VQMediaObjectCell::showsContextMenuButton() const
{
    return _showContextMenuButton && !(kHasActionMenu && !(bounds().width > kContextMenuMinimumRowWidth));
}

Rect VQMediaObjectCell::fitDetailsFrame(const Rect& frame) const
{
    if (!showsContextMenuButton()) return frame;
    const double fitted = _contextMenuButton->sizeThatFits({frame.width, frame.height}).width;
    return {frame.x, frame.y, std::max(0.0, frame.width - fitted), frame.height};
}

void VQMediaObjectCell::layoutSubviews()
{
    VQMediaTableViewCell::layoutSubviews();
    if (!showsContextMenuButton()) {
        _contextMenuButton->setHidden(true);
        return;
    }
    const Rect place = detailsView()->frame();
    _contextMenuButton->setHidden(false);
    _contextMenuButton->setFrame({contentView()->bounds().maxX() - kContextMenuButtonWidth, place.y, kContextMenuButtonWidth, place.height});
}

void VQMediaObjectCell::drawRect(platform::GraphicsContext& context, const Rect& rect)
{
    VQMediaTableViewCell::drawRect(context, rect);
    if (!_played || !_playedIndicatorColor) return;
    const Rect box = bounds();
    context.setFillColor(*_playedIndicatorColor);
    context.fillRect({2, box.y + 2, 2, box.height - 4});
}
