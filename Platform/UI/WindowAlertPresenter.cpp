/*
 * Shows alerts one at a time as a panel built from views inside a window. An alert joins a queue;
 * showNext takes the front one, stacks its texts, field and buttons downwards, and puts the panel
 * on a cover over the window. A button or the Return key answers the alert, and dismissAlert takes
 * the cover away and moves on to the next. The buttons reach the alert through the presenter's
 * current alert, so that must be set while a panel is up.
 */
#include "Platform/UI/WindowAlertPresenter.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TextInputAlertView.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

constexpr double kAlertMargin = 20.0;
constexpr double kAlertGap = 10.0;
constexpr double kAlertButtonHeight = 34.0;
constexpr double kAlertButtonWidth = 110.0;
constexpr double kAlertFieldHeight = 34.0;

/// The dimmed cover over the whole window; it keeps the panel in its middle.
class AlertCoverView final : public View {
public:
    explicit AlertCoverView(Ref<View> panel) : _panel(std::move(panel)) { addSubview(_panel); }

    void layoutSubviews() override
    {
        // Follows the parent's size first, since the centring below uses the cover's own bounds.
        if (const Ref<View> parent = superview()) setFrame(parent->bounds());
        const Rect area = bounds();
        const Rect panel = _panel->frame();
        // A 420-point panel in a 1000-point window lies at 290. In a window smaller than the panel
        // the offset stops at 0, so the panel's top left corner stays in view.
        _panel->setFrame(Rect{std::max(0.0, (area.width - panel.width) / 2), std::max(0.0, (area.height - panel.height) / 2),
                              panel.width, panel.height});
    }

private:
    Ref<View> _panel;
};

Ref<Label> panelLabel(const std::string& text, Ref<Font> font, double top)
{
    auto label = make<Label>();
    label->setText(text);
    label->setFont(std::move(font));
    label->setTextColor(Color::white(0.95));
    label->setTextAlignment(TextAlignment::center);
    label->setNumberOfLines(0);
    // 420 less two margins of 20 leaves 380 points. The text is measured at that width with ample
    // height, and the height is rounded up so that the last line is not cut.
    const double width = WindowAlertPresenter::kPanelWidth - 2 * kAlertMargin;
    const Size fits = label->sizeThatFits(Size{width, 10000.0});
    label->setFrame(Rect{kAlertMargin, top, width, std::ceil(fits.height)});
    return label;
}

}  // namespace

const ClassInfo& WindowAlertPresenter::staticClassInfo()
{
    static const auto info = ClassInfo::describe<WindowAlertPresenter>("WindowAlertPresenter", Object::staticClassInfo());
    return info;
}

WindowAlertPresenter::WindowAlertPresenter(Window& window) : _window(&window) {}

WindowAlertPresenter::~WindowAlertPresenter()
{
    // The buttons on the cover have this presenter as their target, so they must not stay in the
    // window after it.
    if (_cover) _cover->removeFromSuperview();
}

void WindowAlertPresenter::presentAlert(AlertView& alert)
{
    // Queued even when nothing is showing: showNext always takes from the queue, which keeps the
    // order of arrival.
    _waiting.emplace_back(&alert);
    if (!_current) showNext();
}

void WindowAlertPresenter::dismissAlert(AlertView& alert, bool)
{
    // An alert that is still waiting just leaves the queue; the one on screen is untouched.
    if (_current.get() != &alert) {
        std::erase_if(_waiting, [&](const Ref<AlertView>& waiting) { return waiting.get() == &alert; });
        return;
    }
    if (const auto input = dynamicRefCast<TextInputAlertView>(_current)) {
        const Ref<TextField>& field = input->textField();
        // The field belongs to the alert and can outlive this panel, so its Return handler and its
        // hold on the keys are taken back.
        field->setShouldReturnHandler(nullptr);
        field->resignFirstResponder();
    }
    if (_cover) _cover->removeFromSuperview();
    // The cover goes at the next dismissal or with the presenter, not now: the answer comes
    // from inside one of its buttons' actions.
    _retiredCover = std::exchange(_cover, nullptr);
    // This may release the last reference to the alert, so `alert` must not be used from here on.
    // Clearing it also lets the presenter go idle when showNext finds nothing waiting.
    _current = nullptr;
    showNext();
}

void WindowAlertPresenter::showNext()
{
    const Ref<Window> window = _window.lock();
    // With the window gone the waiting alerts stay in the queue and none becomes current.
    if (!window || _waiting.empty()) return;
    _current = _waiting.front();
    _waiting.pop_front();

    auto panel = make<View>();
    panel->setBackgroundColor(Color::white(0.16, 0.97));
    // `top` is where the next part goes. A title 22 points high takes 20 to 42 and moves it to 52;
    // an empty title or message takes no room.
    double top = kAlertMargin;
    if (!_current->title().empty()) {
        auto title = panelLabel(_current->title(), Font::boldSystemFont(17.0), top);
        top = title->frame().maxY() + kAlertGap;
        panel->addSubview(title);
    }
    if (!_current->message().empty()) {
        auto message = panelLabel(_current->message(), Font::systemFont(14.0), top);
        top = message->frame().maxY() + kAlertGap;
        panel->addSubview(message);
    }
    const auto input = dynamicRefCast<TextInputAlertView>(_current);
    const Ref<TextField> field = input ? input->textField() : nullptr;
    if (field) {
        field->setFrame(Rect{kAlertMargin, top, kPanelWidth - 2 * kAlertMargin, kAlertFieldHeight});
        field->setBackgroundColor(Color::whiteColor());
        // Return answers with the first other button, when it may.
        field->setShouldReturnHandler([weak = Weak<TextInputAlertView>(input.get())](TextField&) {
            // Held weakly because the alert holds the field and the field holds this handler: a
            // strong reference would be a cycle. When the alert is gone, Return reports false.
            const Ref<TextInputAlertView> alert = weak.lock();
            return alert && alert->answerWithFirstOtherButton();
        });
        top = field->frame().maxY() + kAlertGap;
        panel->addSubview(field);
    }

    // The buttons in their answer order, the cancel button first; centred as one row.
    std::vector<std::string> titles;
    // A title's place in this list becomes its button's tag: with a cancel button the other
    // buttons start at 1, without one at 0.
    if (!_current->cancelButtonTitle().empty()) titles.push_back(_current->cancelButtonTitle());
    titles.insert(titles.end(), _current->otherButtonTitles().begin(), _current->otherButtonTitles().end());
    // An alert without buttons still has a way out, which answers nothing.
    const bool answerless = titles.empty();
    if (answerless) titles.push_back("OK");
    // One row when the buttons fit side by side, else one above the other at the panel's width
    // (a sheet of choices).
    const double count = static_cast<double>(titles.size());
    // Three buttons need 3 * 110 + 2 * 10 = 350 points, fit in 380 and start at 35. Four need 470,
    // so they are stacked, each 380 wide.
    const double rowWidth = count * kAlertButtonWidth + (count - 1) * kAlertGap;
    const bool inRow = rowWidth <= kPanelWidth - 2 * kAlertMargin;
    const double width = inRow ? kAlertButtonWidth : kPanelWidth - 2 * kAlertMargin;
    double left = inRow ? (kPanelWidth - rowWidth) / 2 : kAlertMargin;
    top += kAlertGap;
    for (std::size_t index = 0; index < titles.size(); ++index) {
        auto button = make<Button>(Rect{left, top, width, kAlertButtonHeight});
        button->setTitle(titles[index], ControlState::normal);
        button->setTitleColor(Color::white(1.0), ControlState::normal);
        button->setTitleColor(Color::white(0.6), ControlState::highlighted);
        button->setTitleColor(Color::white(1.0, 0.35), ControlState::disabled);
        button->setBackgroundColor(Color::rgb(0.22, 0.45, 0.85));
        // The fallback button gets -1, as 0 would name a real button.
        button->setTag(answerless ? -1 : static_cast<std::int64_t>(index));
        button->addTarget(*this, [](Object& target, Control& sender, Event*) {
            // Read at the time of the press and held in a local reference, because answering can
            // clear the presenter's own.
            const Ref<AlertView> alert = static_cast<WindowAlertPresenter&>(target)._current;
            if (!alert) return;
            // -1 closes the alert with no button chosen. The first other button of a text alert
            // takes the same way as the Return key; the rest go by index.
            if (sender.tag() < 0) alert->dismissWithClickedButtonIndex(-1, true);
            else if (const auto input = dynamicRefCast<TextInputAlertView>(alert); input && sender.tag() == input->firstOtherButtonIndex())
                input->answerWithFirstOtherButton();
            else alert->clickButtonAtIndex(sender.tag());
        }, ControlEvent::touchUpInside);
        panel->addSubview(button);
        // Left out for the fallback button, whose index 0 could be mistaken for the first other
        // button.
        if (input && !answerless && static_cast<std::int64_t>(index) == input->firstOtherButtonIndex()) input->showFirstOtherButtonIn(*button);
        // Stacked buttons move `top` only between buttons, so after the loop it is the last
        // button's top in both layouts and the panel's height below adds one button height.
        if (inRow) left += kAlertButtonWidth + kAlertGap;
        else if (index + 1 < titles.size()) top += kAlertButtonHeight + kAlertGap;
    }
    // The size must be set before the cover lays out, as the cover centres the panel by it.
    panel->setFrame(Rect{0.0, 0.0, kPanelWidth, top + kAlertButtonHeight + kAlertMargin});

    _cover = make<AlertCoverView>(panel);
    _cover->setBackgroundColor(Color::white(0.0, 0.45));
    _cover->setFrame(window->bounds());
    window->addSubview(_cover);
    _cover->setNeedsLayout();
    // Comes last, when the field is already in the window's tree.
    if (field) field->becomeFirstResponder();
}

}  // namespace platform
