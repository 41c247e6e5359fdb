#include "Pellucor/look/VQMediaItemsTableHeaderView.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/LayoutSolver.h"

using platform::LayoutConstraint;
using platform::Ref;

const platform::ClassInfo& VQMediaItemsTableHeaderView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaItemsTableHeaderView>("VQMediaItemsTableHeaderView",
                                                                                        VQMediaTableHeaderView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaItemsTableHeaderView);

VQMediaItemsTableHeaderView::VQMediaItemsTableHeaderView(platform::Rect frame) : VQMediaTableHeaderView(frame)
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    _sort = platform::make<VQMediaItemSortButton>();
    _sort->setTitle(strings.localizedString("Sort"), platform::ControlState::normal);
    _sort->setContentEdgeInsets({0, 10, 0, 10});
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    _more = theme ? theme->buttonWithTitle(strings.localizedString("More...")) : platform::make<platform::Button>();
    if (!theme) _more->setTitle(strings.localizedString("More..."), platform::ControlState::normal);
    _count = platform::make<VQMediaThemeableLabel>();
    _count->setBackgroundColor(platform::Color::clearColor());
    _count->setOpaque(false);
    _count->setFont(platform::Font::systemFont(17));
    _count->setText({});
    for (const Ref<platform::View>& view : {Ref<platform::View>(_sort), Ref<platform::View>(_more), Ref<platform::View>(_count)}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(view);
    }
}

void VQMediaItemsTableHeaderView::setThemeStyleName(const platform::Value& name)
{
    VQMediaTableHeaderView::setThemeStyleName(name);
    _count->setThemeStyleName(name);
}

void VQMediaItemsTableHeaderView::applyThemeStyle()
{
    VQMediaTableHeaderView::applyThemeStyle();
    // The button was made by the theme of its day; a later theme gives it its own tint.
    if (const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme(); theme && _more)
        _more->setTitleColor(theme->blueTintColor(), platform::ControlState::normal);
}

void VQMediaItemsTableHeaderView::installConstraints()
{
    const std::map<std::string, Ref<platform::View>, std::less<>> views{
        {"sortButton", _sort}, {"moreButton", _more}, {"itemCountLabel", _count}};
    _spacing = isFullScreen() ? 20.0 : 10.0;
    platform::LayoutConstraints made = addConstraintsWithVisualFormat("H:|-(8.0)-[itemCountLabel]-(>=5.0@200)-[moreButton]", views);
    const auto add = [&made](const platform::LayoutConstraints& more) { made.insert(made.end(), more.begin(), more.end()); };
    Ref<platform::View> last = _more;
    if (sortTakesPart()) {
        add(addConstraintsWithVisualFormat("H:[moreButton]-(spacing)-[sortButton]", views, {{"spacing", _spacing}}));
        last = _sort;
    }
    add(addConstraintsWithVisualFormat("[lastView]-(35.0)-|", {{"lastView", last}}));
    for (const Ref<platform::View>& view : {Ref<platform::View>(_sort), Ref<platform::View>(_more), Ref<platform::View>(_count)}) {
        auto centre = platform::make<LayoutConstraint>(view.get(), LayoutConstraint::Attribute::centerY, LayoutConstraint::Relation::equal,
                                                       this, LayoutConstraint::Attribute::centerY, 1.0, 0.0);
        addConstraint(centre);
        made.push_back(centre);
    }
    _layoutConstraints = std::move(made);
}

void VQMediaItemsTableHeaderView::dropConstraints()
{
    if (_layoutConstraints.empty()) return;
    removeConstraints(_layoutConstraints);
    _layoutConstraints.clear();
    setNeedsLayout();
}

void VQMediaItemsTableHeaderView::layoutSubviews()
{
    VQMediaTableHeaderView::layoutSubviews();
    if (!_layoutConstraints.empty()) return;
    installConstraints();
    platform::LayoutSolver::solve(*this, constraints());
}
