#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/View.h"
#include "Platform/Foundation/Weak.h"

#include <string>

namespace platform {


/// A button of a navigation bar: a title in the plain or the done style, or a view of its own,
/// and the action it sends. Without a target the action goes along the responder chain from
/// where the bar sends it, to the first responder that carries it out. Main thread.
class PLATFORM_API BarButtonItem : public Object {
    QB_OBJECT(BarButtonItem)
public:
    enum class Style : std::uint8_t { plain, done };

    BarButtonItem() = default;
    BarButtonItem(std::string title, Style style, Responder* target, std::string action);
    /// An item that shows `view` (a button that sends its own actions).
    explicit BarButtonItem(Ref<View> customView);

    const std::string& title() const noexcept { return _title; }
    void setTitle(std::string title) { _title = std::move(title); }
    Style style() const noexcept { return _style; }
    Ref<Responder> target() const;
    const std::string& action() const noexcept { return _action; }
    const Ref<View>& customView() const noexcept { return _customView; }

    /// Sends the action to the target, or to the first responder along the chain from `from`
    /// that can carry it out; false when none did.
    bool send(const Responder& from);

private:
    std::string _title;
    Style _style = Style::plain;
    Weak<Responder> _target;
    bool _hasTarget = false;
    std::string _action;
    Ref<View> _customView;
};

}  // namespace platform
