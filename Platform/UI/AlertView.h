#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/WeakInterface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class AlertView;

/// What an alert tells the object that shows it when the user answers. Main thread.
class PLATFORM_API AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    /// `index` counts the cancel button first (when there is one), then the other buttons.
    virtual void alertViewClickedButtonAtIndex(AlertView& alert, std::int64_t index) = 0;
};

/// What puts alerts on screen: the window layer, or a recording presenter in tests. The
/// presenter answers an alert by calling its `clickButtonAtIndex`. Main thread.
class PLATFORM_API AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void presentAlert(AlertView& alert) = 0;
    virtual void dismissAlert(AlertView& alert, bool animated) = 0;

    /// The presenter in use; held weakly. Without one, a shown alert is only logged.
    static WeakInterface<AlertPresenter>& installed();
};

/// A modal message with a title, a text and buttons; its tag and associated values tell its
/// delegate what the answer is about. Counted; main thread.
class PLATFORM_API AlertView : public Object {
    QB_OBJECT(AlertView)
public:
    AlertView() = default;
    AlertView(std::string title, std::string message, std::string cancelButtonTitle,
              std::vector<std::string> otherButtonTitles);

    const std::string& title() const noexcept { return _title; }
    const std::string& message() const noexcept { return _message; }
    const std::string& cancelButtonTitle() const noexcept { return _cancelButtonTitle; }
    const std::vector<std::string>& otherButtonTitles() const noexcept { return _otherButtonTitles; }
    /// 0 with a cancel button, else -1.
    std::int64_t cancelButtonIndex() const noexcept { return _cancelButtonTitle.empty() ? -1 : 0; }
    /// The index of the first other button, or -1 without one.
    std::int64_t firstOtherButtonIndex() const noexcept;
    std::int64_t tag() const noexcept { return _tag; }
    void setTag(std::int64_t tag) { _tag = tag; }
    void setDelegate(WeakInterface<AlertViewDelegate> delegate) { _delegate = std::move(delegate); }
    const WeakInterface<AlertViewDelegate>& delegate() const noexcept { return _delegate; }
    bool isVisible() const noexcept { return _visible; }

    /// Hands the alert to the installed presenter.
    void show();
    /// Takes the alert off screen as if the button had been pressed, without telling the delegate.
    void dismissWithClickedButtonIndex(std::int64_t index, bool animated);
    /// The user's answer: tells the delegate, then takes the alert off screen.
    void clickButtonAtIndex(std::int64_t index);

private:
    std::string _title;
    std::string _message;
    std::string _cancelButtonTitle;
    std::vector<std::string> _otherButtonTitles;
    std::int64_t _tag = 0;
    WeakInterface<AlertViewDelegate> _delegate;
    bool _visible = false;
};

}  // namespace platform
