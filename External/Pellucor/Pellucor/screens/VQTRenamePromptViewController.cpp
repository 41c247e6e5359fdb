/*
 * Asks for a name and reports it through two callbacks. OK and Return both end in done(), which
 * passes the text to _onDone and then closes; Cancel closes without reporting.
 * VQTHistorySessionViewController's text check decides both whether OK is enabled after an edit
 * and whether Return is accepted. The controls exist only once loadView has run, so their
 * accessors load the view first.
 */
#include "Pellucor/screens/VQTRenamePromptViewController.h"

#include "Pellucor/screens/VQTHistorySessionViewController.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/KeyEvent.h"

using platform::Ref;

namespace {

/// The name field: Return asks the prompt instead of only ending the typing.
class NameField final : public platform::SearchBar {
public:
    explicit NameField(VQTRenamePromptViewController& prompt) : _prompt(&prompt) {}
    bool keyPressed(const platform::KeyEvent& key) override
    {
        // Only a press while the field has the focus is taken; a key release goes to the base.
        // Return counts as handled even when the prompt refuses the text.
        if (key.isPress && isFirstResponder() && key.input == platform::KeyEvent::kReturn) {
            if (const Ref<VQTRenamePromptViewController> prompt = _prompt.lock()) prompt->textFieldShouldReturn();
            return true;
        }
        return platform::SearchBar::keyPressed(key);
    }

private:
    platform::Weak<VQTRenamePromptViewController> _prompt;
};

/// The prompt's view: title, field and the two buttons under each other.
class PromptView final : public platform::View {
public:
    void layoutSubviews() override
    {
        const platform::Rect box = bounds();
        const std::vector<Ref<platform::View>>& children = subviews();
        // The children are known by position, in the order loadView adds them: title, field,
        // Cancel, OK. Until all four are there, nothing is placed.
        if (children.size() < 4) return;
        children[0]->setFrame({12.0, 10.0, box.width - 24.0, 24.0});
        children[1]->setFrame({4.0, 40.0, box.width - 8.0, 44.0});
        // Rounded down, with the right button taking the rest, so an odd width leaves no gap: 301
        // splits into 150 and 151.
        const double half = std::floor(box.width / 2.0);
        children[2]->setFrame({0.0, 92.0, half, 40.0});
        children[3]->setFrame({half, 92.0, box.width - half, 40.0});
    }
};

}  // namespace

const platform::ClassInfo& VQTRenamePromptViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTRenamePromptViewController>("VQTRenamePromptViewController",
                                                                                           platform::ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTRenamePromptViewController);

VQTRenamePromptViewController::VQTRenamePromptViewController(std::string title, std::string text)
    : _title(std::move(title)), _initialText(std::move(text))
{
    setPreferredContentSize({300.0, 136.0});
}

const Ref<platform::SearchBar>& VQTRenamePromptViewController::textField()
{
    // Asking for the view runs loadView if needed; before that the field is null. The two button
    // accessors rely on the same step.
    view();
    return _field;
}

const Ref<platform::Button>& VQTRenamePromptViewController::doneButton()
{
    view();
    return _done;
}

const Ref<platform::Button>& VQTRenamePromptViewController::cancelButton()
{
    view();
    return _cancel;
}

void VQTRenamePromptViewController::loadView()
{
    setView(platform::make<PromptView>());
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    _titleLabel = platform::make<platform::Label>();
    _titleLabel->setFont(platform::Font::boldSystemFont(16.0));
    _titleLabel->setTextAlignment(platform::TextAlignment::center);
    _titleLabel->setText(_title);
    _field = platform::make<NameField>(*this);
    // Set before the delegate, so the first text cannot reach searchBarTextDidChange while _done
    // is still null.
    _field->setText(_initialText);
    _field->setDelegate(this);
    const auto button = [&](const char* title, void (VQTRenamePromptViewController::*action)()) {
        auto made = platform::make<platform::Button>();
        made->setTitle(strings.localizedString(title), platform::ControlState::normal);
        made->setTitleColor(platform::Color::rgb(0.0, 0.48, 1.0), platform::ControlState::normal);
        made->setTitleColor(platform::Color::white(0.7), platform::ControlState::disabled);
        // As the target is this prompt, the cast holds for both actions.
        made->addTarget(*this, [action](platform::Object& target, platform::Control&, platform::Event*) {
            (static_cast<VQTRenamePromptViewController&>(target).*action)();
        }, platform::ControlEvent::touchUpInside);
        return made;
    };
    _cancel = button("Cancel", &VQTRenamePromptViewController::cancel);
    _done = button("OK", &VQTRenamePromptViewController::done);
    // This order is what PromptView lays out by; changing it moves the controls into each other's
    // places.
    for (const Ref<platform::View>& child : std::initializer_list<Ref<platform::View>>{_titleLabel, _field, _cancel, _done}) view()->addSubview(child);
    view()->setBackgroundColor(platform::Color::white(0.97));
}

void VQTRenamePromptViewController::viewDidAppear(bool) { _field->becomeFirstResponder(); }

void VQTRenamePromptViewController::searchBarTextDidChange(platform::SearchBar&, const std::string& text)
{
    _done->setEnabled(VQTHistorySessionViewController::shouldEnableDoneButtonForText(text));
}

void VQTRenamePromptViewController::done()
{
    // Guards the calls that do not come from a tap on the button, such as Return.
    if (!_done->isEnabled()) return;
    const std::string text = _field->text();
    // The text and the action are both copied, so the callback may change the field or replace
    // _onDone. The prompt itself must outlive the call, because close() follows.
    if (const std::function<void(const std::string&)> action = _onDone) action(text);
    close();
}

void VQTRenamePromptViewController::cancel() { close(); }

bool VQTRenamePromptViewController::textFieldShouldReturn()
{
    // Refused text returns false and leaves the prompt open, with neither callback run.
    if (!VQTHistorySessionViewController::shouldEnableDoneButtonForText(_field->text())) return false;
    done();
    return true;
}

void VQTRenamePromptViewController::close()
{
    // Run from a copy, since closing may clear _onClose or release the prompt. With no action set,
    // nothing happens.
    if (const std::function<void()> action = _onClose) action();
}
