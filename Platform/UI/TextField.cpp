#include "Platform/UI/TextField.h"

#include "Platform/UI/KeyEvent.h"


namespace platform {

const ClassInfo& TextField::staticClassInfo()
{
    static const auto info = ClassInfo::describe<TextField>("TextField", SearchBar::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(TextField);

TextField::TextField(Rect frame) : SearchBar(frame) {}

bool TextField::keyPressed(const KeyEvent& key)
{
    if (key.isPress && isFirstResponder() && key.input == KeyEvent::kReturn && _shouldReturn) {
        // The handler may take the field off screen and drop itself: both are kept until the
        // answer is in.
        const Ref<TextField> keep(this);
        const auto handler = _shouldReturn;
        if (handler(*this)) resignFirstResponder();
        return true;
    }
    return SearchBar::keyPressed(key);
}

bool TextField::resignFirstResponder()
{
    const bool wasEditing = isFirstResponder();
    if (!SearchBar::resignFirstResponder()) return false;
    if (wasEditing && _didEnd) _didEnd(*this);
    return true;
}

}  // namespace platform
