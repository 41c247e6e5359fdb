#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

#include <string>

namespace platform {

class SearchBar;

/// Hears what the user does in a search bar.
class PLATFORM_API SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarTextDidBeginEditing(SearchBar& bar) {}
    virtual void searchBarTextDidChange(SearchBar& bar, const std::string& text) {}
    virtual void searchBarResultsListButtonClicked(SearchBar& bar) {}
};

/// A rounded field for a search text: a tap makes it the first responder and begins editing,
/// typed keys change the text (backspace takes the last character, escape ends editing), and
/// the delegate hears each step. Shows its placeholder while the text is empty. Main thread.
class PLATFORM_API SearchBar : public View {
    QB_OBJECT(SearchBar)
public:
    explicit SearchBar(Rect frame = {});

    const std::string& text() const noexcept { return _text; }
    /// Sets the text without telling the delegate.
    void setText(std::string text);
    const std::string& placeholder() const noexcept { return _placeholder; }
    void setPlaceholder(std::string placeholder);
    /// The colour of the typed text.
    void setTextColor(Ref<Color> color);
    SearchBarDelegate* delegate() const noexcept { return _delegate; }
    void setDelegate(SearchBarDelegate* delegate) { _delegate = delegate; }
    const Ref<Label>& textLabel() const noexcept { return _label; }

    /// Typing as the keyboard does it: the text grows by `input` and the delegate is told.
    void insertText(const std::string& input);
    void deleteBackward();

    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool acceptsTextInput() const override { return isFirstResponder(); }
    bool keyPressed(const KeyEvent& key) override;
    void touchesEnded(const TouchSet& touches, Event& event) override;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override { return {size.width, 44.0}; }

private:
    void show();

    std::string _text;
    std::string _placeholder;
    Ref<View> _field;
    Ref<Label> _label;
    Ref<Color> _textColor;
    SearchBarDelegate* _delegate = nullptr;
};

}  // namespace platform
