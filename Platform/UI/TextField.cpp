#include "Platform/UI/TextField.h"


namespace platform {

const ClassInfo& TextField::staticClassInfo()
{
    static const auto info = ClassInfo::describe<TextField>("TextField", SearchBar::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(TextField);

TextField::TextField(Rect frame) : SearchBar(frame) {}

bool TextField::resignFirstResponder()
{
    const bool wasEditing = isFirstResponder();
    if (!SearchBar::resignFirstResponder()) return false;
    if (wasEditing && _didEnd) _didEnd(*this);
    return true;
}

}  // namespace platform
