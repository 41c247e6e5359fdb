/*
 * Answers the automix controller's delegate calls: it supplies a default track list from the music
 * library and turns each reason for not starting into an alert. Both constructors register the
 * object with the controller through a weak reference and keep only a weak reference back, so
 * neither side keeps the other alive. The playlist id ties the two default-list methods together:
 * one stores the all-songs id, the other recognises it.
 */
#include "Classes/iOS/screens/DJTAutomixControllerDelegate.h"

#include "Classes/core/QBErrorAlert.h"
#include "Classes/decks/Turntable.h"

#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/sources/KWTiTunesMediaObject.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaPropertyPredicate.h"
#include "Platform/Media/MediaQuery.h"
#include "Platform/UI/AlertView.h"

namespace {

std::string localizedAutomixText(std::string_view key) { return platform::LocalizedStrings::main().localizedString(key); }

}  // namespace

const platform::ClassInfo& DJTAutomixControllerDelegate::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTAutomixControllerDelegate>(
        "DJTAutomixControllerDelegate", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTAutomixControllerDelegate);

DJTAutomixControllerDelegate::DJTAutomixControllerDelegate()
{
    if (const platform::Ref<QBAutomixController> controller = QBAutomixController::sharedInstance()) {
        _controller = controller.get();
        controller->setDelegate(platform::WeakInterface<QBAutomixControllerDelegate>(this));
    } else {
        // Without a controller _controller stays empty; automixSetDefaultTracks then returns
        // without doing anything.
        platform::log("Warning: no automix controller to show the alerts of");
    }
}

DJTAutomixControllerDelegate::DJTAutomixControllerDelegate(QBAutomixController& controller, platform::Ref<platform::MediaLibrary> library)
    : _controller(&controller), _library(std::move(library))
{
    controller.setDelegate(platform::WeakInterface<QBAutomixControllerDelegate>(this));
}

bool DJTAutomixControllerDelegate::automixHasDefaultTracks()
{
    // The conditional yields a temporary, whose life the const reference extends to the end of the
    // method. The type is tested before the conversion, so an id that is not a number does not
    // count as the all-songs list.
    const platform::Ref<QBAutomixController> controller = _controller.lock();
    const platform::Value& id = controller ? controller->playlistID() : platform::Value();
    return id.isNumber() && id.toInt64() == QBAutomixController::kAllSongsPlaylistID;
}

void DJTAutomixControllerDelegate::automixSetDefaultTracks()
{
    const platform::Ref<QBAutomixController> controller = _controller.lock();
    if (!controller) return;
    // The predicate keeps items whose cloud property equals false. A null _library selects the
    // default one.
    platform::MediaQuery songs({platform::MediaPropertyPredicate::equal(platform::MediaItem::kPropertyIsCloudItem.name(), platform::Value(false))},
                               _library);
    platform::ValueArray tracks;
    // Each item is wrapped as a media object, because the automix controller works with those and
    // not with library items. A library without matching songs gives an empty list, which is still
    // set.
    for (const platform::Ref<platform::MediaItem>& item : songs.items())
        tracks.emplace_back(platform::make<KWTiTunesMediaObject>(item, nullptr));
    controller->setTracks(std::move(tracks));
    controller->setPlaylistName(localizedAutomixText("Music"));
    // This id is what automixHasDefaultTracks looks for afterwards; with another id the list would
    // not be recognised as the default.
    controller->setPlaylistID(platform::Value(QBAutomixController::kAllSongsPlaylistID));
    controller->setPlaylistGroupingType(0);
}

void DJTAutomixControllerDelegate::automixHasNoTracks()
{
    showAlert("automixNoSongsInSelectedPlaylistTitle", "automixNoSongsInSelectedPlaylistMessage");
}

void DJTAutomixControllerDelegate::automixMatchNotAvailable()
{
    showAlert("automixMatchNotAvailableTitle", "automixMatchNotAvailableMessage");
}

void DJTAutomixControllerDelegate::automixMatchCanNotStart()
{
    // Shares its title with the alert for an unavailable match; only the message tells the two
    // cases apart.
    showAlert("automixMatchNotAvailableTitle", "automixMatchCanNotStartMessage");
}

void DJTAutomixControllerDelegate::automixMatchNoResults()
{
    showAlert("automixMatchNotAvailableTitle", "SpotifyMatchNoResultPlaceholder");
}

void DJTAutomixControllerDelegate::automixMatchError(const platform::Error& error)
{
    // The text comes from the error itself, so this alert is built by the error helper and not
    // from a pair of keys.
    alertViewWithError(error)->show();
}

// Both arguments are localization keys, not finished text. The alert has one button and no
// delegate, and no reference to it is kept here.
void DJTAutomixControllerDelegate::showAlert(std::string_view titleKey, std::string_view messageKey)
{
    platform::make<platform::AlertView>(localizedAutomixText(titleKey), localizedAutomixText(messageKey),
                                        localizedAutomixText("OK"), std::vector<std::string>{})
        ->show();
}
