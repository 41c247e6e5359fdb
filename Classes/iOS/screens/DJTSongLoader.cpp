/*
 * Puts tracks on the decks and reports why a load failed. A media object becomes a track, passes
 * the availability, recording and deck-lock checks, then flies in as a record while its exporter,
 * if it has one, copies the audio. The end of the animation hands the track to the deck, and the
 * exporter's callbacks deliver the URL or the failure, whichever comes first. The deck's loading
 * flags bar a second load in the meantime. Audio also travels through the pasteboard in pieces,
 * and pasted files are deleted once neither deck holds them.
 */
#include "Classes/iOS/screens/DJTSongLoader.h"

#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Classes/core/Recorder.h"
#include "Classes/tracks/DJTFileTrack.h"
#include "Classes/tracks/QBAVAssetExporter.h"
#include "Classes/tracks/QBTrackFactory.h"

#include "Pellucor/sources/KWTiTunesMediaObject.h"
#include "Pellucor/streaming/KWCSpotifyMediaObject.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/UI/Pomvelle.h"
#include "Platform/UI/Pasteboard.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

namespace {

// While this default is on, a load that may show alerts asks before it replaces the song of an
// audible deck.
constexpr const char* kLockActiveTableKey = "DJLockActiveTable";
constexpr std::int32_t kLoadSongEvent = 1;

std::string localized(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

// The name of the file a media object stands for (a file's address, a path, a bundled sound's
// entry), or empty.
std::string fileNameOfMediaObject(const platform::Value& mediaObject)
{
    // The name is taken from the media object because the factory may return no track, and the
    // alert then has no track name to show.
    if (mediaObject.kind() == platform::ValueKind::url) return mediaObject.asURL().lastPathComponent();
    if (mediaObject.isString()) return platform::paths::lastComponent(mediaObject.asString());
    if (mediaObject.isDictionary()) return platform::paths::lastComponent(mediaObject["filename"].toString());
    return {};
}

// A new random identifier in the usual 8-4-4-4-12 form, for names nobody else picks.
std::string newUUIDString()
{
    // Sixteen random bytes become the identifier; six of their bits are then overwritten with the
    // fixed version and variant marks.
    std::random_device random;
    unsigned char bytes[16];
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    // The high half of byte 6 becomes 4, the version for random identifiers: 0xAB turns into 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become binary 10, the standard variant: 0xFF turns into 0xBF.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 dashes and the closing null make 37 characters.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0], bytes[1],
                  bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10], bytes[11], bytes[12],
                  bytes[13], bytes[14], bytes[15]);
    return text;
}

// The start-up cleaning and the pasting both take the folder from here; if they differed, files of
// earlier runs would stay behind.
std::string pastedAudioFolder()
{
    return platform::paths::join(platform::ApplicationContainer::temporaryFolder(), DJTSongLoader::kPastedAudioFolder);
}

// The music-library item behind a track: its media object itself, or the item of the
// framework's object over one.
platform::Ref<platform::MediaItem> musicLibraryItemOfTrack(const QBTrack* track)
{
    // A null track gives a null object, both casts then fail, and the result is null.
    const platform::Ref<platform::Object> object = track ? track->mediaObject() : nullptr;
    if (auto* item = dynamic_cast<platform::MediaItem*>(object.get())) return platform::Ref<platform::MediaItem>(item);
    if (auto* libraryObject = dynamic_cast<KWTiTunesMediaObject*>(object.get())) return libraryObject->mediaItem();
    return nullptr;
}

// Decides by the type of the track's media object; a null track counts as not streaming.
bool isStreamingTrack(const QBTrack* track)
{
    return track && dynamic_cast<const KWCSpotifyMediaObject*>(track->mediaObject().get()) != nullptr;
}

}  // namespace

const platform::ClassInfo& DJTSongLoader::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTSongLoader>("DJTSongLoader", Object::staticClassInfo());
    return info;
}

DJTSongLoader::DJTSongLoader() = default;
DJTSongLoader::~DJTSongLoader() = default;

DJTSongLoader& DJTSongLoader::sharedInstance()
{
    // The initializer runs once, on first use. It removes the folder before the loader exists, so
    // it cannot delete anything pasted through this loader.
    static const platform::Ref<DJTSongLoader> shared = [] {
        // Audio pasted in an earlier run is held by no deck now.
        (void)platform::FileManager::remove(pastedAudioFolder());
        auto loader = platform::make<DJTSongLoader>();
        // The commands keep a plain pointer, which stays valid because the static reference holds
        // the loader.
        QBSongLoaderCommands::applicationLoader() = loader.get();
        return loader;
    }();
    return *shared;
}

void DJTSongLoader::loadMediaObjectOnTurntableShowingErrors(const platform::Value& mediaObject, Turntable& turntable,
                                                            bool showingErrors)
{
    loadMediaObjectOfTypeOnTurntableShowingErrors(mediaObject, Track::kAllMediaTypes, turntable, showingErrors);
}

// Returns false when there is no inactive deck or the load is refused. Errors are shown to the
// user.
bool DJTSongLoader::loadFileOnInactiveTurntable(const std::string& path)
{
    const platform::Ref<Turntable> deck = DJModel::sharedDJModel().inactiveTurntable();
    return deck && loadMediaObjectOfTypeOnTurntableShowingErrors(platform::Value(platform::URL::fileURL(path)),
                                                                 Track::kAllMediaTypes, *deck, true);
}

// True means the request was accepted, not that the deck has the track: the load may still be
// waiting for the audio setup, for the answer to the lock question, or for the animation and
// export. False means it was refused.
bool DJTSongLoader::loadMediaObjectOfTypeOnTurntableShowingErrors(const platform::Value& mediaObject, std::uint64_t mediaType,
                                                                  Turntable& turntable, bool showingErrors)
{
    DJModel& model = DJModel::sharedDJModel();
    // Until the audio setup is ready the same call is repeated a second later, as often as needed.
    // The loader and the deck are held weakly, so the retries end when either is gone.
    if (!model.audioSetupInitialized()) {
        const platform::Weak<DJTSongLoader> weak(this);
        const platform::Weak<Turntable> deck(&turntable);
        platform::mainQueue().after(std::chrono::seconds(1), [weak, deck, mediaObject, mediaType, showingErrors] {
            const auto loader = weak.lock();
            const auto target = deck.lock();
            if (loader && target) loader->loadMediaObjectOfTypeOnTurntableShowingErrors(mediaObject, mediaType, *target, showingErrors);
        });
        return true;
    }
    const platform::Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(mediaObject);
    if (track) {
        // The wish is stored on the track because an export can fail long after this call has
        // returned; the failure callback reads it there.
        track->setShowLoadingError(showingErrors);
        track->setMediaTypeRequested(mediaType);
    }
    // A silent load skips the availability check and the lock question, since both would need an
    // alert. A null track is refused by the called method.
    if (!showingErrors) return loadTrackOnTurntableShowingErrors(track, turntable, false);
    if (!track || !track->isAvailable()) {
        showTrackNotAvailableAlertForTrack(track.get(), fileNameOfMediaObject(mediaObject));
        return false;
    }
    // The called method makes this check too but merely returns false; here the reason can still
    // be shown.
    if (const std::optional<std::string> message = loadingErrorMessageForTrack(track.get())) {
        showAlert(platform::make<platform::AlertView>(localized("loadingTrackFailedTitle"), *message, std::string(),
                                                      std::vector<std::string>{localized("OK")}));
        return false;
    }
    // The load stops here until the question is answered. The alert carries the track and the
    // deck, and the click handler resumes from them.
    if (platform::Defaults::standard().boolForKey(kLockActiveTableKey) && model.isTurntableAudible(&turntable)) {
        auto question = platform::make<platform::AlertView>(
            localized(turntable.turntableNumber() == 1 ? "lockActiveTableAlertTitleLeft" : "lockActiveTableAlertTitleRight"),
            localized("lockActiveTableAlertText"), localized("lockActiveTableAlertYes"),
            std::vector<std::string>{localized("lockActiveTableAlertNo")});
        question->setTag(kLockQuestionAlertTag);
        question->setAssociatedValue("track", platform::Value(track));
        question->setAssociatedValue("turntable", platform::Value(&turntable));
        showAlert(std::move(question));
        return true;
    }
    platform::Pomvelle::userDidSignificantEvent(false);
    return loadTrackOnTurntableShowingErrors(track, turntable, true);
}

bool DJTSongLoader::loadTrackOnTurntableShowingErrors(const platform::Ref<QBTrack>& track, Turntable& turntable,
                                                      bool showingErrors)
{
    // The recording check is repeated because a recording may have started while the lock question
    // was open. A deck that is loading, or has a record flying in, refuses the track.
    if (!track || turntable.loading() || turntable.loadingAnimating() || loadingErrorMessageForTrack(track.get())) return false;
    track->setShowLoadingError(showingErrors);
    // Set before the animation starts and cleared in vinylAnimationDidStop, so a second request in
    // between is refused.
    turntable.setLoadingAnimating(true);
    const auto animator = platform::make<DJTVinylAnimator>(platform::Ref<Turntable>(&turntable), track, this);
    animator->startAnimation();

    const platform::Ref<Song> song = turntable.song();
    // A track that brings just a new picture needs no audio of its own, provided the deck already
    // has a song with a track. Without this exception its missing audio URL would count as a
    // failed load below.
    const bool replacesOnlyVideo = track->shouldReplaceVideo() && track->videoURL().isValid() && song && song->track();
    if (const platform::Ref<QBAVAssetExporter> exporter = platform::dynamicRefCast<QBAVAssetExporter>(track->assetExporter())) {
        // The copy runs while the record flies in.
        exporter->setDelegate(this);
        // The callbacks receive nothing but the exporter, so the deck travels with it.
        exporter->setUserInfo(platform::Value(platform::Ref<Turntable>(&turntable)));
        exporter->start();
    } else if (!replacesOnlyVideo && !track->URL().isValid() && !track->assetURL().isValid()) {
        // Nothing to play: the deck reports a failed load.
        if (song && song->track().get() == track.get()) song->setPath("");
        else track->setAssetExportError(true);
    }
    QBTAnalyticsController::logEventWithParameters(kLoadSongEvent, {{"Track class", platform::Value(track->className())}});
    return true;
}

// Has three outcomes: a video-only track changes the picture of the current song, an audio-only
// track takes over the current video, and any other track replaces the song entirely. The end of
// the animation and pasting both come through here.
void DJTSongLoader::setTrackOnTurntable(const platform::Ref<QBTrack>& track, Turntable& turntable)
{
    if (!track) return;
    if (const platform::Ref<Song> song = turntable.song(); song && song->track()) {
        if (track->shouldReplaceVideo() && track->videoURL().isValid()) {
            // The audio plays on; only the picture changes.
            song->setVideoURL(track->videoURL());
            return;
        }
        // The current video must be copied before setSongTrack, while the deck's old song can
        // still be asked for it.
        if (track->shouldReplaceAudio()) track->setVideoURL(song->videoURL());
    }
    turntable.setSongTrack(track);
    turntable.setLoading(true);
    // The export may have failed during the fly-in, when the deck did not have this track yet. The
    // flag kept that failure, and it is passed on to the song now.
    if (track->assetExportError())
        if (const platform::Ref<Song> song = turntable.song()) song->setPath("");
}

void DJTSongLoader::assetExporterDidExportTrack(QBAVAssetExporter& exporter)
{
    const platform::Ref<QBTrack>& track = exporter.track();
    // An export that ends without a valid URL is treated as a failure. It is passed on without an
    // error, so the log gets an entry but no alert appears.
    if (!track->URL().isValid()) {
        platform::log("Internal error: media exporter (%@) failed to export track: %@", exporter.description(), track->name());
        return assetExporterDidFailWithError(exporter, std::nullopt);
    }
    auto* turntable = exporter.userInfo().as<Turntable>();
    const platform::Ref<Song> song = turntable ? turntable->song() : nullptr;
    // Before the fly-in ended the deck's new song takes the URL from the track itself.
    if (song && song->track().get() == track.get() && !(song->URL() == track->URL())) {
        song->setURL(track->URL());
        song->setVideoURL(track->videoURL());
    }
}

void DJTSongLoader::assetExporterDidFailWithError(QBAVAssetExporter& exporter, const std::optional<platform::Error>& error)
{
    // If the deck already has the track, its song is told of the failure at once. Otherwise the
    // flag on the track keeps it until setTrackOnTurntable runs.
    const platform::Ref<QBTrack>& track = exporter.track();
    auto* turntable = exporter.userInfo().as<Turntable>();
    const platform::Ref<Song> song = turntable ? turntable->song() : nullptr;
    if (song && song->track().get() == track.get()) song->setPath("");
    else track->setAssetExportError(true);
    if (error && track->showLoadingError()) showLoadingFailedAlertForTrackWithError(track.get(), error);
}

void DJTSongLoader::vinylAnimationDidStop(DJTVinylAnimator& animator)
{
    const platform::Ref<Turntable> turntable = animator.turntable();
    if (!turntable) return;
    // The track is set before the animation flag is cleared. When the song is replaced, the
    // loading flag is already on by then, so the deck is at no moment open to another load.
    setTrackOnTurntable(animator.track(), *turntable);
    turntable->setLoadingAnimating(false);
}

// The one reason for refusal is a streaming track during a recording; nullopt means the load may
// go on.
std::optional<std::string> DJTSongLoader::loadingErrorMessageForTrack(const QBTrack* track) const
{
    const platform::Ref<Recorder> recorder = DJModel::sharedDJModel().recorder();
    if (isStreamingTrack(track) && recorder && recorder->isRecording()) return localized("loadingTrackFailedSpotifyWhileRecording");
    return std::nullopt;
}

void DJTSongLoader::showLoadingFailedAlertForTrackWithError(const QBTrack* track, const std::optional<platform::Error>& error)
{
    // A missing error and code 1 of the exporter's domain lead to the "not available" alert, which
    // can offer a help page; other errors show their own description.
    if (!error || (error->domain() == "QBAVAssetExporterErrorDomain" && error->code() == 1)) {
        showTrackNotAvailableAlertForTrack(track);
        return;
    }
    showAlert(platform::make<platform::AlertView>(localized("loadingTrackFailedTitle"), error->description(), std::string(),
                                                  std::vector<std::string>{localized("OK")}));
}

void DJTSongLoader::showTrackNotAvailableAlertForTrack(const QBTrack* track, const std::string& fileName)
{
    std::string title = localized("loadingTrackNotAvailableTitle");
    // The file name goes before the track's name; if both are empty, the unnamed message is used.
    // The track may be null here.
    const std::string name = !fileName.empty() ? fileName : track ? track->name() : std::string();
    std::string message = isStreamingTrack(track) ? localized("spotifyTrackUnavailable")
                          : name.empty()          ? localized("loadingTrackFailedNotAvailableUnnamed")
                                                  : platform::format(localized("loadingTrackFailedNotAvailable"), name);
    std::string link;
    // A music-library item that cannot play is kept in the cloud or protected against
    // copying: the help page of either says what to do.
    if (const platform::Ref<platform::MediaItem> item = musicLibraryItemOfTrack(track)) {
        const bool inTheCloud = item->isCloudItem();
        title = localized(inTheCloud ? "loadingTrackNotAvailableTitle" : "loadingTrackFailedTitle");
        message = localized(inTheCloud ? "loadingTrackFailedAssetIsCloudItemMsg" : "loadingTrackFailedAssetNotAvailableMsg");
        const std::string page =
            std::string("/quib-") + (QBDeviceInfo::iPad() ? "ipad" : "iphone") + (inTheCloud ? "/icloud" : "/drm");
        link = QBAppUtilities::taggedURLForURLCampaign(QBAppUtilities::makerWebSite() + page, "faq");
    }
    // The help button takes the alert's cancel position, which is why the click handler opens the
    // page on the cancel index. Without a link its title is empty.
    std::string learnMore = link.empty() ? std::string() : localized("Learn more");
    auto alert = platform::make<platform::AlertView>(std::move(title), std::move(message), std::move(learnMore),
                                                     std::vector<std::string>{localized("OK")});
    alert->setTag(kNotAvailableAlertTag);
    if (!link.empty()) alert->setAssociatedValue("url", platform::Value(link));
    showAlert(std::move(alert));
}

void DJTSongLoader::showAlert(platform::Ref<platform::AlertView> alert)
{
    // The same failure again, while its alert is up, shows no second one.
    if (_currentAlertView && _currentAlertView->isVisible() && _currentAlertView->title() == alert->title() &&
        _currentAlertView->message() == alert->message())
        return;
    // Clicks come back to this loader, which tells the alerts apart by their tags.
    alert->setDelegate(this);
    _currentAlertView = alert;
    alert->show();
}

void DJTSongLoader::alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index)
{
    // In both tagged alerts the cancel position holds the action: "Learn more" or the consent to
    // replace the song. OK and the refusal are other buttons and do nothing further.
    const bool cancel = index == alert.cancelButtonIndex();
    if (alert.tag() == kNotAvailableAlertTag && cancel) {
        if (const platform::Value link = alert.associatedValue("url"); link.isString()) QBAppUtilities::openWebSite(link.asString());
    } else if (alert.tag() == kLockQuestionAlertTag && cancel) {
        const auto track = platform::dynamicRefCast<QBTrack>(alert.associatedValue("track").objectRef());
        const auto turntable = platform::dynamicRefCast<Turntable>(alert.associatedValue("turntable").objectRef());
        // Goes straight to the deck load, past the lock check, which would otherwise ask the same
        // question again.
        if (track && turntable) loadTrackOnTurntableShowingErrors(track, *turntable, track->showLoadingError());
    }
    // A newer alert may have become the current one, and it must not be forgotten when an older
    // one closes.
    if (_currentAlertView.get() == &alert) _currentAlertView = nullptr;
}

bool DJTSongLoader::dismissCurrentAlertAnimated(bool animated)
{
    // The member is emptied first, while the local reference keeps the alert alive through its
    // dismissal.
    const platform::Ref<platform::AlertView> alert = std::exchange(_currentAlertView, nullptr);
    if (!alert) return false;
    // The first other button is OK or the refusal, so dismissing neither opens a page nor starts a
    // load.
    alert->dismissWithClickedButtonIndex(alert->firstOtherButtonIndex(), animated);
    return true;
}

bool DJTSongLoader::copyAudioFile(const std::string& path)
{
    const platform::Result<platform::Data> bytes = platform::FileManager::readFile(path);
    if (!bytes) {
        platform::log("Error opening file");
        return false;
    }
    // One piece more than whole pieces fit, so an exact multiple ends with an empty piece.
    const std::size_t pieces = bytes->length() / kPasteboardPieceBytes + 1;
    std::vector<platform::Pasteboard::Item> items;
    items.reserve(pieces);
    const std::span<const std::uint8_t> all = bytes->span();
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        const std::size_t start = piece * kPasteboardPieceBytes;
        // The start is at most the file's length, because the last index is the length divided by
        // the piece size, rounded down. The subtraction therefore cannot wrap around.
        const std::size_t length = std::min(kPasteboardPieceBytes, all.size() - start);
        items.push_back({{kAudioType, platform::Data(all.data() + start, length)}});
    }
    platform::Pasteboard::general().setItems(std::move(items));
    return true;
}

bool DJTSongLoader::canPasteAudio() const
{
    return !platform::Pasteboard::general().dataForType(kAudioType).empty();
}

// Joins the pieces into a new file and sets it on the deck directly, without the fly-in or the
// checks of the other loads.
bool DJTSongLoader::pasteAudioOnTurntable(Turntable& turntable)
{
    const platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    if (!pasteboard.containsType(kAudioType)) return false;
    const std::vector<platform::Data> pieces = pasteboard.dataForType(kAudioType);
    if (pieces.empty()) {
        platform::log("Nothing to paste");
        return false;
    }
    std::vector<std::uint8_t> joined;
    // The pieces are joined in pasteboard order, the order copyAudioFile wrote them in; an empty
    // last piece adds nothing.
    for (const platform::Data& piece : pieces) joined.insert(joined.end(), piece.span().begin(), piece.span().end());
    const std::string folder = pastedAudioFolder();
    const std::string path = platform::paths::join(folder, newUUIDString());
    // The folder has to be created here because the loader's first use removes it.
    if (!platform::FileManager::createFolder(folder) ||
        !platform::FileManager::writeAtomically(platform::Data(std::move(joined)), path)) {
        platform::log("Error creating file");
        return false;
    }
    const platform::Ref<DJTFileTrack> track = DJTFileTrack::trackWithURL(platform::URL::fileURL(path));
    if (!track) {
        (void)platform::FileManager::remove(path);
        return false;
    }
    track->setObjectForKey(platform::Value(localized("Copied Track")), QBTrack::kNameKey);
    // The path is listed and the decks are watched before the song changes, so the change made by
    // this paste can already release an earlier pasted file.
    _pastedFiles.push_back(path);
    watchDecks();
    setTrackOnTurntable(track, turntable);
    return true;
}

void DJTSongLoader::watchDecks()
{
    // The stored observations also serve as the mark that watching has begun. If neither deck
    // existed, the list stays empty and the next paste tries again.
    if (!_deckSongs.empty()) return;
    const DJModel& model = DJModel::sharedDJModel();
    for (const platform::Ref<Turntable>& deck : {model.turntable1(), model.turntable2()}) {
        if (!deck) continue;
        const platform::Weak<DJTSongLoader> weak(this);
        // The loader owns the observations, so their callback refers back to it weakly.
        _deckSongs.push_back(deck->observe(platform::KeyPath(Turntable::kSong.name()), platform::Observe::none,
                                           [weak](const platform::Change&) {
                                               if (const auto loader = weak.lock()) loader->removeUnheldPastedFiles();
                                           }));
    }
}

void DJTSongLoader::removeUnheldPastedFiles()
{
    const DJModel& model = DJModel::sharedDJModel();
    // A file counts as held while the track on either deck has its URL, so one that is on both
    // decks stays until both have let it go.
    const auto held = [&model](const std::string& path) {
        const platform::URL url = platform::URL::fileURL(path);
        for (const platform::Ref<Turntable>& deck : {model.turntable1(), model.turntable2()}) {
            const platform::Ref<Song> song = deck ? deck->song() : nullptr;
            const platform::Ref<QBTrack> track = song ? song->track() : nullptr;
            if (track && track->URL() == url) return true;
        }
        return false;
    };
    // A path leaves the list even if its file could not be removed; the folder is cleared in the
    // next run anyway.
    std::erase_if(_pastedFiles, [&held](const std::string& path) {
        if (held(path)) return false;
        (void)platform::FileManager::remove(path);
        return true;
    });
}
