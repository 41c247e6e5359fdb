#include "Pellucor/look/VQMediaItemsTableHeaderView.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

using platform::Ref;

const platform::ClassInfo& VQMediaItemsTableHeaderView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaItemsTableHeaderView>("VQMediaItemsTableHeaderView", VQMediaThemeableView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaItemsTableHeaderView);

VQMediaItemsTableHeaderView::VQMediaItemsTableHeaderView(platform::Rect frame) : VQMediaThemeableView(frame)
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    _count = platform::make<platform::Label>();
    _count->setFont(platform::Font::systemFont(14.0));
    _count->setBackgroundColor(platform::Color::clearColor());
    _sort = platform::make<platform::Button>();
    _sort->setTitle(strings.localizedString("Sort"), platform::ControlState::normal);
    _more = platform::make<platform::Button>();
    _more->setTitle(strings.localizedString("More..."), platform::ControlState::normal);
    addSubview(_count);
    addSubview(_sort);
    addSubview(_more);
    applyColours();
}

void VQMediaItemsTableHeaderView::setSortActive(bool active)
{
    _sort->setSelected(active);
    applyColours();
}

void VQMediaItemsTableHeaderView::applyColours()
{
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    const Ref<platform::Color> text = theme && theme->secondaryTextColor() ? theme->secondaryTextColor() : platform::Color::white(0.45);
    const Ref<platform::Color> tint = theme ? theme->itunesTintColor() : platform::Color::rgb(0.0, 0.48, 1.0);
    if (theme && theme->viewBackgroundColor()) setBackgroundColor(theme->viewBackgroundColor());
    _count->setTextColor(text);
    _sort->setTitleColor(tint, platform::ControlState::normal);
    _sort->setTitleColor(tint, platform::ControlState::selected);
    _more->setTitleColor(tint, platform::ControlState::normal);
    // A sort in force: the button's title in bold.
    _sort->titleLabel()->setFont(_sort->isSelected() ? platform::Font::boldSystemFont(15.0) : platform::Font::systemFont(15.0));
}

void VQMediaItemsTableHeaderView::layoutSubviews()
{
    const platform::Rect box = bounds();
    _count->setFrame({15.0, 0.0, box.width / 2.0 - 15.0, box.height});
    _more->setFrame({box.width - 80.0, 0.0, 70.0, box.height});
    _sort->setFrame({box.width - 140.0, 0.0, 56.0, box.height});
}
