#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Rect.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <functional>

namespace platform {

/// Sides a popover's arrow may point to (it points at the rectangle it comes from).
namespace PopoverArrow {
inline constexpr std::uint64_t up = 1;
inline constexpr std::uint64_t down = 2;
inline constexpr std::uint64_t left = 4;
inline constexpr std::uint64_t right = 8;
inline constexpr std::uint64_t any = 15;
}  // namespace PopoverArrow

/// Shows a view controller's view in a bubble next to a rectangle of a view, on top of
/// everything else in that view's window: below the rectangle when its arrow may point up,
/// above when down, beside it when left or right, the first of these that fits. A tap outside
/// the bubble closes it. Main thread.
class PLATFORM_API PopoverController final : public Object {
    QB_OBJECT(PopoverController)
public:
    /// The content's size when it does not say.
    static constexpr Size kDefaultContentSize{320.0, 480.0};

    explicit PopoverController(Ref<ViewController> content);
    ~PopoverController() override;

    const Ref<ViewController>& contentViewController() const noexcept { return _content; }
    /// Shows another controller's view in the bubble, at once, keeping the bubble's frame.
    void setContentViewController(Ref<ViewController> content);
    /// Shows the popover; false when `view` is in no window.
    bool presentFromRect(const Rect& rect, View& view, std::uint64_t arrowDirections, bool animated);
    void dismiss(bool animated);
    bool isPopoverVisible() const noexcept { return static_cast<bool>(_overlay); }
    /// The side the arrow points to while visible.
    std::uint64_t arrowDirection() const noexcept { return _arrow; }
    /// The bubble's frame in the window while visible.
    Rect popoverFrame() const;
    /// Moves the bubble's top left corner to `origin` (in the window) while visible, its size kept.
    void movePopoverTo(Point origin, bool animated);
    /// The bubble's colour: white unless set; kept while the popover closes and opens again.
    const Ref<Color>& backgroundColor() const noexcept { return _backgroundColor; }
    void setBackgroundColor(Ref<Color> color);
    /// Called after the user closed the popover by tapping outside it.
    void setDidDismiss(std::function<void()> action) { _didDismiss = std::move(action); }

private:
    Ref<ViewController> _content;
    Ref<View> _overlay;
    Ref<View> _bubble;
    Ref<View> _clip;
    std::uint64_t _arrow = 0;
    Ref<Color> _backgroundColor;
    std::function<void()> _didDismiss;
};

}  // namespace platform
