/*
 * Tests a message's thresholds against the counts Pomvelle keeps in the settings, then shows its
 * alert and passes the answer on. The alert is held from showAlert until it is answered or hidden.
 */
#include "Platform/UI/PomvelleMessage.h"

#include "Platform/Foundation/Date.h"
#include "Platform/UI/Pomvelle.h"

namespace platform {

const ClassInfo& PomvelleMessage::staticClassInfo()
{
    static const auto info = ClassInfo::describe<PomvelleMessage>("PomvelleMessage", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(PomvelleMessage);

bool PomvelleMessage::conditionsHaveBeenMet() const
{
    // A first use of 0 reads as long ago, so the days hold at once.
    const double since = Date::now().timeIntervalSince1970() - Pomvelle::storedDate(Pomvelle::kFirstUseDateKey);
    // The counts must exceed their thresholds: with 4, the fifth use is the first to pass. Half a
    // day means 43200 seconds. The callback runs last, once the thresholds hold.
    return since >= static_cast<double>(_daysUntilPrompt) * 86400.0 && Pomvelle::storedCount(Pomvelle::kUseCountKey) > _usesUntilPrompt &&
           Pomvelle::storedCount(Pomvelle::kSignificantEventCountKey) > _significantEventsUntilPrompt &&
           (!_conditionsCheck || _conditionsCheck());
}

void PomvelleMessage::showAlert()
{
    if (_alertPresenter && _alertPresenter()) return;
    if (!_alert) return;
    _alertView = _alert();
    if (!_alertView) return;
    _alertView->setDelegate(WeakInterface<AlertViewDelegate>(this));
    _alertView->show();
}

void PomvelleMessage::hideAlert()
{
    if (!alertIsVisible()) return;
    // Moved out first, so the message no longer counts as visible while the alert is dismissed.
    const Ref<AlertView> alert = std::move(_alertView);
    alert->dismissWithClickedButtonIndex(-1, false);
}

void PomvelleMessage::alertViewClickedButtonAtIndex(AlertView& alert, std::int64_t index)
{
    // The handler may release the last other reference to this message.
    const Ref<PomvelleMessage> keep = retained(this);
    if (_alertHandler) _alertHandler(alert, index);
    // The handler may have shown a new alert, which must stay.
    if (_alertView.get() == &alert) _alertView = nullptr;
}

}  // namespace platform
