/*
 * Builds a media tile, keeps its queue and history marks in step with the delegate and the list
 * notices, and cross-fades the tile on a queue swipe. The details view holds the marks' current
 * state, and the notice handlers compare with it and act on a difference alone. The two snapshot
 * views stand in for the hidden real subviews while a fade runs. dropAnimation ends that state,
 * whether the fade finished, a newer one began or the tile got another object.
 */
#include "Pellucor/look/VQTAbstractMediaObjectCollectionViewCell.h"

#include "Pellucor/look/VQMediaListObserver.h"
#include "Pellucor/look/VQMediaQueueMarkFade.h"
#include "Pellucor/model/KWTrack.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ViewSnapshot.h"

using platform::LayoutConstraint;
using platform::Rect;
using platform::Ref;

const platform::ClassInfo& VQTAbstractMediaObjectCollectionViewCell::staticClassInfo()
{
    using C = VQTAbstractMediaObjectCollectionViewCell;
    static const auto info = platform::ClassInfo::describe<C>("VQTAbstractMediaObjectCollectionViewCell",
                                                              VQMediaThemeableCollectionViewCell::staticClassInfo())
                                 .property("placeholderImage", &C::placeholderImage, &C::setPlaceholderImage)
                                 .property("tintColor", &C::tintColor, &C::setTintColor)
                                 .readOnly("imageView", &C::imageView)
                                 .readOnly("detailsView", &C::detailsView)
                                 .readOnly("contextMenuButton", &C::contextMenuButton);
    return info;
}

QB_REGISTER_CLASS(VQTAbstractMediaObjectCollectionViewCell);

VQTAbstractMediaObjectCollectionViewCell::VQTAbstractMediaObjectCollectionViewCell(Rect frame, Layout layout)
    : VQMediaThemeableCollectionViewCell(frame)
{
    // Set before createSubviews, which reads it for the border's colour.
    _tintColor = platform::Color::rgb(0.0, 0.48, 1.0);
    createSubviews();
    // A variant skips the swipes along with the constraints, since setupSubviews attaches both.
    if (layout == Layout::standard) setupSubviews();
    observeLists();
}

VQTAbstractMediaObjectCollectionViewCell::~VQTAbstractMediaObjectCollectionViewCell()
{
    // The handlers hold a plain pointer to the tile, so observing ends here, while the members
    // they use still exist.
    VQMediaListObserver::stop(*this);
}

void VQTAbstractMediaObjectCollectionViewCell::createSubviews()
{
    _selectionBorder = platform::make<platform::View>();
    _selectionBorder->setBackgroundColor(platform::Color::clearColor());
    _selectionBorder->layer()->setBorderWidth(kSelectionBorderWidth);
    _selectionBorder->layer()->setBorderColor(_tintColor);
    setSelectedBackgroundView(_selectionBorder);

    const Ref<platform::View>& content = contentView();
    _imageView = platform::make<platform::ImageView>();
    _imageView->setContentMode(platform::ContentMode::scaleAspectFill);
    // Aspect fill scales a picture until it covers the view: one of 200 by 100 points in a
    // 100-point square would stick out 50 points on each side without clipping.
    _imageView->setClipsToBounds(true);
    _detailsView = platform::make<VQMediaObjectDetailsView>(content->bounds());
    _detailsView->setContentMode(platform::ContentMode::redraw);
    _detailsView->setUsePlaceholderArtwork(false);
    // The image view shows the artwork, so the details view is told to leave it out.
    _detailsView->setDisplayArtworkImage(false);
    _detailsView->setOpaque(false);
    _contextMenuButton = platform::make<VQMediaThemeableButton>();
    _contextMenuButton->setAccessibilityLabel(platform::LocalizedStrings::main().localizedString("Preview"));
    // The tile comes back as the target argument, so the handler captures nothing and the button
    // holds no strong reference to its owner through it. The cast holds because the target
    // registered is this tile.
    _contextMenuButton->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        static_cast<VQTAbstractMediaObjectCollectionViewCell&>(target).preview();
    }, platform::ControlEvent::touchUpInside);
}

void VQTAbstractMediaObjectCollectionViewCell::setupSubviews()
{
    const Ref<platform::View>& content = contentView();
    for (const Ref<platform::View>& view : {Ref<platform::View>(_imageView), Ref<platform::View>(_detailsView), Ref<platform::View>(_contextMenuButton)}) {
        // Otherwise each view's frame would be turned into constraints of its own, which would
        // clash with those below.
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Must come before the constraints, which may only tie views that already share a tree.
        content->addSubview(view);
    }

    const std::map<std::string, Ref<platform::View>, std::less<>> views{
        {"imageView", _imageView}, {"detailsView", _detailsView}, {"contextMenuButton", _contextMenuButton}};
    // The format strings spell out the margin, details height and button size as digits, so a
    // change to kMargin, kDetailsHeight or kContextMenuButtonSize has to be repeated here.
    content->addConstraintsWithVisualFormat("H:|-(6.0)-[imageView]-(6.0)-|", views);
    content->addConstraintsWithVisualFormat("H:|-(6.0)-[detailsView]-(6.0)-|", views);
    // The artwork takes up whatever height is left: in a tile 200 points high it gets 200 - 6 - 57
    // - 6 = 131.
    content->addConstraintsWithVisualFormat("V:|-(6.0)-[imageView][detailsView(==57)]-(6.0)-|", views);
    const auto pin = [&](LayoutConstraint::Attribute attribute) {
        content->addConstraint(platform::make<LayoutConstraint>(_contextMenuButton.get(), attribute, LayoutConstraint::Relation::equal,
                                                                _imageView.get(), attribute, 1.0, 0.0));
    };
    pin(LayoutConstraint::Attribute::right);
    pin(LayoutConstraint::Attribute::top);
    content->addConstraintsWithVisualFormat("H:[contextMenuButton(==40)]", views);
    content->addConstraintsWithVisualFormat("V:[contextMenuButton(==40)]", views);

    // The swipes go with the tile; their handlers may hold it plainly, and keep it while the
    // screen hears of the swipe.
    _swipes = platform::make<VQMediaQueueSwipes>(VQMediaQueueSwipes::Handlers{
        .swiped = [this](bool toQueue) {
            const Ref<VQTAbstractMediaObjectCollectionViewCell> keep = platform::retained(this);
            if (toQueue) addMediaObjectToQueue(true);
            else removeMediaObjectFromQueue(true);
        },
        .mayBegin = [this] { return _enabled; },
    });
    _swipes->attach(*content);
}

// The two "changed" notices name a track to compare with the tile's object; the two "updated" ones
// name none, so their handlers ask the delegate again. The extended-info call is virtual and
// reaches a variant's override.
void VQTAbstractMediaObjectCollectionViewCell::observeLists()
{
    // The cell stops observing before it goes, so the handlers may hold it plainly.
    VQMediaListObserver::observe(*this, {
        .queueChanged = [this](const KWTrack* track, bool added) { queueChanged(track, added); },
        .historyChanged = [this](const KWTrack* track, bool added) { historyChanged(track, added); },
        .queueUpdated = [this] { queueUpdated(); },
        .historyUpdated = [this] { historyUpdated(); },
        .extendedInfoUpdated = [this](const platform::Notification& notification) { didUpdateMediaObjectExtendedInfo(notification); },
    });
}

// Takes the question as a member pointer, so both marks share one check for a missing delegate or
// object. The delegate is held weakly and locked for the length of the call.
bool VQTAbstractMediaObjectCollectionViewCell::askDelegate(
    bool (VQTAbstractMediaObjectCollectionViewCellDelegate::*question)(VQTAbstractMediaObjectCollectionViewCell&, const Ref<platform::Object>&))
{
    const auto delegate = _delegate.lock();
    return delegate && _mediaObject && ((*delegate).*question)(*this, _mediaObject);
}

void VQTAbstractMediaObjectCollectionViewCell::setMediaObject(Ref<platform::Object> object)
{
    // Stored first, because askDelegate passes the stored object on.
    _mediaObject = std::move(object);
    // A fade still running shows pictures of the previous object.
    dropAnimation();
    // With the show flag off the delegate isn't asked and the mark goes off. The flags' setters
    // change no mark themselves, so set them before the object.
    _detailsView->setInQueue(_showInQueueImage && askDelegate(&VQTAbstractMediaObjectCollectionViewCellDelegate::mediaObjectCollectionViewCellIsMediaObjectInQueue));
    _detailsView->setInHistory(_showInHistoryImage &&
                               askDelegate(&VQTAbstractMediaObjectCollectionViewCellDelegate::mediaObjectCollectionViewCellIsMediaObjectInHistory));
}

void VQTAbstractMediaObjectCollectionViewCell::setPlaceholderImage(Ref<platform::Image> image)
{
    // Compared before the placeholder is replaced. No picture and no placeholder also count as
    // equal, so a new tile shows its first placeholder at once.
    const bool showsPlaceholder = _imageView->image() == _placeholderImage;
    _placeholderImage = std::move(image);
    if (showsPlaceholder) _imageView->setImage(_placeholderImage);
}

void VQTAbstractMediaObjectCollectionViewCell::showImage(Ref<platform::Image> image)
{
    _imageView->setImage(image ? std::move(image) : _placeholderImage);
}

void VQTAbstractMediaObjectCollectionViewCell::setTintColor(Ref<platform::Color> color)
{
    _tintColor = std::move(color);
    // Runs through the virtual hook so that a variant can recolour its own parts; the hook reads
    // the colour stored just above.
    tintColorDidChange();
}

void VQTAbstractMediaObjectCollectionViewCell::tintColorDidChange()
{
    _selectionBorder->layer()->setBorderColor(_tintColor);
}

void VQTAbstractMediaObjectCollectionViewCell::prepareForReuse()
{
    VQMediaThemeableCollectionViewCell::prepareForReuse();
    // This class clears just the picture here; the object, the marks and a running fade stay until
    // setMediaObject.
    _imageView->setImage(nullptr);
}

void VQTAbstractMediaObjectCollectionViewCell::addMediaObjectToQueue(bool swiped)
{
    if (!_enabled) return;
    // The mark changes before the delegate hears of it. The other way round, a queue notice sent
    // during the delegate's call would set the mark without a fade, and the "before" picture would
    // already show it.
    setMediaObjectIsInQueue(true, swiped, swiped);
    if (const auto delegate = _delegate.lock(); delegate && _mediaObject)
        delegate->mediaObjectCollectionViewCellAddMediaObjectToQueue(*this, _mediaObject);
}

void VQTAbstractMediaObjectCollectionViewCell::removeMediaObjectFromQueue(bool swiped)
{
    if (!_enabled) return;
    // Mark first here too; it goes off even when there is no delegate to take the request.
    setMediaObjectIsInQueue(false, swiped, swiped);
    if (const auto delegate = _delegate.lock(); delegate && _mediaObject)
        delegate->mediaObjectCollectionViewCellRemoveMediaObjectFromQueue(*this, _mediaObject);
}

// Unlike the queue actions, this also works while the tile is not enabled.
void VQTAbstractMediaObjectCollectionViewCell::preview()
{
    if (const auto delegate = _delegate.lock(); delegate && _mediaObject)
        delegate->mediaObjectCollectionViewCellPreviewMediaObject(*this, _mediaObject);
}

void VQTAbstractMediaObjectCollectionViewCell::loadMediaObject()
{
    if (const auto delegate = _delegate.lock(); delegate && _mediaObject)
        delegate->mediaObjectCollectionViewCellLoadMediaObject(*this, _mediaObject);
}

void VQTAbstractMediaObjectCollectionViewCell::dropAnimation()
{
    // Goes through pointers to the members, so that the members themselves become null. That also
    // tells an older fade's completion that it no longer owns the tile. With no fade running, this
    // just shows the subviews.
    for (Ref<platform::ImageView>* view : {&_animationView1, &_animationView2}) {
        if (*view) (*view)->removeFromSuperview();
        *view = nullptr;
    }
    for (const Ref<platform::View>& view : {Ref<platform::View>(_detailsView), Ref<platform::View>(_imageView), Ref<platform::View>(_contextMenuButton)})
        view->setHidden(false);
}

// Pictures the tile before and after the mark changes, then fades from one to the other over the
// hidden subviews. Without `animate` just the mark is set, and a fade already running carries on.
void VQTAbstractMediaObjectCollectionViewCell::setMediaObjectIsInQueue(bool inQueue, bool animate, bool userTouched)
{
    const Ref<platform::View>& content = contentView();
    const double scale = platform::Screen::mainScale();
    // Taken before the mark changes and before dropAnimation removes an older fade's views.
    const Ref<platform::Image> before = animate ? platform::snapshotOfView(*content, false, scale) : nullptr;
    _detailsView->setInQueue(inQueue);
    if (!animate) return;
    // Has to precede the second picture: during an older fade the real subviews are hidden and its
    // snapshots lie over the tile.
    dropAnimation();
    const Ref<platform::Image> after = platform::snapshotOfView(*content, false, scale);
    for (const Ref<platform::View>& view : {Ref<platform::View>(_detailsView), Ref<platform::View>(_imageView), Ref<platform::View>(_contextMenuButton)})
        view->setHidden(true);
    const Rect whole = content->bounds();
    _animationView2 = platform::make<platform::ImageView>(after);
    _animationView2->setFrame(whole);
    // Starts invisible beneath the old picture, so the fade opens on the tile's former look.
    _animationView2->setAlpha(0);
    // A variant that keeps its details view off the tile lays the snapshots over everything.
    if (_detailsView->superview() == content) content->insertSubviewAbove(_animationView2, *_detailsView);
    else content->addSubview(_animationView2);
    _animationView1 = platform::make<platform::ImageView>(before);
    _animationView1->setFrame(whole);
    content->insertSubviewAbove(_animationView1, *_animationView2);
    // The completion knows its own fade by this view. Holding it strongly keeps its address from
    // being reused by a later fade's view, which would then pass for this one.
    const Ref<platform::ImageView> outgoing = _animationView1;
    VQMediaQueueMarkFade::run(outgoing, _animationView2, VQMediaQueueMarkFade::slideFor(inQueue, userTouched),
                              [weak = platform::Weak<VQTAbstractMediaObjectCollectionViewCell>(this), outgoing] {
                                  // The tile may go while the fade runs; the lock then gives null
                                  // and nothing is touched.
                                  const Ref<VQTAbstractMediaObjectCollectionViewCell> cell = weak.lock();
                                  // A newer fade or object took over the tile: it restores the views itself.
                                  if (!cell || cell->_animationView1 != outgoing) return;
                                  cell->dropAnimation();
                                  cell->_detailsView->setNeedsDisplay();
                              });
}

bool VQTAbstractMediaObjectCollectionViewCell::holdsTrack(const KWTrack& track) const
{
    // A tile without an object passes a null pointer here.
    return track.isMediaObjectEqualTo(_mediaObject.get());
}

void VQTAbstractMediaObjectCollectionViewCell::queueChanged(const KWTrack* track, bool added)
{
    // The null check must come before holdsTrack, which needs a real track. A notice that agrees
    // with the mark, such as one following the tile's own swipe, stops at the comparison.
    if (!_showInQueueImage || !track || _detailsView->isInQueue() == added || !holdsTrack(*track)) return;
    setMediaObjectIsInQueue(added, false, false);
}

void VQTAbstractMediaObjectCollectionViewCell::historyChanged(const KWTrack* track, bool added)
{
    if (!_showInHistoryImage || !track || _detailsView->isInHistory() == added || !holdsTrack(*track)) return;
    // History marks change in place; the cross-fade belongs to the queue mark.
    _detailsView->setInHistory(added);
}

void VQTAbstractMediaObjectCollectionViewCell::queueUpdated()
{
    if (!_showInQueueImage) return;
    // Without a delegate or object the answer is no, so a mark still showing is cleared.
    const bool inQueue = askDelegate(&VQTAbstractMediaObjectCollectionViewCellDelegate::mediaObjectCollectionViewCellIsMediaObjectInQueue);
    if (inQueue != _detailsView->isInQueue()) setMediaObjectIsInQueue(inQueue, false, false);
}

void VQTAbstractMediaObjectCollectionViewCell::historyUpdated()
{
    if (!_showInHistoryImage) return;
    const bool inHistory = askDelegate(&VQTAbstractMediaObjectCollectionViewCellDelegate::mediaObjectCollectionViewCellIsMediaObjectInHistory);
    // Compares first, so a notice that changes nothing for this object leaves the details view
    // alone.
    if (inHistory != _detailsView->isInHistory()) _detailsView->setInHistory(inHistory);
}

std::string VQTAbstractMediaObjectCollectionViewCell::accessibilityLabel() const
{
    // Asked for on each call and not stored, so it follows what the details view holds at that
    // moment.
    return _detailsView->accessibilitySummary();
}
