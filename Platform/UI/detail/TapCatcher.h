#pragma once
// Inside the platform layer only.
#include "Platform/UI/View.h"

#include <functional>
#include <optional>

namespace platform::detail {

/// A transparent view over a whole window under a popover or menu: a touch that lands on it
/// (not one that travelled up from what it holds) runs `onTap`. A touch in the passthrough
/// rectangle (the menu's own control) goes to the views below instead.
class TapCatcher final : public View {
public:
    explicit TapCatcher(std::function<void()> onTap) : _onTap(std::move(onTap)) { setOpaque(false); }

    void setPassthroughRect(std::optional<Rect> rect) { _passthrough = rect; }
    Ref<View> hitTest(Point point, const Event* event) override
    {
        Ref<View> found = View::hitTest(point, event);
        if (found.get() == this && _passthrough && _passthrough->contains(point)) return nullptr;
        return found;
    }

    void touchesBegan(const TouchSet& touches, Event&) override
    {
        if (touches.empty() || touches.front()->view().get() != this) return;
        const Ref<View> keep = retained(this);
        if (_onTap) _onTap();
    }

private:
    std::function<void()> _onTap;
    std::optional<Rect> _passthrough;
};

}  // namespace platform::detail
