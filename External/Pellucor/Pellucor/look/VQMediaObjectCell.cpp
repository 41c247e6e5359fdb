#include "Pellucor/look/VQMediaObjectCell.h"

#include "Pellucor/look/VQMediaDurationTransformer.h"
#include "Pellucor/model/KWTrack.h"
#include "Pellucor/model/VQMediaListNotifications.h"
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/GraphicsContext.h"

#include <cmath>

using platform::Notification;
using platform::Rect;
using platform::Ref;

namespace {

Ref<platform::ValueTransformer> sharedTransformer(std::string_view property)
{
    const Ref<VQMediaObjectExtendedInfoDataSource> info = VQMediaObjectExtendedInfoDataSource::sharedDataSource();
    return info ? info->valueTransformerForProperty(property) : nullptr;
}

const KWTrack* notifiedTrack(const Notification& notification)
{
    const auto found = notification.userInfo.find(std::string(kVQMediaTrackKey));
    return found == notification.userInfo.end() ? nullptr : KWTrack::fromValue(found->second);
}

/// A value through `transformer`, or as it stands without one; none for none.
std::optional<std::string> transformedText(const Ref<platform::ValueTransformer>& transformer, const platform::Value& value)
{
    const platform::Value shown = transformer ? transformer->transformedValue(value) : value;
    if (shown.isNoneOrNull()) return std::nullopt;
    if (shown.isNumber()) return std::to_string(std::lround(shown.toDouble()));
    return shown.toString();
}

}  // namespace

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
    _keyTransformer = sharedTransformer("key");
    _accessibleKeyTransformer = sharedTransformer("accessibleKey");
    _bpmTransformer = sharedTransformer("bpm");
    _durationTransformer = sharedTransformer("duration");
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
    platform::NotificationCenter::defaultCenter().removeObserver(*this);
}

void VQMediaObjectCell::observeLists()
{
    platform::NotificationCenter& centre = platform::NotificationCenter::defaultCenter();
    const auto on = [&](std::string_view name, void (*handle)(VQMediaObjectCell&, const Notification&)) {
        centre.addObserver(*this, [this, handle](const Notification& notification) { handle(*this, notification); }, name);
    };
    on(VQMediaDidAddTrackToQueueNotification, [](VQMediaObjectCell& cell, const Notification& n) { cell.queueChanged(n, true); });
    on(VQMediaDidRemoveTrackFromQueueNotification, [](VQMediaObjectCell& cell, const Notification& n) { cell.queueChanged(n, false); });
    on(VQMediaDidUpdateQueueNotification, [](VQMediaObjectCell& cell, const Notification&) { cell.queueUpdated(); });
    on(VQMediaDidAddTrackToHistoryNotification, [](VQMediaObjectCell& cell, const Notification& n) { cell.historyChanged(n, true); });
    on(VQMediaDidRemoveTrackFromHistoryNotification, [](VQMediaObjectCell& cell, const Notification& n) { cell.historyChanged(n, false); });
    on(VQMediaDidUpdateHistoryNotification, [](VQMediaObjectCell& cell, const Notification&) { cell.historyUpdated(); });
    on(VQMediaDidUpdateMediaObjectExtendedInfoNotification,
       [](VQMediaObjectCell& cell, const Notification& n) { cell.didUpdateMediaObjectExtendedInfo(n); });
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
    return view;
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
    if (!bpm.isNumber() || !std::isfinite(bpm.toDouble()) || static_cast<long>(bpm.toDouble()) < lowestShown) return std::nullopt;
    const std::optional<std::string> tempo = transformedText(_bpmTransformer, bpm);
    return tempo ? std::optional<std::string>(*tempo + " BPM") : std::nullopt;
}

std::optional<std::string> VQMediaObjectCell::durationText(const platform::Value& seconds) const
{
    static const Ref<platform::ValueTransformer> fallback = platform::make<VQMediaDurationTransformer>();
    return transformedText(_durationTransformer ? _durationTransformer : fallback, seconds);
}

void VQMediaObjectCell::showKey(const platform::Value& key)
{
    const bool known = !key.isNoneOrNull() && !(key.isNumber() && key.toDouble() < 0);
    const Ref<VQMediaObjectDetailsView> details = detailsView();
    details->setKey(known ? transformedText(_keyTransformer, key).value_or(std::string()) : std::string());
    details->setAccessibleKey(known ? transformedText(_accessibleKeyTransformer, key).value_or(std::string()) : std::string());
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
    const double slide = userTouched ? (inQueue ? kQueueSlide : -kQueueSlide) : 0.0;
    platform::View::animate(kQueueFadeDuration, [incoming, outgoing, slide] {
        outgoing->setAlpha(0);
        incoming->setAlpha(1);
        if (slide != 0.0) {
            Rect moved = outgoing->frame();
            moved.x += slide;
            outgoing->setFrame(moved);
        }
    }, [weak = platform::Weak<VQMediaObjectCell>(this), incoming, outgoing](bool) {
        outgoing->removeFromSuperview();
        incoming->removeFromSuperview();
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

void VQMediaObjectCell::queueChanged(const Notification& notification, bool added)
{
    const KWTrack* track = notifiedTrack(notification);
    if (!_showInQueueImage || !track || detailsView()->isInQueue() == added || !holdsTrack(*track)) return;
    setMediaObjectIsInQueue(added, true, false);
}

void VQMediaObjectCell::historyChanged(const Notification& notification, bool added)
{
    const KWTrack* track = notifiedTrack(notification);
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
    const Ref<VQMediaObjectDetailsView> details = detailsView();
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    std::string label;
    const auto add = [&label](const std::string& part) {
        if (part.empty()) return;
        if (!label.empty()) label += ", ";
        label += part;
    };
    if (!details->isEnabled()) add(strings.localizedString("Not available"));
    add(details->title().value_or(std::string()));
    add(details->artist().value_or(std::string()));
    add(details->duration().value_or(std::string()));
    add(details->bpm().value_or(std::string()));
    add(details->accessibleKey());
    if (details->explicitContent()) add(strings.localizedString("Explicit"));
    if (details->isInHistory()) add(strings.localizedString("Has been played"));
    return label;
}

void VQMediaObjectCell::layoutSubviews()
{
    VQMediaTableViewCell::layoutSubviews();
    const Ref<VQMediaObjectDetailsView> details = detailsView();
    if (!_showContextMenuButton || (kHasActionMenu && !(bounds().width > kContextMenuMinimumRowWidth))) {
        _contextMenuButton->setHidden(true);
        return;
    }
    const Rect place = details->frame();
    const double fitted = _contextMenuButton->sizeThatFits({place.width, place.height}).width;
    _contextMenuButton->setHidden(false);
    details->setFrame({place.x, place.y, std::max(0.0, place.width - fitted), place.height});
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
