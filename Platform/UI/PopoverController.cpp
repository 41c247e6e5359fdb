/*
 * Shows a content view controller in a bubble beside an anchor rectangle, over an overlay that
 * covers the window and catches taps. presentFromRect picks a side, builds the overlay, the bubble
 * and the clip view inside each other and adds the overlay to the window; dismiss takes them down
 * again. The overlay, bubble and clip references are set only while the popover is up, and the
 * other methods use them to tell whether it is.
 */
#include "Platform/UI/PopoverController.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/detail/TapCatcher.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// The distance the bubble keeps from the window's edges.
constexpr double kMargin = 10.0;
// The space between the anchor and the bubble.
constexpr double kArrowGap = 13.0;

}  // namespace

const ClassInfo& PopoverController::staticClassInfo()
{
    static const auto info = ClassInfo::describe<PopoverController>("PopoverController", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(PopoverController);

PopoverController::PopoverController(Ref<ViewController> content) : _content(std::move(content)) {}

PopoverController::~PopoverController()
{
    if (_overlay) _overlay->removeFromSuperview();
}

bool PopoverController::presentFromRect(const Rect& rect, View& view, std::uint64_t arrowDirections, bool animated)
{
    const Ref<Window> window = view.window();
    if (!window || !_content) return false;
    if (_overlay) _overlay->removeFromSuperview();
    // The overlay fills the window, so the frames below are worked out in the window's
    // coordinates.
    const Rect anchor = view.convertRectToView(rect, window.get());
    const Rect area = window->bounds().insetBy(kMargin, kMargin);
    // A content that sizes itself from its view says so once the view is loaded.
    const Ref<View> page = _content->view();
    Size size = _content->preferredContentSize();
    // Written as a negated comparison so that a NaN size also falls back to the default.
    if (!(size.width > 0.0) || !(size.height > 0.0)) size = kDefaultContentSize;
    size = {std::min(size.width, area.width), std::min(size.height, area.height)};

    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. With an area from 10 to 310 and a width of 200, x stays between 10 and 110.
    const auto clampX = [&](double x) { return std::clamp(x, area.x, std::max(area.x, area.maxX() - size.width)); };
    const auto clampY = [&](double y) { return std::clamp(y, area.y, std::max(area.y, area.maxY() - size.height)); };
    struct Choice {
        std::uint64_t arrow;
        Rect frame;
        bool fits;
    };
    // The arrow points at the anchor, so "up" puts the bubble below it. With an anchor ending at y
    // 100 and a height of 200, the bubble runs from 113 to 313 and fits if the area reaches 313.
    // The order here is the order of preference.
    const Choice choices[] = {
        {PopoverArrow::up, {clampX(anchor.midX() - size.width / 2), anchor.maxY() + kArrowGap, size.width, size.height},
         anchor.maxY() + kArrowGap + size.height <= area.maxY()},
        {PopoverArrow::down, {clampX(anchor.midX() - size.width / 2), anchor.y - kArrowGap - size.height, size.width, size.height},
         anchor.y - kArrowGap - size.height >= area.y},
        {PopoverArrow::left, {anchor.maxX() + kArrowGap, clampY(anchor.midY() - size.height / 2), size.width, size.height},
         anchor.maxX() + kArrowGap + size.width <= area.maxX()},
        {PopoverArrow::right, {anchor.x - kArrowGap - size.width, clampY(anchor.midY() - size.height / 2), size.width, size.height},
         anchor.x - kArrowGap - size.width >= area.x},
    };
    const Choice* chosen = nullptr;
    for (const Choice& choice : choices)
        if ((arrowDirections & choice.arrow) && choice.fits) {
            chosen = &choice;
            break;
        }
    if (chosen == nullptr) {   // nothing fits: the first permitted side, kept on the screen
        for (const Choice& choice : choices)
            if (arrowDirections & choice.arrow) {
                chosen = &choice;
                break;
            }
    }
    // The mask named none of the four sides, so the bubble goes below the anchor.
    if (chosen == nullptr) chosen = &choices[0];
    _arrow = chosen->arrow;
    // A side that did not fit is pushed back into the area here, where the bubble may cover the
    // anchor.
    const Rect frame{clampX(chosen->frame.x), clampY(chosen->frame.y), size.width, size.height};

    // The controller owns the overlay, so a strong reference here would keep both alive for good.
    // The locked one holds the controller until the callback has run. Only a tap reports through
    // _didDismiss; a direct call to dismiss does not.
    _overlay = make<detail::TapCatcher>([weak = Weak<PopoverController>(this)] {
        const Ref<PopoverController> owner = weak.lock();
        if (!owner) return;
        owner->dismiss(true);
        if (owner->_didDismiss) owner->_didDismiss();
    });
    _overlay->setFrame(window->bounds());
    _bubble = make<View>(frame);
    _bubble->setBackgroundColor(_backgroundColor ? _backgroundColor : Color::whiteColor());
    _bubble->layer()->setCornerRadius(8.0);
    _bubble->layer()->setShadowOpacity(0.3f);
    _bubble->layer()->setShadowRadius(8.0);
    _bubble->layer()->setShadowOffset({0, 2});
    // Clipping also cuts off a layer's own shadow, so the bubble carries the shadow and this inner
    // view rounds off the content.
    _clip = make<View>(Rect{0, 0, size.width, size.height});
    _clip->setClipsToBounds(true);
    _clip->layer()->setCornerRadius(8.0);
    page->setFrame(_clip->bounds());
    // The content hears that it will appear before its view enters the window, and that it has
    // appeared after.
    _content->beginAppearanceTransition(true, animated);
    _clip->addSubview(page);
    _bubble->addSubview(_clip);
    _overlay->addSubview(_bubble);
    window->addSubview(_overlay);
    if (animated) {
        _bubble->setAlpha(0.0);
        View::animate(0.2, [bubble = _bubble] { bubble->setAlpha(1.0); });
    }
    _content->endAppearanceTransition();
    return true;
}

void PopoverController::dismiss(bool animated)
{
    if (!_overlay) return;
    // The content's callbacks may release the last other reference to this controller.
    const Ref<PopoverController> keep = retained(this);
    _content->beginAppearanceTransition(false, animated);
    // Cleared before any view is removed, so a second dismiss from there on returns at once.
    const Ref<View> overlay = std::move(_overlay);
    _bubble = nullptr;
    _clip = nullptr;
    overlay->removeFromSuperview();
    _content->endAppearanceTransition();
}

void PopoverController::setContentViewController(Ref<ViewController> content)
{
    if (!content || content == _content) return;
    const Ref<ViewController> previous = std::exchange(_content, std::move(content));
    // Without a clip view nothing is on screen, and the new content waits for the next
    // presentation. With one, the old content cannot be null, because presenting requires a
    // content.
    if (!_clip) return;
    previous->beginAppearanceTransition(false, false);
    previous->view()->removeFromSuperview();
    previous->endAppearanceTransition();
    const Ref<View> page = _content->view();
    // The new page takes the bubble's present size; its own preferred size is not asked for.
    page->setFrame(_clip->bounds());
    _content->beginAppearanceTransition(true, false);
    _clip->addSubview(page);
    _content->endAppearanceTransition();
}

Rect PopoverController::popoverFrame() const
{
    return _bubble ? _bubble->frame() : Rect{};
}

void PopoverController::movePopoverTo(Point origin, bool animated)
{
    if (!_bubble) return;
    // Only the position changes, and it is not held within the margins as it is when presenting.
    const Rect moved{origin.x, origin.y, _bubble->frame().width, _bubble->frame().height};
    if (!animated) {
        _bubble->setFrame(moved);
        return;
    }
    // The animation holds the bubble itself, so it does not depend on the controller staying
    // alive.
    View::animate(0.2, [bubble = _bubble, moved] { bubble->setFrame(moved); });
}

void PopoverController::setBackgroundColor(Ref<Color> color)
{
    // Kept for later presentations too; null means white.
    _backgroundColor = std::move(color);
    if (_bubble) _bubble->setBackgroundColor(_backgroundColor ? _backgroundColor : Color::whiteColor());
}

}  // namespace platform
