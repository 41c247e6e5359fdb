#pragma once
// Inside the platform layer only.
#include "Platform/UI/View.h"

#include <functional>

namespace platform::detail {

/// A transparent view over a whole window under a popover or menu: a touch that lands on it
/// (not one that travelled up from what it holds) runs `onTap`.
class TapCatcher final : public View {
public:
    explicit TapCatcher(std::function<void()> onTap) : _onTap(std::move(onTap)) { setOpaque(false); }

    void touchesBegan(const TouchSet& touches, Event&) override
    {
        if (touches.empty() || touches.front()->view().get() != this) return;
        const Ref<View> keep = retained(this);
        if (_onTap) _onTap();
    }

private:
    std::function<void()> _onTap;
};

}  // namespace platform::detail
