/*
 * Ties a text field to an alert's first other button: each text change reported by the field asks
 * isFirstOtherButtonEnabled again and passes the answer to the button. The alert is the field's
 * delegate from construction until its destructor clears it.
 */
#include "Platform/UI/TextInputAlertView.h"

#include "Platform/UI/Control.h"
#include "Platform/UI/TextField.h"

namespace platform {

const ClassInfo& TextInputAlertView::staticClassInfo()
{
    static const auto info = ClassInfo::describe<TextInputAlertView>("TextInputAlertView", AlertView::staticClassInfo());
    return info;
}

TextInputAlertView::TextInputAlertView(std::string title, std::string message, std::string cancelButtonTitle,
                                       std::vector<std::string> otherButtonTitles)
    : AlertView(std::move(title), std::move(message), std::move(cancelButtonTitle), std::move(otherButtonTitles)),
      _textField(make<TextField>())
{
    _textField->setDelegate(this);
}

TextInputAlertView::~TextInputAlertView()
{
    _textField->setDelegate(nullptr);
}

void TextInputAlertView::showFirstOtherButtonIn(Control& button)
{
    // Held weakly, so once the button is gone the update does nothing. Updating at once gives the
    // button its right state before any typing.
    _firstOtherButton = Weak<Control>(&button);
    updateFirstOtherButton();
}

void TextInputAlertView::searchBarTextDidChange(SearchBar&, const std::string&)
{
    updateFirstOtherButton();
}

void TextInputAlertView::updateFirstOtherButton()
{
    if (const Ref<Control> button = _firstOtherButton.lock()) button->setEnabled(isFirstOtherButtonEnabled());
}

bool TextInputAlertView::answerWithFirstOtherButton()
{
    // A negative index means there is no such button. False tells the caller that nothing was
    // clicked.
    if (firstOtherButtonIndex() < 0 || !isFirstOtherButtonEnabled()) return false;
    clickButtonAtIndex(firstOtherButtonIndex());
    return true;
}

}  // namespace platform
