/*
 * Shows a stack of screens as overlapping levels, each a strip further right than the one below,
 * with an optional detail area beside them. _stack holds the order, while a per-controller item
 * holds the leading and width constraints and the overlay that dims a covered level. Moves follow
 * one pattern: change the constraint constants, then call layoutIfNeeded, inside an animation
 * block when the move is to be seen. StackView turns touches into handleTap and handlePan, which
 * end in popToViewController or springBack. Until the view loads, changes only touch the list and
 * the members.
 */
#include "Pellucor/screens/VQTStackNavigationController.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/UI/Touch.h"

#include <algorithm>
#include <cmath>

using platform::Ref;
using platform::ViewController;

namespace {

/// The stack's own view: a touch that moves across drags a level, one that does not taps.
class StackView final : public platform::View {
public:
    explicit StackView(VQTStackNavigationController& owner) : _owner(&owner) {}

    void touchesBegan(const platform::TouchSet& touches, platform::Event&) override
    {
        _start = touches.front()->locationInView(this);
        _panning = false;
    }
    void touchesMoved(const platform::TouchSet& touches, platform::Event&) override
    {
        const Ref<VQTStackNavigationController> owner = _owner.lock();
        if (!owner) return;
        const platform::Point at = touches.front()->locationInView(this);
        // Only sideways travel counts: 9 points across is still a tap, and so is a touch that
        // moves straight down. Once panning, the test is skipped, so the finger may come back to
        // its start without ending the drag.
        if (!_panning && std::abs(at.x - _start.x) < kSlop) return;
        if (!_panning) {
            _panning = true;
            // `began` carries the touch-down point, so the level picked is the one first touched
            // and not the one reached 10 points later. The `changed` call below follows at once
            // with the full travel, those first points included.
            owner->handlePan(VQTStackNavigationController::PanPhase::began, 0.0, _start);
        }
        owner->handlePan(VQTStackNavigationController::PanPhase::changed, at.x - _start.x, at);
    }
    void touchesEnded(const platform::TouchSet& touches, platform::Event&) override
    {
        const Ref<VQTStackNavigationController> owner = _owner.lock();
        if (!owner) return;
        const platform::Point at = touches.front()->locationInView(this);
        if (_panning) owner->handlePan(VQTStackNavigationController::PanPhase::ended, at.x - _start.x, at);
        else owner->handleTap(at);
        _panning = false;
    }
    void touchesCancelled(const platform::TouchSet& touches, platform::Event&) override
    {
        const Ref<VQTStackNavigationController> owner = _owner.lock();
        // A cancelled touch that never became a pan is dropped here and does not count as a tap.
        if (owner && _panning)
            owner->handlePan(VQTStackNavigationController::PanPhase::cancelled, touches.front()->locationInView(this).x - _start.x,
                             touches.front()->locationInView(this));
        _panning = false;
    }

private:
    static constexpr double kSlop = 10.0;
    // Weak because the controller holds this view through setView; a strong reference back would
    // keep both alive.
    platform::Weak<VQTStackNavigationController> _owner;
    platform::Point _start;
    bool _panning = false;
};

}  // namespace

const platform::ClassInfo& VQTStackNavigationController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTStackNavigationController>("VQTStackNavigationController",
                                                                                         ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTStackNavigationController);

// A null root leaves the stack empty. A given one only joins the list here and gets its place in
// viewDidLoad.
VQTStackNavigationController::VQTStackNavigationController(const Ref<ViewController>& root)
{
    if (root) _stack.push_back(root);
}

double VQTStackNavigationController::splitWidth()
{
    return platform::DeviceProfile::current().isPhone() ? 250.0 : 300.0;
}

// Finds the item by the controller's identity and makes one on first request, so the same
// controller keeps its item for as long as it lives, even after a pop. Records of controllers that
// are gone are swept out on each call.
Ref<VQTStackNavigationItem> VQTStackNavigationController::stackNavigationItem(const ViewController& controller)
{
    std::erase_if(_records, [](const auto& record) { return !record.first.lock(); });
    for (const auto& [owner, item] : _records)
        if (owner.lock().get() == &controller) return item;
    auto item = platform::make<VQTStackNavigationItem>();
    _records.emplace_back(platform::Weak<ViewController>(const_cast<ViewController*>(&controller)), item);
    return item;
}

// Answers _stack.size() for a controller that is not on the stack, so callers must compare before
// they index.
std::size_t VQTStackNavigationController::indexOf(const ViewController& controller) const
{
    const auto found = std::find_if(_stack.begin(), _stack.end(), [&](const Ref<ViewController>& held) { return held.get() == &controller; });
    return static_cast<std::size_t>(found - _stack.begin());
}

Ref<ViewController> VQTStackNavigationController::viewControllerBeforeViewController(const ViewController& controller) const
{
    if (_stack.size() < 2) return nullptr;
    const std::size_t at = indexOf(controller);
    if (at == 0 || at >= _stack.size()) return nullptr;
    return _stack[at - 1];
}

// Sets the resting place of each level: level i starts i strips in and is narrower by the same
// amount, so the right edges all meet at splitWidth. It changes constants only; the views move at
// the next layout pass.
void VQTStackNavigationController::layoutViews()
{
    const double width = splitWidth();
    for (std::size_t i = 0; i < _stack.size(); ++i) {
        const Ref<VQTStackNavigationItem> item = stackNavigationItem(*_stack[i]);
        // A level without constraints has not been placed yet. Leading and width are set and
        // cleared together, so testing one is enough.
        if (!item->leadingLayoutConstraint()) continue;
        item->leadingLayoutConstraint()->setConstant(kStripWidth * static_cast<double>(i));
        item->widthLayoutConstraint()->setConstant(width - item->leadingLayoutConstraint()->constant());
    }
}

void VQTStackNavigationController::loadView()
{
    setView(platform::make<StackView>(*this));
}

void VQTStackNavigationController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setClipsToBounds(true);
    // The detail container has to exist before the first page goes in, because
    // navigateToViewController inserts pages beneath it.
    setupDetailView();
    if (!_stack.empty()) navigateToViewController(_stack.front(), false);
    layoutViews();
}

void VQTStackNavigationController::pushViewController(const Ref<ViewController>& controller, bool animated)
{
    if (!controller) return;
    _stack.push_back(controller);
    if (isViewLoaded()) navigateToViewController(controller, animated);
}

void VQTStackNavigationController::navigateToViewController(const Ref<ViewController>& controller, bool animated)
{
    const Ref<platform::View> stack = view();
    const Ref<platform::View> page = controller->view();
    page->setTranslatesAutoresizingMaskIntoConstraints(false);
    controller->setOverrideHorizontalSizeClass(platform::UserInterfaceSizeClass::compact);
    addChildViewController(controller);
    // Pages slide out from under the detail area, so a new page goes directly below its container,
    // which still puts it above the earlier pages.
    if (_detail && _detailContainer) stack->insertSubviewBelow(page, *_detailContainer);
    else stack->addSubview(page);
    stack->addConstraintsWithVisualFormat("V:|[view]|", {{"view", page}});
    const Ref<VQTStackNavigationItem> item = stackNavigationItem(*controller);
    using Attribute = platform::LayoutConstraint::Attribute;
    using Relation = platform::LayoutConstraint::Relation;
    auto leading = platform::make<platform::LayoutConstraint>(page.get(), Attribute::left, Relation::equal, stack.get(), Attribute::left, 1.0, 0.0);
    // The starting place is out of sight: behind the detail container when there is a detail
    // screen, else just past the right edge, where the view clips.
    leading->setConstant(_detail ? splitWidth() : stack->bounds().width);
    item->setLeadingLayoutConstraint(leading);
    stack->addConstraint(leading);
    auto width = platform::make<platform::LayoutConstraint>(page.get(), Attribute::width, Relation::equal, nullptr, Attribute::none, 0.0,
                                                            splitWidth());
    item->setWidthLayoutConstraint(width);
    stack->addConstraint(width);
    Ref<platform::View> overlay;
    // The overlay belongs to the level being covered, not to the new one. Inserted right below the
    // new page, it lies above the lower page and dims only that side. The root has no level below
    // and so gets no overlay.
    if (const Ref<ViewController> below = viewControllerBeforeViewController(*controller)) {
        overlay = stackNavigationItem(*below)->overlayView();
        stack->insertSubviewBelow(overlay, *page);
        const Ref<platform::View> lower = below->view();
        // The left side is pinned to the stack and the other three to the lower page, so the
        // overlay also covers the strips to the left of that page.
        for (const auto& [mine, theirs, to] : {std::tuple{Attribute::left, Attribute::left, stack.get()},
                                              std::tuple{Attribute::right, Attribute::right, lower.get()},
                                              std::tuple{Attribute::top, Attribute::top, lower.get()},
                                              std::tuple{Attribute::bottom, Attribute::bottom, lower.get()}})
            stack->addConstraint(platform::make<platform::LayoutConstraint>(overlay.get(), mine, Relation::equal, to, theirs, 1.0, 0.0));
        overlay->setAlpha(0.0);
    }
    // Settles the starting position first. Without this pass the animation below would have no
    // off-screen frame to start from.
    stack->layoutIfNeeded();
    if (animated) {
        layoutViews();
        platform::View::animate(kPushSeconds, [stack, overlay] {
            stack->layoutIfNeeded();
            if (overlay) overlay->setAlpha(kOverlayAlpha);
        });
    } else {
        layoutViews();
        if (overlay) overlay->setAlpha(kOverlayAlpha);
    }
}

void VQTStackNavigationController::popViewController(bool animated)
{
    if (_stack.size() < 2) return;
    // With at least two levels the top one has a neighbour below, and popping to that neighbour
    // removes exactly one level.
    if (const Ref<ViewController> below = viewControllerBeforeViewController(*_stack.back())) popToViewController(below, animated);
}

void VQTStackNavigationController::popToRootViewController(bool animated)
{
    if (_stack.size() < 2) return;
    popToViewController(_stack.front(), animated);
}

// Undoes navigateToViewController for one level. It expects the controller to have left _stack
// already, and works without a loaded view, where only the item and the parent link need clearing.
void VQTStackNavigationController::remove(const Ref<ViewController>& controller)
{
    const Ref<VQTStackNavigationItem> item = stackNavigationItem(*controller);
    if (isViewLoaded()) {
        const Ref<platform::View> stack = view();
        if (item->leadingLayoutConstraint()) stack->removeConstraint(*item->leadingLayoutConstraint());
        if (item->widthLayoutConstraint()) stack->removeConstraint(*item->widthLayoutConstraint());
        const Ref<platform::View> page = controller->view();
        // Catches what the item does not keep: the vertical pins and the overlay's ties to this
        // page.
        platform::LayoutConstraints attached;
        for (const Ref<platform::LayoutConstraint>& constraint : stack->constraints())
            if (constraint->firstItem() == page || constraint->secondItem() == page) attached.push_back(constraint);
        stack->removeConstraints(attached);
        page->removeFromSuperview();
    }
    // Cleared so that a later push starts with new constraints and layoutViews skips the item
    // until then.
    item->setLeadingLayoutConstraint(nullptr);
    item->setWidthLayoutConstraint(nullptr);
    controller->removeFromParentViewController();
}

// Drops all levels above `target`: with four levels and a target at index 1, indexes 2 and 3 go
// and two remain. A target that is already on top changes nothing. The list is cut at once, while
// in the animated case the views stay until the animation completes.
void VQTStackNavigationController::popToViewController(const Ref<ViewController>& target, bool animated)
{
    if (_stack.empty() || !target || _stack.back() == target) return;
    const std::size_t at = indexOf(*target);
    if (at >= _stack.size()) return;  // not on the stack: nothing to pop to
    // This copy keeps the removed controllers alive after the erase, and the completion block
    // holds its own copy until their views are out.
    const Controllers removed(_stack.begin() + static_cast<std::ptrdiff_t>(at + 1), _stack.end());
    _stack.erase(_stack.begin() + static_cast<std::ptrdiff_t>(at + 1), _stack.end());
    const Ref<VQTStackNavigationItem> last = stackNavigationItem(*target);
    // The target's overlay dims it only while something lies on top. The item is captured by
    // value, so the lambda still works from the completion block after this method has returned.
    const auto dropLastOverlay = [last] {
        if (last->hasOverlayView()) last->overlayView()->removeFromSuperview();
    };
    if (!animated || !isViewLoaded()) {
        for (const Ref<ViewController>& controller : removed) {
            remove(controller);
            const Ref<VQTStackNavigationItem> item = stackNavigationItem(*controller);
            if (item->hasOverlayView()) item->overlayView()->setAlpha(0.0);
        }
        dropLastOverlay();
        layoutViews();
        return;
    }
    const Ref<platform::View> stack = view();
    // The mirror of the push: removed pages travel to the detail container's left edge and vanish
    // beneath it, or to the right edge of the stack.
    const double away = _detail && _detailContainer ? _detailContainer->frame().x : stack->bounds().width;
    for (const Ref<ViewController>& controller : removed)
        if (const Ref<platform::LayoutConstraint>& leading = stackNavigationItem(*controller)->leadingLayoutConstraint()) leading->setConstant(away);
    // The removed levels are no longer in _stack, so this leaves their constants at `away` and
    // returns only the remaining ones to rest.
    layoutViews();
    std::vector<Ref<VQTStackNavigationItem>> removedItems;
    for (const Ref<ViewController>& controller : removed) removedItems.push_back(stackNavigationItem(*controller));
    platform::View::animate(kPopSeconds, [stack, removedItems, last] {
        stack->layoutIfNeeded();
        for (const Ref<VQTStackNavigationItem>& item : removedItems)
            if (item->hasOverlayView()) item->overlayView()->setAlpha(0.0);
        if (last->hasOverlayView()) last->overlayView()->setAlpha(0.0);
    }, [self = platform::Weak<VQTStackNavigationController>(this), removed, dropLastOverlay](bool) {
        // The controller may be gone by the time the animation ends; there is then nothing left to
        // tidy.
        const Ref<VQTStackNavigationController> controller = self.lock();
        if (!controller) return;
        for (const Ref<ViewController>& gone : removed) controller->remove(gone);
        dropLastOverlay();
    });
}

void VQTStackNavigationController::setDetailViewController(Ref<ViewController> controller)
{
    if (_detail && _detail->isViewLoaded()) _detail->view()->removeFromSuperview();
    _detail = std::move(controller);
    setupDetailView();
}

// The colour is kept even when there is no divider yet; setupDetailView applies it when it makes
// one.
void VQTStackNavigationController::setDividerColor(Ref<platform::Color> color)
{
    _dividerColor = std::move(color);
    if (_dividerView) _dividerView->setBackgroundColor(_dividerColor);
}

// Does nothing until there are both a loaded view and a detail screen, so it is called from
// viewDidLoad and from setDetailViewController, whichever completes the pair.
void VQTStackNavigationController::setupDetailView()
{
    if (!isViewLoaded() || !_detail) return;
    const Ref<platform::View> stack = view();
    // Container and divider are made once and reused for later detail screens. Added last, the
    // container stands above pages already placed, which lets them slide beneath it.
    if (!_detailContainer) {
        _detailContainer = platform::make<platform::View>(platform::Rect{});
        _detailContainer->setTranslatesAutoresizingMaskIntoConstraints(false);
        stack->addSubview(_detailContainer);
        _dividerView = platform::make<platform::View>(platform::Rect{});
        _dividerView->setTranslatesAutoresizingMaskIntoConstraints(false);
        _dividerView->setBackgroundColor(_dividerColor);
        _detailContainer->addSubview(_dividerView);
        _detailContainer->addConstraintsWithVisualFormat("V:|[dividerView]|", {{"dividerView", _dividerView}});
        _detailContainer->addConstraintsWithVisualFormat("H:|[dividerView(1.0)]", {{"dividerView", _dividerView}});
        stack->addConstraintsWithVisualFormat("V:|[view]|", {{"view", _detailContainer}});
        stack->addConstraintsWithVisualFormat("H:|-(splitWidth@800)-[view]|", {{"view", _detailContainer}}, {{"splitWidth", splitWidth()}});
    }
    const Ref<platform::View> detail = _detail->view();
    detail->setTranslatesAutoresizingMaskIntoConstraints(false);
    _detailContainer->addSubview(detail);
    _detailContainer->addConstraintsWithVisualFormat("V:|[view]|", {{"view", detail}});
    // The leading gap of 1 point leaves room for the divider at the container's left edge.
    _detailContainer->addConstraintsWithVisualFormat("H:|-(1.0@800)-[view]|", {{"view", detail}});
    layoutViews();
}

// Searches from the top level down because pages overlap and the uppermost one should win. A point
// on a strip that sticks out to the left therefore finds the lower level it belongs to, and a
// point outside all pages finds none.
std::optional<std::size_t> VQTStackNavigationController::levelAt(platform::Point location) const
{
    for (std::size_t i = _stack.size(); i-- > 0;)
        if (_stack[i]->isViewLoaded() && _stack[i]->view()->frame().contains(location)) return i;
    return std::nullopt;
}

void VQTStackNavigationController::handleTap(platform::Point location)
{
    const std::optional<std::size_t> hit = levelAt(location);
    // Only a covered level reacts: with three levels, a tap on index 0 or 1 pops to it, while
    // index 2 is already on top.
    if (hit && *hit + 1 < _stack.size()) popToViewController(_stack[*hit], true);
}

// Ends a drag without a pop: the constants return to rest first, then the animation moves the
// pages there and restores the overlays of the levels below `from`, which the drag had lightened.
void VQTStackNavigationController::springBack(std::size_t from)
{
    layoutViews();
    const Ref<platform::View> stack = view();
    std::vector<Ref<platform::View>> overlays;
    for (std::size_t j = 0; j < from && j < _stack.size(); ++j) overlays.push_back(stackNavigationItem(*_stack[j])->overlayView());
    platform::View::animate(kPopSeconds, [stack, overlays] {
        stack->layoutIfNeeded();
        for (const Ref<platform::View>& overlay : overlays) overlay->setAlpha(kOverlayAlpha);
    });
}

void VQTStackNavigationController::handlePan(PanPhase phase, double translation, platform::Point location)
{
    const std::optional<std::size_t> hit = levelAt(location);
    // The root cannot be dragged. Starting on it, or outside all levels, leaves _panTracking null,
    // so the later phases of the same touch do nothing.
    if (phase == PanPhase::began) _panTracking = hit && *hit > 0 ? _stack[*hit] : nullptr;
    if (!_panTracking) return;
    const std::size_t tracked = indexOf(*_panTracking);
    // The tracked level may have been popped since the drag began, and its index would then lie
    // past the end.
    if (tracked >= _stack.size()) {
        _panTracking = nullptr;
        return;
    }
    // The dragged level and all those above it move together. A drag of 80 points right puts each
    // 80 points past its rest; a drag to the left stays at rest, as max stops it there.
    for (std::size_t i = tracked; i < _stack.size(); ++i) {
        const double rest = kStripWidth * static_cast<double>(i);
        if (const Ref<platform::LayoutConstraint>& leading = stackNavigationItem(*_stack[i])->leadingLayoutConstraint())
            leading->setConstant(std::max(rest, rest + translation));
    }
    const Ref<VQTStackNavigationItem> item = stackNavigationItem(*_panTracking);
    const double offset = item->leadingLayoutConstraint() ? item->leadingLayoutConstraint()->constant() : 0.0;
    const double width = splitWidth();
    // The overlays fade as the level moves away: with a width of 300 and the level's left edge at
    // 150, they have half of kOverlayAlpha.
    for (std::size_t j = 0; j < tracked; ++j) stackNavigationItem(*_stack[j])->overlayView()->setAlpha(kOverlayAlpha * (width - offset) / width);
    // Lays out at once, so the pages follow the finger and levelAt reads current frames at the
    // next event.
    view()->layoutIfNeeded();
    if (phase != PanPhase::ended && phase != PanPhase::cancelled) return;
    const Ref<ViewController> dragged = _panTracking;
    _panTracking = nullptr;
    // Letting go outside all levels, over the detail area for instance, returns the pages whatever
    // the distance. A cancelled pan is settled here by the same rules as an ended one.
    if (tracked == 0 || !hit) {
        springBack(tracked);
        return;
    }
    const double levelWidth = item->widthLayoutConstraint() ? item->widthLayoutConstraint()->constant() : width;
    // When the finger is still on the tracked level, this is its travel as a share of its width:
    // 120 points on a 240-point level give 0.5. Above kPopShare the dragged level goes, along with
    // everything on top of it.
    const double share = (offset - kStripWidth * static_cast<double>(*hit)) / levelWidth;
    if (share > kPopShare) popToViewController(_stack[tracked - 1], true);
    else springBack(tracked);
}
