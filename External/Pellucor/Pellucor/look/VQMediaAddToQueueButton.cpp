#include "Pellucor/look/VQMediaAddToQueueButton.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

const platform::ClassInfo& VQMediaAddToQueueButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaAddToQueueButton>("VQMediaAddToQueueButton", VQMediaThemeableButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaAddToQueueButton);

VQMediaAddToQueueButton::VQMediaAddToQueueButton()
{
    titleLabel()->setFont(platform::Font::systemFont(12.0));
    setTitle(platform::LocalizedStrings::main().localizedString("Queue"), platform::ControlState::normal);
    setTitleColor(platform::Color::rgb(67.0 / 255.0, 67.0 / 255.0, 67.0 / 255.0), platform::ControlState::normal);
}

void VQMediaAddToQueueButton::setInQueue(bool inQueue)
{
    willChangeValueForKey("inQueue");
    _inQueue = inQueue;
    didChangeValueForKey("inQueue");
    setTitle(platform::LocalizedStrings::main().localizedString(inQueue ? "Queued" : "Queue"), platform::ControlState::normal);
    setNeedsLayout();
}
