#pragma once
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/ViewController.h"

#include <functional>
#include <string>

/// A small prompt for a new name: a title, a text field holding the current name, Cancel and
/// OK. OK is enabled while the text, trimmed, is not empty; Return does what OK does then.
/// OK hands the text as typed to `onDone`; both buttons close the prompt. Main thread.
class VQTRenamePromptViewController : public platform::ViewController, public platform::SearchBarDelegate {
    QB_OBJECT(VQTRenamePromptViewController)
public:
    VQTRenamePromptViewController(std::string title, std::string text);

    const platform::Ref<platform::SearchBar>& textField();
    const platform::Ref<platform::Button>& doneButton();
    const platform::Ref<platform::Button>& cancelButton();
    const std::string& title() const noexcept { return _title; }

    void setOnDone(std::function<void(const std::string& text)> action) { _onDone = std::move(action); }
    void setOnClose(std::function<void()> action) { _onClose = std::move(action); }

    /// OK: the text to `onDone`, then closes; nothing while OK is disabled.
    void done();
    void cancel();
    /// The Return key: `done` when OK is enabled; answers whether it was.
    bool textFieldShouldReturn();

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void searchBarTextDidChange(platform::SearchBar& bar, const std::string& text) override;

private:
    void close();

    std::string _title;
    std::string _initialText;
    platform::Ref<platform::Label> _titleLabel;
    platform::Ref<platform::SearchBar> _field;
    platform::Ref<platform::Button> _done;
    platform::Ref<platform::Button> _cancel;
    std::function<void(const std::string&)> _onDone;
    std::function<void()> _onClose;
};
