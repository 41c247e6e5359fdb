#include "Pellucor/look/VQMediaTrackCell.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"

const platform::ClassInfo& VQMediaTrackCell::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaTrackCell>("VQMediaTrackCell", VQMediaItemCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaTrackCell);

VQMediaTrackCell::VQMediaTrackCell(std::string reuseIdentifier) : VQMediaItemCell(std::move(reuseIdentifier))
{
    _delete = platform::make<platform::Button>();
    _delete->setTitle(platform::LocalizedStrings::main().localizedString("Delete"), platform::ControlState::normal);
    _delete->setTitleColor(platform::Color::whiteColor(), platform::ControlState::normal);
    _delete->setBackgroundColor(platform::Color::rgb(0.92, 0.23, 0.19));
    _delete->setHidden(true);
    _delete->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        auto& cell = static_cast<VQMediaTrackCell&>(target);
        if (const std::function<void(VQMediaTrackCell&)> action = cell._deleteAction) action(cell);
    }, platform::ControlEvent::touchUpInside);
    addSubview(_delete);
}

void VQMediaTrackCell::setShowsDeleteButton(bool shows)
{
    _delete->setHidden(!shows);
    contextMenuButton()->setHidden(shows);
    setNeedsLayout();
}

void VQMediaTrackCell::layoutSubviews()
{
    VQMediaItemCell::layoutSubviews();
    const platform::Rect box = bounds();
    _delete->setFrame({box.width - kDeleteButtonWidth, 0.0, kDeleteButtonWidth, box.height});
}
