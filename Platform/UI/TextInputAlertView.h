#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/SearchBar.h"

#include <functional>

namespace platform {

class Control;
class TextField;

/// An alert that asks for one line of text: a text field under its message, focused while
/// it shows, whose return key answers with the first other button. That button (and return)
/// answers only while `firstOtherButtonEnabledWhen` says so, and is drawn dimmed otherwise.
/// Main thread.
class PLATFORM_API TextInputAlertView final : public AlertView, private SearchBarDelegate {
    QB_OBJECT(TextInputAlertView)
public:
    using EnabledCheck = std::function<bool(const TextInputAlertView& alert)>;

    TextInputAlertView(std::string title, std::string message, std::string cancelButtonTitle,
                       std::vector<std::string> otherButtonTitles);
    ~TextInputAlertView() override;

    const Ref<TextField>& textField() const noexcept { return _textField; }
    /// Asked when the alert comes on screen and after each change of the text; none answers yes.
    void setFirstOtherButtonEnabledWhen(EnabledCheck check) { _enabledCheck = std::move(check); }
    bool isFirstOtherButtonEnabled() const { return !_enabledCheck || _enabledCheck(*this); }
    /// The user's answer with the first other button, when it may answer now; whether it did.
    bool answerWithFirstOtherButton();
    /// The presenter's button for the first other button: enabled exactly while it may answer.
    void showFirstOtherButtonIn(Control& button);

private:
    void searchBarTextDidChange(SearchBar& bar, const std::string& text) override;
    void updateFirstOtherButton();

    Ref<TextField> _textField;
    EnabledCheck _enabledCheck;
    Weak<Control> _firstOtherButton;
};

}  // namespace platform
