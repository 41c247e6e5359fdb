/*
 * Connects the decks with the media library: it opens the library for a deck, as a popover or full
 * screen, and loads the user's pick onto that deck. A request enters through chooseTrack, which
 * stores the deck, the media type, the anchor and the source screen; presentation, mode switches
 * and picks read that state later. The library reports back through delegate calls that load
 * songs, change the queue and hand automix its list. A switch of display mode carries the one
 * library view across in a temporary layer, and that layer's existence also bars a second switch
 * meanwhile. Commands from an external control are forwarded to the same library controller.
 */
#include "Classes/iOS/screens/DJTPellucor.h"

#include "Classes/core/Mixer.h"
#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/core/QBTModalPresenter.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/screens/DJTProcessingLibraryPanelController.h"
#include "Classes/iOS/screens/DJTSongLoader.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/DJTAudioController.h"
#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/decks/history/QBHistoryController.h"
#include "Classes/model/QBMediaDocumentsMostRecentDataSource.h"
#include "Classes/model/QBMediaItemExtendedInfoDataSource.h"
#include "Classes/model/QBMediaPreviewPlayer.h"
#include "Classes/decks/queue/QBQueueController.h"
#include "Classes/tracks/QBTrackFactory.h"

#include "Pellucor/look/VQMediaDurationTransformer.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/model/KWCMediaObject.h"
#include "Pellucor/model/VQTPellucor.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQMediaTransitionViewController.h"
#include "Pellucor/streaming/KWCSpotifySource.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaPlaylist.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/UserInterfaceSizeClass.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>

using platform::Ref;
using platform::Value;

namespace {

constexpr std::int32_t kOpenLibraryEvent = 0;
constexpr std::int32_t kSpotifyLoginStartEvent = 20;
constexpr std::int32_t kSpotifyLoginFailedEvent = 21;
constexpr std::int32_t kSpotifyLoginEvent = 22;
// The index that stands for no position, 9223372036854775807. A pick that carries it ends quietly
// after loading, while another index beyond the list is logged as an error.
constexpr std::uint64_t kNotFound = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

std::string localized(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

DJModel& model()
{
    return DJModel::sharedDJModel();
}

// A list the library hands over holds media: items, media objects or tracks.
bool holdsMedia(const platform::ValueArray& objects)
{
    // The caller must rule out an empty list first, since front() needs an element. The first
    // entry decides for the whole list; the others are not looked at.
    const Value& first = objects.front();
    return first.as<platform::MediaItem>() || first.as<KWCMediaObject>() || first.as<QBTrack>();
}

// The queue's own list: the very track objects the queue holds, in its order.
bool isQueueList(const platform::ValueArray& objects)
{
    const Ref<QBQueueController> queue = QBQueueController::sharedInstance();
    if (!queue) return false;
    const std::vector<Ref<QBTrack>>& tracks = queue->trackObjects();
    // An empty queue matches nothing, so an empty list is not mistaken for the queue's own.
    if (tracks.empty() || tracks.size() != objects.size()) return false;
    // Entries are compared by address, so another track object for the same song makes the lists
    // differ.
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (objects[i].asObject() != tracks[i].get()) return false;
    return true;
}

// Compares two lists position by position by object identity, so the same songs in another order
// are a different list. An entry that holds no object counts as a mismatch; without that test two
// such entries would agree as null with null. Two empty lists are the same.
bool isSameList(const platform::ValueArray& a, const platform::ValueArray& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].asObject() != b[i].asObject() || a[i].asObject() == nullptr) return false;
    return true;
}

// Gives the analytics name of a source. An unknown source yields an empty string, which
// logOpenLibrary takes as a sign to leave the parameter out.
std::string sourceName(std::int32_t source)
{
    switch (source) {
    case VQPellucorViewController::kSourceMusicLibrary: return "iTunes";
    case VQPellucorViewController::kSourceStreaming: return "Spotify";
    case VQPellucorViewController::kSourceVideos: return "Videos";
    case VQPellucorViewController::kSourceHistory: return "History";
    default: return {};
    }
}

// The analytics name of a source's tab; empty for a tag the source has not.
std::string sectionName(std::int32_t source, std::int32_t tab)
{
    // The tags are looked up within their own source: tag 23 gives "Match" for streaming, but an
    // empty name for the music library, whose tags run from 0 to 9.
    static const std::map<std::int32_t, const char*> kMusicLibrary{{0, "Playlist"}, {1, "Artists"}, {2, "Songs"},   {3, "Queue"},
                                                                   {4, "Albums"},   {5, "Genres"},  {6, "History"}, {7, "iTunes Store"},
                                                                   {8, "More"},     {9, "Documents"}};
    static const std::map<std::int32_t, const char*> kStreaming{{20, "Playlist"}, {21, "Charts"}, {22, "Browse"}, {23, "Match"},
                                                                {24, "Queue"},    {25, "History"}, {26, "More"},  {27, "Songs"}};
    const auto* names = source == VQPellucorViewController::kSourceMusicLibrary ? &kMusicLibrary
                        : source == VQPellucorViewController::kSourceStreaming  ? &kStreaming
                                                                                : nullptr;
    // Videos and history have no table of tabs, so their section stays unnamed.
    if (!names) return {};
    const auto found = names->find(tab);
    return found == names->end() ? std::string() : found->second;
}

}  // namespace

const platform::ClassInfo& DJTPellucor::staticClassInfo()
{
    // The property is read-only and computed, so its observers depend on the willChangeValueForKey
    // and didChangeValueForKey calls that present and libraryDidClose make by hand.
    static const auto info = platform::ClassInfo::describe<DJTPellucor>("DJTPellucor", Object::staticClassInfo())
                                 .readOnly(kIsShowingLibrary, &DJTPellucor::isShowingLibrary);
    return info;
}

// The shared instance is built on the first call and held by a static reference from then on. The
// notification handlers and animation blocks that capture a bare `this` rely on that lifetime.
DJTPellucor& DJTPellucor::defaultLibrary()
{
    static const Ref<DJTPellucor> shared = platform::make<DJTPellucor>();
    return *shared;
}

DJTPellucor::DJTPellucor()
{
    platform::Defaults& defaults = platform::Defaults::standard();
    // Registered before the display mode is read at the end of this constructor, so that a first
    // run has a value of 0, the popover, to find.
    defaults.registerDefaults({{kDisplayModeSetting, Value(std::int64_t{0})}, {kThemeStyleSetting, Value(std::int64_t{0})}});
    // The library reads whether pre-cueing is possible from the settings.
    _preCueing = model().observe(platform::KeyPath("mixer.preCueingPossible"), platform::Observe::initial | platform::Observe::newValue,
                                 [](const platform::Change& change) {
                                     platform::Defaults::standard().setBoolForKey(change.newValue.toBool(), kPreCueingEnabledSetting);
                                 });
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // The handler captures `this` without owning it, so the object has to outlive the observation
    // kept in the member.
    _themeChanges = center.addObserver(VQPellucorThemeDidChangeNotification, nullptr, [this](const platform::Notification&) { themeDidChange(); });
    _learnMore = center.addObserver(VQPellucorViewController::kSpotifyUserDidSelectLearnMoreNotification, nullptr,
                                    [this](const platform::Notification&) { spotifyLearnMore(); });
    KWCPellucor::setSharedPellucor(platform::make<VQTPellucor>());
    _displayMode = static_cast<std::int32_t>(defaults.integerForKey(kDisplayModeSetting));
}

DJTPellucor::~DJTPellucor() = default;

// Drops the remembered track, so that the next currentMatchTrack call chooses again from what the
// decks hold.
void DJTPellucor::resetCurrentMatchTrack()
{
    _matchTrack = nullptr;
}

// The deck stays the target until another is set. Setting null returns the choice to the model's
// inactive deck.
void DJTPellucor::setCurrentTurntableToLoad(Ref<Turntable> turntable)
{
    _turntableToLoad = std::move(turntable);
}

// With no deck chosen, the inactive one is looked up anew on each call, so the answer can change
// as the decks change roles. The callers that load still test the result for null.
Ref<Turntable> DJTPellucor::currentTurntableToLoad() const
{
    return _turntableToLoad ? _turntableToLoad : model().inactiveTurntable();
}

// Maps a media type to the sources offered for it. Video and audio are matched exactly; any other
// value gets the music library, streaming and history, but not videos.
std::vector<std::int32_t> DJTPellucor::activeSourcesForMediaType(std::uint64_t mediaType)
{
    if (mediaType == kMediaTypeVideo) return {VQPellucorViewController::kSourceVideos};
    if (mediaType == kMediaTypeAudio) return {VQPellucorViewController::kSourceMusicLibrary, VQPellucorViewController::kSourceStreaming};
    return {VQPellucorViewController::kSourceMusicLibrary, VQPellucorViewController::kSourceStreaming,
            VQPellucorViewController::kSourceHistory};
}

// Opens the library for a given deck. The request is stored before anything is shown, because
// present and the methods it calls read the rectangle, the arrow directions and the source screen
// from the members, and the later pick reads the deck and media type.
void DJTPellucor::chooseTrack(platform::ViewController& source, platform::Rect rect, std::uint64_t permittedArrowDirections,
                              Turntable& turntable, std::uint64_t mediaType)
{
    // When the loader reports that it dismissed an alert, the request is spent on that and the
    // stored state stays as it was.
    if (DJTSongLoader::sharedInstance().dismissCurrentAlertAnimated(true)) return;
    _turntableToLoad = Ref<Turntable>(&turntable);
    _mediaType = mediaType;
    if (const auto presenter = QBTPopoverPresenter::applicationPresenter().lock()) presenter->dismissPopover(false);
    _sourceRect = rect;
    _arrowDirections = permittedArrowDirections;
    // Held beyond this call, since a later change of display mode presents from the same screen
    // and mainWindow finds its window through it.
    _sourceViewController = platform::retained(&source);
    // A library made for a popover is made anew for a narrow window, which shows it full screen.
    if (_libraryViewController && _libraryViewController->presentingPopoverController() && isCompactWidth(source)) {
        _libraryViewController->setPresented(false);
        _libraryViewController = nullptr;
    }
    // The controller is kept between requests, so it is built only when there is none: on first
    // use, after the narrow window case above, or after applicationDidEnterBackground let it go.
    if (!_libraryViewController) makeLibraryViewController();
    // Set on each request, because a library kept from an earlier one may still offer the sources
    // of another media type.
    _libraryViewController->setActiveSources(activeSourcesForMediaType(mediaType));
    present(source);
    // The match track depends on the deck to load, so it is asked for after that deck has been
    // stored above.
    if (const Ref<QBHistoryController> history = QBHistoryController::sharedInstance()) history->setCurrentTrack(currentMatchTrack());
    // Logged after present, which refreshes the display mode that goes into the event.
    logOpenLibrary();
    DJTApplicationStateController::applicationUserInfo()->setObjectForKey(Value(true), kDidShowFlag);
}

// Builds the library controller and wires it to this bridge and to the queue, history and
// documents sources.
void DJTPellucor::makeLibraryViewController()
{
    // A newly made library starts with preview mode off, whatever the setting held before.
    platform::Defaults::standard().setBoolForKey(false, kPreviewModeEnabledSetting);
    // The shared player is installed once; a player already in place is kept when the library is
    // built again. The extended info source below follows the same rule.
    if (!VQMediaAudioPlayer::sharedPlayer()) VQMediaAudioPlayer::setSharedPlayer(platform::make<QBMediaPreviewPlayer>());
    if (!VQMediaObjectExtendedInfoDataSource::sharedDataSource())
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(platform::make<QBMediaItemExtendedInfoDataSource>());
    // Every source has its container, so that a request for videos, whose only active source
    // is Videos, finds one; which sources are offered is the active sources' choice.
    _libraryViewController = platform::make<VQPellucorViewController>(std::vector<std::int32_t>{
        VQPellucorViewController::kSourceMusicLibrary, VQPellucorViewController::kSourceStreaming,
        VQPellucorViewController::kSourceVideos, VQPellucorViewController::kSourceHistory});
    _libraryViewController->setDelegate(this);
    _libraryViewController->setQueueDataSource(QBQueueController::sharedInstance());
    _libraryViewController->setHistoryDataSource(QBHistoryController::sharedInstance());
    _libraryViewController->setDocumentsDataSource(QBMediaDocumentsMostRecentDataSource::sharedDataSource());
    // Restoring comes last, when the delegate and the data sources are already in place.
    _libraryViewController->initiateRestoreState();
}

// Only a tablet can answer true. On a phone the size class is not even asked for, and the library
// follows the stored display mode.
bool DJTPellucor::isCompactWidth(platform::ViewController& source)
{
    return platform::DeviceProfile::current().isTablet() &&
           platform::horizontalSizeClassOf(*source.view()) == platform::UserInterfaceSizeClass::compact;
}

platform::Size DJTPellucor::popoverContentSize() const
{
    // A large tablet that has the screen to itself gets the larger library.
    const Ref<platform::Window> window = mainWindow();
    // A window counts as having the screen to itself when its size equals the screen's exactly.
    // With no window the screen is taken as shared, which gives the smaller popover.
    const bool sharesScreen = !window || window->frame().size() != platform::Screen::mainSize();
    return QBDeviceInfo::iPadPro() && !sharesScreen ? platform::Size{400.0, 680.0} : platform::Size{320.0, 568.0};
}

// Null before the first request, and also while the source screen's view is in no window; callers
// have to test for it.
Ref<platform::Window> DJTPellucor::mainWindow() const
{
    return _sourceViewController ? _sourceViewController->view()->window() : nullptr;
}

// Shows the library in the mode that applies now. The change calls enclose the whole presentation,
// so observers of kIsShowingLibrary are told once the presented flag is set.
void DJTPellucor::present(platform::ViewController& source)
{
    willChangeValueForKey(kIsShowingLibrary);
    // Read anew on each presentation, so a setting written elsewhere since the last one takes
    // effect.
    _displayMode = static_cast<std::int32_t>(platform::Defaults::standard().integerForKey(kDisplayModeSetting));
    // A narrow window shows the library full screen without changing the user's choice.
    const bool compact = isCompactWidth(source);
    // Only the controller is told of the forced mode. With a stored choice of 0 in a narrow window
    // it gets 1, while the member and the setting remain 0 for the next wide window.
    _libraryViewController->setDisplayMode(compact ? 1 : _displayMode);
    // The controller is asked, not the member, because the two differ in the narrow window case.
    if (_libraryViewController->displayMode() == 0) {
        _libraryViewController->setPreferredContentSize(popoverContentSize());
        presentInPopover(_libraryViewController, source);
    } else {
        presentModally(true);
    }
    _libraryViewController->setPresented(true);
    didChangeValueForKey(kIsShowingLibrary);
}

// Shows the given content at the stored rectangle. The content is the library itself or, during a
// switch to the popover, the placeholder that holds its place; in both cases the library is told
// which popover it belongs to.
void DJTPellucor::presentInPopover(const Ref<platform::ViewController>& content, platform::ViewController& source)
{
    const auto presenter = QBTPopoverPresenter::applicationPresenter().lock();
    if (!presenter) return;
    presenter->presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(
        [content] { return content; }, _sourceRect, *source.view(), _arrowDirections, false);
    const Ref<platform::PopoverController> popover = presenter->currentPopoverController();
    if (popover) {
        const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
        // Without a theme, or with a theme that has no such colour, the popover keeps the
        // background it has.
        if (const Ref<platform::Color> color = theme ? theme->popoverBackgroundColor() : nullptr) popover->setBackgroundColor(color);
    }
    // chooseTrack reads this link to tell that the library was made for a popover.
    _libraryViewController->setPresentingPopoverController(popover.get());
}

// The flag is set only when a presenter took the library, so that dismissModally has nothing to
// undo otherwise.
void DJTPellucor::presentModally(bool animated)
{
    if (const auto presenter = QBTModalPresenter::applicationPresenter().lock()) {
        presenter->presentModalViewController(_libraryViewController, animated);
        _presentedModally = true;
    }
}

void DJTPellucor::dismissModally(bool animated)
{
    if (!_presentedModally) return;
    // Cleared before the dismissal, so a further call that arrives meanwhile returns at once.
    _presentedModally = false;
    if (const auto presenter = QBTModalPresenter::applicationPresenter().lock())
        presenter->dismissModalViewController(*_libraryViewController, animated);
}

// Asks the library to cancel itself instead of taking it off the screen here; a modal presentation
// is undone when libraryDidClose arrives.
void DJTPellucor::dismissLibrary()
{
    if (_libraryViewController && _libraryViewController->isPresented()) _libraryViewController->cancel();
}

bool DJTPellucor::isShowingLibrary() const
{
    return _libraryViewController && _libraryViewController->isPresented();
}

// Undoes a modal presentation, if there is one, and announces the closing. The flag itself lives
// in the controller, so nothing is assigned between the two change calls; they make observers read
// it again.
void DJTPellucor::libraryDidClose(VQPellucorViewController& /*controller*/)
{
    dismissModally(true);
    willChangeValueForKey(kIsShowingLibrary);
    didChangeValueForKey(kIsShowingLibrary);
}

// Lets go of a library that is not on show; the next chooseTrack builds a fresh one. A library on
// show is kept, as its screen is still in use.
void DJTPellucor::applicationDidEnterBackground()
{
    if (!isShowingLibrary()) _libraryViewController = nullptr;
}

// Finds the track that matches are sought for: the active deck's song, else the inactive deck's,
// else null. The remembered track is reused only while the active deck is the one to load; for any
// other target the decks are asked again and the memory is overwritten.
Ref<QBTrack> DJTPellucor::currentMatchTrack()
{
    const Ref<Turntable> active = model().activeTurntable();
    if (_matchTrack && currentTurntableToLoad() == active) return _matchTrack;
    Ref<QBTrack> track = active ? active->songTrack() : nullptr;
    if (!track) {
        const Ref<Turntable> inactive = model().inactiveTurntable();
        track = inactive ? inactive->songTrack() : nullptr;
    }
    _matchTrack = track;
    return _matchTrack;
}

// Chooses the line above the library. A load aimed at the active deck is marked "Active Deck"
// while that deck plays; for another target the line shows how long the opposite deck will still
// play. When the deck concerned is not playing there is no line.
std::optional<std::string> DJTPellucor::topTitleString() const
{
    const Ref<Turntable> deck = currentTurntableToLoad();
    if (deck == model().activeTurntable()) {
        // The deck is tested here because two missing decks also compare equal above.
        if (deck && deck->isPlaying()) return localized("Active Deck");
        return std::nullopt;
    }
    const Ref<Turntable> other = model().otherTurntableTo(deck.get());
    if (!other || !other->isPlaying()) return std::nullopt;
    const Ref<Song> song = other->song();
    // With a song of 180 seconds at position 60 this passes 120. A deck without a song counts as 0
    // seconds long, and remainingTimeText raises the negative result to 0.
    return remainingTimeLine(static_cast<double>(song ? song->duration() : 0.0f) - other->currentAudioTime(),
                             platform::DeviceProfile::current().isTablet());
}

std::string DJTPellucor::remainingTimeLine(double seconds, bool tablet)
{
    std::string line = remainingTimeText(seconds);
    if (!tablet) return line;
    std::string format = localized("Remaining: %@");
    // The translation decides where the time goes. A translated text without the placeholder still
    // gets the time, appended after a space.
    if (const std::size_t at = format.find("%@"); at != std::string::npos) return format.replace(at, 2, line);
    return format + " " + line;
}

std::string DJTPellucor::remainingTimeText(double seconds)
{
    // A position past the end of the song, such as -3 seconds remaining, is shown as zero. The
    // minus sign is put in front in every case, zero included.
    return "-" + VQMediaDurationTransformer().transformedValue(Value(std::max(0.0, seconds))).toString();
}

std::string DJTPellucor::remainingTimeToDisplay(VQPellucorViewController& /*controller*/)
{
    return topTitleString().value_or("");
}

// Reacts to the user's switch between popover and full screen. The choice is saved first, so it
// holds even when there is no visible library to move.
void DJTPellucor::libraryDidChangedDisplayMode(VQPellucorViewController& controller)
{
    // The transition exists from makeTransition until fadeOutTransition has finished. A switch in
    // between is refused by putting the controller back to the mode already under way.
    if (_transition) {
        // One switch at a time: the library is still on its way.
        controller.setDisplayMode(_displayMode);
        return;
    }
    _displayMode = controller.displayMode();
    platform::Defaults::standard().setObjectForKey(Value(std::int64_t{_displayMode}), kDisplayModeSetting);
    if (!isShowingLibrary() || !_sourceViewController) return;
    const Ref<platform::Window> window = mainWindow();
    if (!window || !QBTPopoverPresenter::applicationPresenter().lock()) {
        // Nowhere to animate: shown again at once in the new mode.
        if (const auto presenter = QBTPopoverPresenter::applicationPresenter().lock()) presenter->dismissPopover(false);
        // Either presentation may be the current one, so both are taken down; dismissModally does
        // nothing for a library that was not presented modally.
        dismissModally(false);
        present(*_sourceViewController);
        return;
    }
    if (_displayMode == 1) zoomToFullScreen(*window);
    else zoomIntoPopover(*window);
}

// Puts a clipping layer with rounded corners over the whole window to carry the library view.
// Storing it in _transition is also what makes libraryDidChangedDisplayMode refuse another switch.
void DJTPellucor::makeTransition(platform::Window& window)
{
    // Above everything in the main window while the library moves, as the popover is.
    _transition = platform::make<VQMediaTransitionViewController>();
    const Ref<platform::View> layer = _transition->view();
    layer->setFrame(window.bounds());
    layer->setClipsToBounds(true);
    layer->layer()->setCornerRadius(kTransitionCornerRadius);
    window.addSubview(layer);
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (const Ref<platform::Color> color = theme ? theme->barBackgroundColor() : nullptr)
        _libraryViewController->view()->setBackgroundColor(color);
}

// Moves the library from its popover to the whole window, then hands it to the modal presenter.
// The library view leaves the popover for the layer, grows there, and is presented without
// animation once it fills the window.
void DJTPellucor::zoomToFullScreen(platform::Window& window)
{
    // Local references keep the controller and its view alive in the completion block, even if the
    // member is cleared meanwhile.
    const Ref<VQPellucorViewController> library = _libraryViewController;
    const Ref<platform::View> libraryView = library->view();
    // Measured before the popover is dismissed, because the conversion needs the view to be in a
    // window. If it is in none, the move starts from the full window.
    platform::Rect start = libraryView->window() ? libraryView->convertRectToView(libraryView->bounds(), &window) : window.bounds();
    start.height += kTransitionExtraHeight;
    makeTransition(window);
    if (const auto presenter = QBTPopoverPresenter::applicationPresenter().lock()) presenter->dismissPopover(false);
    // Cleared because the library no longer belongs to a popover; chooseTrack would otherwise
    // treat it as one and build it anew in a narrow window.
    library->setPresentingPopoverController(nullptr);
    library->willBeginDisplayModeTransition();
    const Ref<platform::View> layer = _transition->view();
    // The starting rectangle is in window coordinates, and it fits here because the layer covers
    // the whole window.
    libraryView->setFrame(start);
    layer->addSubview(libraryView);
    // The bridge lives for the process: `this` outlasts every animation.
    platform::View::animate(
        kZoomDuration,
        [&] {
            // This block borrows the locals by reference, so it depends on being run before the
            // function returns. The completion block below copies what it needs, as it runs later.
            libraryView->setFrame(layer->bounds());
            library->willAnimateDisplayModeTransition();
        },
        [this, library, libraryView, layer](bool) {
            // The cover is laid over the library at the same place, so that it hides the library
            // view's move from the layer to the modal presentation.
            if (const Ref<platform::View>& cover = library->animationView2()) {
                cover->setFrame(libraryView->frame());
                layer->insertSubviewAbove(cover, *libraryView);
            }
            presentModally(false);
            // The presentation may have come in above the layer, so the layer is raised again and
            // the cover stays visible until it fades.
            if (const Ref<platform::Window> window = layer->window()) window->bringSubviewToFront(*layer);
            library->didFinishDisplayModeTransition();
            // Queued so that the fade begins after this completion block has returned.
            platform::mainQueue().async([this] { fadeOutTransition(); });
        });
}

// Moves the library from full screen into a popover. It runs in stages: the modal presentation
// ends, the library view fills the layer, a placeholder popover appears, the layer shrinks onto
// it, and the library replaces the placeholder.
void DJTPellucor::zoomIntoPopover(platform::Window& window)
{
    const Ref<VQPellucorViewController> library = _libraryViewController;
    // Ended without animation before the library view goes into the layer, where it fills the
    // window again and so appears unmoved.
    dismissModally(false);
    makeTransition(window);
    const Ref<platform::View> layer = _transition->view();
    const Ref<platform::View> libraryView = library->view();
    libraryView->setFrame(layer->bounds());
    layer->addSubview(libraryView);
    if (const Ref<platform::View>& leaving = library->animationView1()) {
        leaving->setFrame(libraryView->bounds());
        libraryView->addSubview(leaving);
    }
    // An empty screen takes the popover's place until the library arrives there.
    const Ref<VQMediaTransitionViewController> placeholder = platform::make<VQMediaTransitionViewController>();
    placeholder->setPreferredContentSize(popoverContentSize());
    // The placeholder owns this action, so it is captured weakly; a strong reference would make
    // the two keep each other alive. The move waits for the placeholder to appear, since its final
    // place is known only then.
    placeholder->setViewDidAppearAction([this, library, libraryView, layer, weak = platform::Weak<VQMediaTransitionViewController>(placeholder.get())] {
        const Ref<VQMediaTransitionViewController> placeholder = weak.lock();
        if (!placeholder) return;
        const auto presenter = QBTPopoverPresenter::applicationPresenter().lock();
        const Ref<platform::PopoverController> popover = presenter ? presenter->currentPopoverController() : nullptr;
        library->willBeginDisplayModeTransition();
        const Ref<platform::View> slot = placeholder->view();
        // The placeholder's rectangle in the layer's coordinates, which equal the window's while
        // the layer covers it, so it can serve as the layer's new frame. With no window the
        // library keeps its full size.
        const platform::Rect target = slot->window() ? slot->convertRectToView(slot->bounds(), layer.get()) : layer->bounds();
        // The popover stays under the moving library until the library takes its place.
        if (const Ref<platform::Window> window = layer->window()) window->bringSubviewToFront(*layer);
        platform::View::animate(
            kZoomDuration,
            [&] {
                // The layer itself shrinks to the target and the library fills it from its own
                // origin. For a target at 100, 50 of 320 by 568, the library's frame becomes 0, 0,
                // 320, 568, and the layer's rounded corners clip it all the way.
                layer->setFrame(target);
                libraryView->setFrame({0.0, 0.0, target.width, target.height});
                library->willAnimateDisplayModeTransition();
            },
            [this, library, libraryView, popover](bool) {
                if (const Ref<platform::View>& cover = library->animationView2()) {
                    cover->setFrame(libraryView->bounds());
                    libraryView->addSubview(cover);
                }
                // The placeholder has served its purpose, and the popover takes the real library
                // as its content.
                if (popover) popover->setContentViewController(library);
                library->didFinishDisplayModeTransition();
                platform::mainQueue().async([this] { fadeOutTransition(); });
            });
    });
    // Starts the sequence, so it stands last: the layer and the appearance action have to be ready
    // when the placeholder appears. It also links the library to the new popover.
    presentInPopover(placeholder, *_sourceViewController);
}

// Ends a switch of display mode by fading the cover and removing the layer. The library may be
// gone by now, so it is tested before use.
void DJTPellucor::fadeOutTransition()
{
    const Ref<VQPellucorViewController> library = _libraryViewController;
    const Ref<platform::View> cover = library ? library->animationView2() : nullptr;
    const auto finish = [this, library, cover](bool) {
        if (cover) cover->removeFromSuperview();
        if (library) library->setAnimationView2(nullptr);
        if (_transition) {
            // Taken before the view is removed, because afterwards the view has no window to ask
            // for.
            const Ref<platform::Window> window = _transition->view()->window();
            _transition->view()->removeFromSuperview();
            // From here on libraryDidChangedDisplayMode accepts a switch again.
            _transition = nullptr;
            if (window) window->makeKey();
        }
    };
    // With no cover there is nothing to fade, and the layer is removed at once.
    if (!cover) return finish(true);
    platform::View::animate(kFadeDuration, [cover] { cover->setAlpha(0.0); }, finish);
}

// Recolours the popover only while it is visible and holds the library. Another popover, or the
// placeholder during a switch, is left alone.
void DJTPellucor::themeDidChange()
{
    const auto presenter = QBTPopoverPresenter::applicationPresenter().lock();
    const Ref<platform::PopoverController> popover = presenter ? presenter->currentPopoverController() : nullptr;
    if (!popover || !popover->isPopoverVisible() || !_libraryViewController ||
        popover->contentViewController().get() != _libraryViewController.get())
        return;
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (const Ref<platform::Color> color = theme ? theme->popoverBackgroundColor() : nullptr) popover->setBackgroundColor(color);
}

void DJTPellucor::spotifyLearnMore()
{
    QBAppUtilities::openWebSite(QBAppUtilities::taggedURLForURLCampaign(QBAppUtilities::makerWebSite() + "/spotify", "spotify"));
}

void DJTPellucor::spotifySessionDidStartLogin(const platform::Notification& /*notification*/)
{
    QBTAnalyticsController::logEvent(kSpotifyLoginStartEvent);
}

void DJTPellucor::spotifySessionLoginFailed(const platform::Notification& notification)
{
    const auto found = notification.userInfo.find("error");
    // A notification without an error entry is still logged, with an empty value in its place.
    const Value error = found == notification.userInfo.end() ? Value() : found->second;
    char text[64];
    // The longest 64-bit number has 20 characters, so the text needs at most 24 with its brackets,
    // space and terminator. A description "Denied" with code 7 is logged as "Denied (7)".
    std::snprintf(text, sizeof text, " (%lld)", static_cast<long long>(error["code"].toInt64()));
    QBTAnalyticsController::logEventWithParameters(kSpotifyLoginFailedEvent, {{"Error", Value(error["description"].toString() + text)}});
}

void DJTPellucor::spotifySessionDidLogin(const platform::Notification& /*notification*/)
{
    QBTAnalyticsController::logEvent(kSpotifyLoginEvent);
}

// Describes the list a song was picked from, as a name, an identifier and a grouping type for
// automix. A list without an identifier leaves it empty, and -1 marks a grouping without a type.
// When the collection is not of a kind the grouping can use, the result is a default context.
DJTPellucor::PlaylistContext DJTPellucor::playlistContext(std::int32_t groupingType, const Value& collection,
                                                          const Value& chosenObject)
{
    // The collection is either a media item collection or a media group, or neither; each cast
    // gives null when the kind does not fit, and the cases below test for that.
    const auto* items = collection.as<platform::MediaItemCollection>();
    const auto* group = collection.as<KWCMediaGroup>();
    const Ref<platform::MediaItem> representative = items ? items->representativeItem() : nullptr;
    switch (groupingType) {
    case kGroupingSongs: return {localized("Music"), Value(kAllSongsIdentifier), 0};
    case kGroupingAlbum:
        if (representative) return {representative->albumTitle(), Value(representative->albumPersistentID()), 1};
        if (group) return {group->name(), {}, -1};
        break;
    case kGroupingArtist:
        if (representative) return {representative->artist(), {}, -1};
        break;
    case kGroupingGenre:
        if (representative) return {representative->genre(), {}, -1};
        break;
    case kGroupingPlaylist:
        if (const auto* playlist = collection.as<platform::MediaPlaylist>())
            return {playlist->name(), Value(playlist->persistentID()), 0};
        if (group)
            return {group->name(), Value(group->identifier()), group->typeIdentifier() == KWCSpotifyPlaylistGroupTypeIdentifier ? 2 : -1};
        break;
    case kGroupingMatch: return {localized("Match"), {}, -1};
    default:
        // A grouping beyond kGroupingMatch is named as history only when the chosen object is a
        // media item.
        if (groupingType > kGroupingMatch && chosenObject.as<platform::MediaItem>()) return {localized("History"), {}, -1};
        break;
    }
    return {};
}

// Loads the picked song and, if that succeeds, closes the library and tells automix or the queue
// where the song came from. After a failed load the library stays open and the remembered match
// track and the automix list are unchanged.
void DJTPellucor::libraryViewControllerDidSelectMediaObject(VQPellucorViewController& /*controller*/, const Value& mediaObject,
                                                            std::uint64_t index, const platform::ValueArray& objects,
                                                            const Value& collection, std::int32_t groupingType)
{
    if (mediaObject.isNoneOrNull()) return;
    // A song whose file went away after its list was drawn is never loaded.
    if (const auto* item = mediaObject.as<platform::MediaItem>(); item && !platform::FileManager::exists(item->path())) {
        DJTSongLoader::sharedInstance().showTrackNotAvailableAlertForTrack(nullptr, platform::paths::lastComponent(item->path()));
        return;
    }
    const Ref<Turntable> deck = currentTurntableToLoad();
    if (!deck ||
        !DJTSongLoader::sharedInstance().loadMediaObjectOfTypeOnTurntableShowingErrors(mediaObject, _mediaType, *deck, true))
        return;
    dismissLibrary();
    // A pick from the match list keeps the track the matches were sought for; any other pick makes
    // the next request choose it afresh.
    if (groupingType != kGroupingMatch) resetCurrentMatchTrack();
    // The song is already loaded at this point. What follows only sets the playing order, so a
    // pick without a position or list is complete here.
    if (index == kNotFound || objects.empty()) return;
    if (!holdsMedia(objects)) {
        platform::log("Error: invalid media library objects list: %@", Value(objects).description());
        return;
    }
    if (index >= objects.size()) {
        platform::log("Error: invalid media library track index %lu out of objects bounds %lu", index, objects.size());
        return;
    }
    setAutomixContext(index, objects, groupingType, collection, mediaObject);
}

// Makes play go on from the song after the picked one. A pick from the queue moves the queue on;
// with automix running its own list is kept, and with automix idle the picked list becomes its
// list.
void DJTPellucor::setAutomixContext(std::uint64_t index, const platform::ValueArray& objects, std::int32_t groupingType,
                                    const Value& collection, const Value& chosenObject)
{
    const Ref<QBAutomixController> automix = QBAutomixController::sharedInstance();
    // Tested before automix is looked at, so the queue's position moves on even when there is no
    // automix controller. A pick at index 2 makes 3 the next.
    if (isQueueList(objects)) {
        QBQueueController::sharedInstance()->setNextTrackIndex(index + 1);
        if (automix) automix->setLoadingSource(1);
        return;
    }
    if (!automix) return;
    automix->setLoadingSource(0);
    const PlaylistContext context = playlistContext(groupingType, collection, chosenObject);
    if (automix->automix()) {
        // A running automix keeps its list; only a choice from that same list moves it on.
        if (!isSameList(objects, automix->tracks()) &&
            (objects.size() != automix->tracks().size() || !(automix->playlistID() == context.identifier)))
            return;
        // Reached when the lists hold the same objects, or when they have equal length and the
        // same playlist identifier, as with a playlist whose entries were drawn again as new
        // objects.
        automix->setNextTrackIndex(index + 1);
        return;
    }
    automix->setTracks(objects);
    // Picking the last of ten songs, index 9, stores 10, which is the length of the list.
    automix->setNextTrackIndex(index + 1);
    automix->setPlaylistName(context.name);
    automix->setPlaylistID(context.identifier);
    automix->setPlaylistGroupingType(context.groupingType);
}

// Shows the analysis panel for the given objects as a form sheet. It comes from the modal
// presenter, so it does not depend on the library staying open.
void DJTPellucor::libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController& /*controller*/,
                                                                 const platform::ValueArray& objects)
{
    const auto panel = platform::make<platform::NavigationController>(platform::make<DJTProcessingLibraryPanelController>(objects));
    panel->setPreferredContentSize({480.0, 180.0});
    panel->setModalPresentationStyle(platform::ModalPresentationStyle::formSheet);
    // Over a full-screen library the panel stands above it; a library in a popover closes first.
    if (_libraryViewController->displayMode() != 1) dismissLibrary();
    if (const auto presenter = QBTModalPresenter::applicationPresenter().lock()) presenter->presentModalViewController(panel, true);
}

void DJTPellucor::libraryViewControllerAddMediaObjectsToQueue(VQPellucorViewController& /*controller*/, const platform::ValueArray& objects)
{
    const platform::Ref<QBQueueController> queue = QBQueueController::sharedInstance();
    if (!queue) return;
    std::vector<platform::Ref<QBTrack>> tracks;
    // Objects that yield no track are skipped and the others keep their order. The queue is not
    // called when nothing is left.
    for (const Value& object : objects)
        if (platform::Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(object)) tracks.push_back(std::move(track));
    if (!tracks.empty()) queue->addTrackList(tracks);
}

void DJTPellucor::libraryViewControllerRemoveMediaObjectsFromQueue(VQPellucorViewController& /*controller*/,
                                                                  const platform::ValueArray& objects)
{
    const platform::Ref<QBQueueController> queue = QBQueueController::sharedInstance();
    if (!queue) return;
    // Values that hold no object are passed over, as the queue is asked to remove by object.
    for (const Value& object : objects)
        if (const platform::Object* media = object.asObject()) queue->removeMediaObject(*media);
}

// Loads a picked asset like a song, with the same deck and media type, but leaves automix and the
// queue as they are. The library closes only after a successful load.
void DJTPellucor::assetsLibraryViewControllerDidPickAsset(const Value& asset)
{
    if (asset.isNoneOrNull()) return;
    const Ref<Turntable> deck = currentTurntableToLoad();
    if (deck && DJTSongLoader::sharedInstance().loadMediaObjectOfTypeOnTurntableShowingErrors(asset, _mediaType, *deck, true))
        dismissLibrary();
}

// An alert is put away and the command still reaches the library, unlike in externalControlBack
// and externalControlSelectWithTurntable, where dismissing the alert uses the command up.
void DJTPellucor::externalControlDown()
{
    DJTSongLoader::sharedInstance().dismissCurrentAlertAnimated(true);
    if (_libraryViewController) _libraryViewController->externalControlDown();
}

void DJTPellucor::externalControlUp()
{
    DJTSongLoader::sharedInstance().dismissCurrentAlertAnimated(true);
    if (_libraryViewController) _libraryViewController->externalControlUp();
}

void DJTPellucor::externalControlBack()
{
    // Back closes one thing at a time: with an alert dismissed, the library does not also go back.
    if (DJTSongLoader::sharedInstance().dismissCurrentAlertAnimated(true)) return;
    if (_libraryViewController) _libraryViewController->externalControlBack();
}

void DJTPellucor::externalControlNextSection()
{
    DJTSongLoader::sharedInstance().dismissCurrentAlertAnimated(true);
    if (_libraryViewController) _libraryViewController->externalControlNextTab();
}

void DJTPellucor::externalControlPreviousSection()
{
    DJTSongLoader::sharedInstance().dismissCurrentAlertAnimated(true);
    if (_libraryViewController) _libraryViewController->externalControlPreviousTab();
}

void DJTPellucor::externalControlSelectWithTurntable(Ref<Turntable> turntable)
{
    // A press that dismisses an alert selects nothing, and the deck to load stays as it was.
    if (DJTSongLoader::sharedInstance().dismissCurrentAlertAnimated(true)) return;
    // Stored before the selection, because the library's report of the pick reads the deck through
    // currentTurntableToLoad. A null argument keeps the deck chosen earlier.
    if (turntable) _turntableToLoad = std::move(turntable);
    if (_libraryViewController) _libraryViewController->externalControlSelect();
}

void DJTPellucor::externalControlNextSource()
{
    switchSourceBy(1);
}

void DJTPellucor::externalControlPreviousSource()
{
    switchSourceBy(-1);
}

void DJTPellucor::externalControlTogglePreview()
{
    if (_libraryViewController) _libraryViewController->externalControlTogglePreview();
}

void DJTPellucor::switchSourceBy(int step)
{
    if (!_libraryViewController) return;
    const std::vector<std::int32_t>& sources = _libraryViewController->activeSources();
    // The wrap-around below divides by the count, so an empty list has to end here.
    if (sources.empty()) return;
    const auto found = std::find(sources.begin(), sources.end(), _libraryViewController->currentSource());
    // A shown source that is not active counts as standing before the first.
    const long count = static_cast<long>(sources.size());
    // A missing source gets -1 for a step forward, which leads to the first source, and 0 for a
    // step back, which leads to the last.
    const long position = found == sources.end() ? (step > 0 ? -1 : 0) : found - sources.begin();
    // Adding the count keeps the result in range, because the remainder of a negative number is
    // negative in C++. With three sources, going back from position 0 gives -1, then 2, the last
    // one.
    const long next = ((position + step) % count + count) % count;
    _libraryViewController->setCurrentSource(sources[static_cast<std::size_t>(next)], true, true);
}

// Records how the library was opened, with its look and place and the state of the audio output.
// Names that come back empty are left out of the event.
void DJTPellucor::logOpenLibrary() const
{
    platform::ValueDictionary parameters;
    if (_libraryViewController) {
        parameters["Library Display Mode"] = Value(std::string(_displayMode == 1 ? "Full-Screen" : "Normal"));
        const bool dark = platform::Defaults::standard().integerForKey(kThemeStyleSetting) == 1;
        parameters["Library Theme"] = Value(std::string(dark ? "Dark" : "Light"));
        const std::int32_t current = _libraryViewController->currentSource();
        const std::string source = sourceName(current);
        if (!source.empty()) parameters["Library Source"] = Value(source);
        const std::string section = sectionName(current, static_cast<std::int32_t>(_libraryViewController->selectedTabTag()));
        if (!section.empty()) parameters["Library Section"] = Value(section);
    }
    const Ref<Mixer> mixer = model().mixer();
    // Without a mixer, pre-cueing is reported as not possible.
    parameters["Pre-cueing possible"] = Value(mixer && mixer->preCueingPossible());
    parameters["Pre-cueing split output"] = Value(platform::Defaults::standard().boolForKey("DJTSplitOutput"));
    // Only a running engine is asked: an event must not build one (with the shared graph) of its own.
    if (const auto* audio = dynamic_cast<DJTAudioController*>(QBAudioController::existingInstance().get()))
        parameters["Pre-cueing multi channel"] = Value(audio->hasMultiChannelOutput());
    QBTAnalyticsController::logEventWithParameters(kOpenLibraryEvent, parameters);
}
