/*
 * Builds the three header controls once and lays them out for whichever header view hosts them.
 * The host first takes them as subviews through addTo, then asks install for the constraints and
 * keeps the returned list, which is what it needs to remove them again. The colour is refreshed
 * separately through applyTheme, because the button outlives the theme that made it.
 */
#include "Pellucor/look/VQMediaHeaderControls.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

using platform::LayoutConstraint;
using platform::Ref;

VQMediaHeaderControls::VQMediaHeaderControls()
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    _sort = platform::make<VQMediaItemSortButton>();
    _sort->setTitle(strings.localizedString("Sort"), platform::ControlState::normal);
    _sort->setContentEdgeInsets({0, 10, 0, 10});
    // There may be no theme yet. A theme builds the button with its title already set, whereas the
    // plain fallback button has to be given the title here.
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    _more = theme ? theme->buttonWithTitle(strings.localizedString("More...")) : platform::make<platform::Button>();
    if (!theme) _more->setTitle(strings.localizedString("More..."), platform::ControlState::normal);
    _count = platform::make<VQMediaThemeableLabel>();
    _count->setBackgroundColor(platform::Color::clearColor());
    _count->setOpaque(false);
    _count->setFont(platform::Font::systemFont(17));
    _count->setText({});
}

void VQMediaHeaderControls::addTo(platform::View& host) const
{
    for (const Ref<platform::View>& view : {Ref<platform::View>(_sort), Ref<platform::View>(_more), Ref<platform::View>(_count)}) {
        // Otherwise the frame of each control would be turned into constraints of its own, which
        // would conflict with the chain from install.
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        host.addSubview(view);
    }
}

platform::LayoutConstraints VQMediaHeaderControls::install(platform::View& host, platform::View& centre, bool withSort, double spacing) const
{
    const std::map<std::string, Ref<platform::View>, std::less<>> views{
        {"sortButton", _sort}, {"moreButton", _more}, {"itemCountLabel", _count}};
    platform::LayoutConstraints made = host.addConstraintsWithVisualFormat("H:|-(8.0)-[itemCountLabel]-(>=5.0@200)-[moreButton]", views);
    // Gathers each further batch into the one list that is returned, so that the caller can later
    // remove the whole chain.
    const auto add = [&made](const platform::LayoutConstraints& more) { made.insert(made.end(), more.begin(), more.end()); };
    Ref<platform::View> last = _more;
    if (withSort) {
        add(host.addConstraintsWithVisualFormat("H:[moreButton]-(spacing)-[sortButton]", views, {{"spacing", spacing}}));
        last = _sort;
    }
    // Only the rightmost control is tied to the edge. With the sort button that is "Sort"; without
    // it "More..." takes its place and the sort button gets no horizontal constraint at all.
    add(host.addConstraintsWithVisualFormat("[lastView]-(35.0)-|", {{"lastView", last}}));
    for (const Ref<platform::View>& view : {Ref<platform::View>(_sort), Ref<platform::View>(_more), Ref<platform::View>(_count)}) {
        auto centred = platform::make<LayoutConstraint>(view.get(), LayoutConstraint::Attribute::centerY, LayoutConstraint::Relation::equal,
                                                        &centre, LayoutConstraint::Attribute::centerY, 1.0, 0.0);
        host.addConstraint(centred);
        made.push_back(centred);
    }
    return made;
}

void VQMediaHeaderControls::applyTheme() const
{
    // Without a theme the button keeps the colour it has.
    if (const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme(); theme && _more)
        _more->setTitleColor(theme->blueTintColor(), platform::ControlState::normal);
}
