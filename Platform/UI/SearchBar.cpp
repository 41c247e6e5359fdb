/*
 * Keeps the search text in _text and mirrors it into a label: a change of text, placeholder or
 * colour ends in show(), which picks what the label displays. Keys arrive in keyPressed(), which
 * edits through insertText() and deleteBackward(); these two tell the delegate, while setText()
 * does not. No caret position is kept, so editing happens at the end of the text.
 */
#include "Platform/UI/SearchBar.h"

#include "Platform/UI/Font.h"
#include "Platform/UI/KeyEvent.h"
#include "Platform/UI/Layer.h"

namespace platform {

const ClassInfo& SearchBar::staticClassInfo()
{
    static const auto info = ClassInfo::describe<SearchBar>("SearchBar", View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(SearchBar);

SearchBar::SearchBar(Rect frame) : View(frame)
{
    _field = make<View>();
    _field->setBackgroundColor(Color::white(0.0, 0.08));
    _field->layer()->setCornerRadius(6.0);
    addSubview(_field);
    _label = make<Label>();
    _label->setFont(Font::systemFont(14.0));
    _field->addSubview(_label);
    // Must come after _label is made, since show() writes to it.
    show();
}

void SearchBar::setText(std::string text)
{
    _text = std::move(text);
    show();
}

void SearchBar::setPlaceholder(std::string placeholder)
{
    _placeholder = std::move(placeholder);
    show();
}

void SearchBar::setTextColor(Ref<Color> color)
{
    _textColor = std::move(color);
    show();
}

void SearchBar::show()
{
    const bool empty = _text.empty();
    _label->setText(empty ? _placeholder : _text);
    _label->setTextColor(empty ? Color::white(0.55) : (_textColor ? _textColor : Color::blackColor()));
}

void SearchBar::insertText(const std::string& input)
{
    _text += input;
    show();
    if (_delegate) _delegate->searchBarTextDidChange(*this, _text);
}

void SearchBar::deleteBackward()
{
    // Stops before size() - 1 could wrap around, and spares the delegate a change that did not
    // happen.
    if (_text.empty()) return;
    // Whole UTF-8 characters go.
    std::size_t cut = _text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(_text[cut]) & 0xC0) == 0x80) --cut;
    // With "aé" (bytes 61 C3 A9) the cut starts at 2, steps back over the continuation byte A9 to
    // 1, and both bytes of the é go.
    _text.erase(cut);
    show();
    if (_delegate) _delegate->searchBarTextDidChange(*this, _text);
}

bool SearchBar::becomeFirstResponder()
{
    // Read before the base call changes it, so a second tap during editing does not announce the
    // beginning again.
    const bool was = isFirstResponder();
    if (!View::becomeFirstResponder()) return false;
    if (!was && _delegate) _delegate->searchBarTextDidBeginEditing(*this);
    return true;
}

namespace {

/// A key that types a character: not one of the named keys, no shortcut modifier.
bool isTyped(const KeyEvent& key)
{
    for (const std::string* named : {&KeyEvent::kUpArrow, &KeyEvent::kDownArrow, &KeyEvent::kLeftArrow, &KeyEvent::kRightArrow, &KeyEvent::kTab})
        if (key.input == *named) return false;
    // Four bytes is the longest UTF-8 form of one character. The unsigned cast matters where char
    // is signed: a lead byte such as C3 would be negative there and fail the test against 0x20.
    return !key.input.empty() && key.input.size() <= 4 && static_cast<unsigned char>(key.input[0]) >= 0x20 &&
           (key.modifiers & (KeyEvent::control | KeyEvent::command)) == 0;
}

}  // namespace

bool SearchBar::keyPressed(const KeyEvent& key)
{
    if (!key.isPress || !isFirstResponder()) return View::keyPressed(key);
    if (key.input == KeyEvent::kBackspace) deleteBackward();
    else if (key.input == KeyEvent::kEscape || key.input == KeyEvent::kReturn) resignFirstResponder();
    else if (isTyped(key))
        insertText(key.input);
    else return View::keyPressed(key);
    return true;
}

void SearchBar::touchesEnded(const TouchSet&, Event&)
{
    becomeFirstResponder();
}

void SearchBar::layoutSubviews()
{
    const Rect box = bounds();
    _field->setFrame({8.0, 7.0, std::max(0.0, box.width - 16.0), std::max(0.0, box.height - 14.0)});
    // These are the field's own coordinates: the field is already 16 narrower than the bar, and 8
    // on each side makes 32. A bar 320 wide gives a field of 304 and a label of 288.
    _label->setFrame({8.0, 0.0, std::max(0.0, box.width - 32.0), std::max(0.0, box.height - 14.0)});
}

}  // namespace platform
