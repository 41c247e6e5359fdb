#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/AlertView.h"

#include <cstdint>
#include <functional>

namespace platform {

/// One in-app message of the rating-prompt service: thresholds of days since the version's
/// first use, uses and significant events, and the callbacks that decide, make, present and
/// answer it. The delegate of its alert while that shows. Main thread.
class PLATFORM_API PomvelleMessage final : public Object, public AlertViewDelegate {
    QB_OBJECT(PomvelleMessage)
public:
    using ConditionsCheck = std::function<bool()>;
    using AlertMaker = std::function<Ref<AlertView>()>;
    /// Presents an interface of its own instead of the alert; true when it did.
    using AlertPresenter = std::function<bool()>;
    using AlertHandler = std::function<void(AlertView& alert, std::int64_t buttonIndex)>;

    /// A message with the default thresholds (0 days, more than 4 uses, more than 10 events).
    static Ref<PomvelleMessage> message() { return make<PomvelleMessage>(); }

    void setConditionsCheck(ConditionsCheck check) { _conditionsCheck = std::move(check); }
    void setAlert(AlertMaker maker) { _alert = std::move(maker); }
    void setAlertPresenter(AlertPresenter presenter) { _alertPresenter = std::move(presenter); }
    void setAlertHandler(AlertHandler handler) { _alertHandler = std::move(handler); }
    float daysUntilPrompt() const noexcept { return _daysUntilPrompt; }
    void setDaysUntilPrompt(float days) { _daysUntilPrompt = days; }
    std::int64_t usesUntilPrompt() const noexcept { return _usesUntilPrompt; }
    void setUsesUntilPrompt(std::int64_t uses) { _usesUntilPrompt = uses; }
    std::int64_t significantEventsUntilPrompt() const noexcept { return _significantEventsUntilPrompt; }
    void setSignificantEventsUntilPrompt(std::int64_t events) { _significantEventsUntilPrompt = events; }

    /// Enough days since the version's first use, more uses and more significant events than
    /// the thresholds, and the condition check (when set) agrees.
    bool conditionsHaveBeenMet() const;
    /// Lets the presenter show it, else shows the alert the maker gives.
    void showAlert();
    /// Takes a visible alert away without an answer (index -1).
    void hideAlert();
    bool alertIsVisible() const noexcept { return _alertView && _alertView->isVisible(); }
    const Ref<AlertView>& alertView() const noexcept { return _alertView; }

    void alertViewClickedButtonAtIndex(AlertView& alert, std::int64_t index) override;

private:
    ConditionsCheck _conditionsCheck;
    AlertMaker _alert;
    AlertPresenter _alertPresenter;
    AlertHandler _alertHandler;
    float _daysUntilPrompt = 0.0f;
    std::int64_t _usesUntilPrompt = 4;
    std::int64_t _significantEventsUntilPrompt = 10;
    Ref<AlertView> _alertView;
};

}  // namespace platform
