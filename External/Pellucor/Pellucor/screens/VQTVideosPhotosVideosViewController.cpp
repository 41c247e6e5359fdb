/*
 * Shows the user's own videos and swaps the base list's placeholder for an access notice when the
 * photo group reports that reading was denied. loadView() lets the base build the view, then sets
 * the tiles and the placeholder. updatePlaceholderState() asks isAccessDenied(), which reads the
 * error of the current presentation, and the notice's button leads to reloadVideos(), which starts
 * a new load on the group.
 */
#include "Pellucor/screens/VQTVideosPhotosVideosViewController.h"

#include "Pellucor/look/VQTPhotosVideoCollectionViewCell.h"
#include "Pellucor/sources/KWTPhotosAssetCollectionGroup.h"
#include "Pellucor/sources/KWTVideosSource.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Window.h"

using platform::Ref;

const platform::ClassInfo& VQTVideosPhotosVideosViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTVideosPhotosVideosViewController>(
        "VQTVideosPhotosVideosViewController", VQTVideosMediaGroupViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTVideosPhotosVideosViewController);

VQTVideosPhotosVideosViewController::VQTVideosPhotosVideosViewController()
    : VQTVideosMediaGroupViewController(KWTVideosPhotosVideosGroupTypeIdentifier, std::string(kPersistenceKey))
{
}

void VQTVideosPhotosVideosViewController::loadView()
{
    VQTVideosMediaGroupViewController::loadView();
    registerVideoTileClass<VQTPhotosVideoCollectionViewCell>();
    // The tile size and the placeholder wait for the base's loadView(): tileSize() reads the width
    // class of a loaded view, and updatePlaceholderState() returns at once without one.
    applyTileSize();
    updatePlaceholderState();
}

platform::Size VQTVideosPhotosVideosViewController::tileSize()
{
    // The view is looked at only once loaded, so asking for a size does not force it to load. A
    // phone in a regular width gets 321 x 187, like a tablet.
    const bool regular = isViewLoaded() && platform::horizontalSizeClassOf(*view()) == platform::UserInterfaceSizeClass::regular;
    return platform::DeviceProfile::current().isTablet() || regular ? kRegularTileSize : kCompactTileSize;
}

Ref<platform::CollectionViewCell> VQTVideosPhotosVideosViewController::cellForItemAtIndexPath(platform::CollectionView& view,
                                                                                          const platform::IndexPath& indexPath)
{
    // The call names VQTMediaGroupViewController, so an override in the direct base would be
    // passed over.
    Ref<platform::CollectionViewCell> cell = VQTMediaGroupViewController::cellForItemAtIndexPath(view, indexPath);
    // The thumbnail fills its tile and no more.
    if (cell) cell->setClipsToBounds(true);
    return cell;
}

bool VQTVideosPhotosVideosViewController::isAccessDenied() const
{
    const Ref<KWCMediaGroupPresentation>& presentation = mediaGroupPresentation();
    const std::optional<platform::Error>& error = presentation ? presentation->error() : std::nullopt;
    // Domain and code must both match, as codes of different domains may share a number. Without a
    // presentation or an error the answer is false.
    return error && error->domain() == KWTPhotosErrorDomain && error->code() == KWTPhotosErrorAuthorizationDenied;
}

void VQTVideosPhotosVideosViewController::updatePlaceholderState()
{
    if (!isViewLoaded()) return;
    if (!isAccessDenied()) {
        VQTVideosMediaGroupViewController::updatePlaceholderState();
        return;
    }
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    const Ref<VQMediaPlaceholderView>& placeholder = placeholderView();
    placeholder->setThemeStyleName(platform::Value(themePrefix() + "PlaceholderViewErrorStyles"));
    placeholder->label()->setText(strings.localizedString(kDeniedTitleKey));
    placeholder->subLabel()->setText(strings.localizedString(kDeniedMessageKey));
    placeholder->setShowImageIniPhoneLandscape(false);
    placeholder->actionButton()->setNormalTitle(strings.localizedString("Try Again"));
    // This method can run many times on one button, so the old target goes first; otherwise one
    // tap could start several loads.
    placeholder->actionButton()->removeTarget(this);
    placeholder->actionButton()->addTarget(*this, &VQTVideosPhotosVideosViewController::reloadVideos, platform::ControlEvent::touchUpInside);
    showPlaceholderLabel(true, static_cast<bool>(view()->window()));
}

void VQTVideosPhotosVideosViewController::reloadVideos(platform::Control&)
{
    // With no group, or one of another class, the cast gives null and the tap does nothing.
    if (auto* photos = dynamic_cast<KWTPhotosAssetCollectionGroup*>(mediaGroup().get())) photos->loadMediaObjects();
}
