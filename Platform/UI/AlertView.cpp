/*
 * Carries an alert from being shown to being answered: show() hands it to the installed presenter,
 * whose answer comes back through clickButtonAtIndex, which tells the delegate and then dismisses.
 * Presenter and delegate are held weakly and locked for each use, so either may be gone by then.
 */
#include "Platform/UI/AlertView.h"

#include "Platform/Foundation/Log.h"

namespace platform {

WeakInterface<AlertPresenter>& AlertPresenter::installed()
{
    static WeakInterface<AlertPresenter> presenter;
    return presenter;
}

const ClassInfo& AlertView::staticClassInfo()
{
    static const auto info = ClassInfo::describe<AlertView>("AlertView", Object::staticClassInfo());
    return info;
}

AlertView::AlertView(std::string title, std::string message, std::string cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : _title(std::move(title)),
      _message(std::move(message)),
      _cancelButtonTitle(std::move(cancelButtonTitle)),
      _otherButtonTitles(std::move(otherButtonTitles))
{
}

std::int64_t AlertView::firstOtherButtonIndex() const noexcept
{
    if (_otherButtonTitles.empty()) return -1;
    // The cancel button, when there is one, takes index 0 and moves the others up by one.
    return _cancelButtonTitle.empty() ? 0 : 1;
}

void AlertView::show()
{
    // Set before presenting, so that a presenter answering from within presentAlert can already
    // dismiss the alert.
    _visible = true;
    if (const auto presenter = AlertPresenter::installed().lock()) presenter->presentAlert(*this);
    else log("Alert: %@ — %@", _title, _message);
}

void AlertView::dismissWithClickedButtonIndex(std::int64_t, bool animated)
{
    // Does nothing when the delegate has dismissed the alert itself during the click.
    if (!_visible) return;
    _visible = false;
    if (const auto presenter = AlertPresenter::installed().lock()) presenter->dismissAlert(*this, animated);
}

void AlertView::clickButtonAtIndex(std::int64_t index)
{
    const Ref<AlertView> keep(this);  // the delegate may drop its last reference
    if (const auto delegate = _delegate.lock()) delegate->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

}  // namespace platform
