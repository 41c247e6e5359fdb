/*
 * Builds a bar item from a title or a custom view and delivers its action, either to the target
 * given at construction or to a receiver found along the sender's responder chain.
 */
#include "Platform/UI/BarButtonItem.h"

#include "Platform/UI/Responder.h"
#include "Platform/UI/View.h"

namespace platform {

const ClassInfo& BarButtonItem::staticClassInfo()
{
    static const auto info = ClassInfo::describe<BarButtonItem>("BarButtonItem", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(BarButtonItem);

// `_hasTarget` is kept beside the weak reference because an empty reference alone can't tell a
// dead target from none given.
BarButtonItem::BarButtonItem(std::string title, Style style, Responder* target, std::string action)
    : _title(std::move(title)), _style(style), _target(target), _hasTarget(target != nullptr), _action(std::move(action))
{
}

BarButtonItem::BarButtonItem(Ref<View> customView) : _customView(std::move(customView)) {}

Ref<Responder> BarButtonItem::target() const
{
    return _target.lock();
}

bool BarButtonItem::send(const Responder& from)
{
    if (_action.empty()) return false;
    Ref<Responder> receiver;
    if (_hasTarget) {
        receiver = _target.lock();
        // A dead or refusing target ends in false; the chain isn't tried instead.
        if (receiver && !receiver->canPerformAction(_action, this)) receiver = nullptr;
    } else {
        receiver = from.targetForAction(_action, this);
    }
    if (!receiver) return false;
    receiver->performAction(_action, this);
    return true;
}

}  // namespace platform
