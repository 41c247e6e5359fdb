/*
 * Shows the library's sources in a popover and carries the pick back to the library. Presenting
 * keeps the library weakly and the popover strongly, and makes this object the chooser's delegate;
 * the selection callback then closes that popover and switches the source. The title lookup uses
 * none of this state and searches the same item list by tag.
 */
#include "Pellucor/screens/VQMediaSourceSwitchPresenter.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/screens/VQPellucorViewController.h"

using platform::Ref;

const platform::ClassInfo& VQMediaSourceSwitchPresenter::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQMediaSourceSwitchPresenter>("VQMediaSourceSwitchPresenter", platform::Object::staticClassInfo());
    return info;
}

std::string VQMediaSourceSwitchPresenter::titleForSource(const VQPellucorViewController* library, std::int64_t tag)
{
    if (!library) return {};
    for (const Ref<VQPellucorSourceSwitchItem>& item : library->sourceSwitcherItems())
        if (item->tag() == tag) return item->name();
    return {};
}

bool VQMediaSourceSwitchPresenter::present(VQPellucorViewController* library, platform::View& anchor)
{
    if (!library) return false;
    _library = platform::Weak<VQPellucorViewController>(library);
    auto chooser = platform::make<VQPellucorSourceSwitchViewController>();
    chooser->setItems(library->sourceSwitcherItems());
    chooser->setDelegate(this);
    // An earlier popover is closed before its reference is replaced, so it does not stay up beside
    // the new one.
    if (_popover) _popover->dismiss(false);
    _popover = platform::make<platform::PopoverController>(chooser);
    // The bubble's edge and arrow in the chooser's ground.
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (theme) _popover->setBackgroundColor(theme->popoverBackgroundColor());
    return _popover->presentFromRect(anchor.bounds(), anchor, platform::PopoverArrow::any, true);
}

void VQMediaSourceSwitchPresenter::librarySourceSwitchViewControllerItemWasSelected(VQPellucorSourceSwitchViewController&,
                                                                                    const Ref<VQPellucorSourceSwitchItem>& item)
{
    if (_popover) _popover->dismiss(true);
    // The library may have gone while the chooser was up; the pick then just closes the popover.
    const Ref<VQPellucorViewController> library = _library.lock();
    if (library && item) library->setCurrentSource(static_cast<std::int32_t>(item->tag()), true, true);
}
