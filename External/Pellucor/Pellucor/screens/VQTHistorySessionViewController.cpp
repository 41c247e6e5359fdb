#include "Pellucor/screens/VQTHistorySessionViewController.h"

#include "Pellucor/model/KWTrack.h"
#include "Pellucor/model/VQCHistorySessionCSVExportOperation.h"
#include "Pellucor/model/VQMediaHistorySession.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTHistorySessionTableHeaderView.h"
#include "Pellucor/screens/VQTRenamePromptViewController.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"

#include <algorithm>

using platform::Ref;

namespace {

bool isSpaceOrNewline(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && isSpaceOrNewline(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && isSpaceOrNewline(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

/// `text` cut to at most `bytes` bytes, never inside a character.
std::string cutToBytes(std::string text, std::size_t bytes)
{
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

}  // namespace

const platform::ClassInfo& VQTHistorySessionViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTHistorySessionViewController>("VQTHistorySessionViewController",
                                                                                             VQMediaTrackContainerViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTHistorySessionViewController);

VQTHistorySessionViewController::VQTHistorySessionViewController(Ref<platform::Object> session) { setSession(std::move(session)); }

VQTHistorySessionViewController::~VQTHistorySessionViewController() = default;

VQTHistorySessionViewController::PlaylistExport& VQTHistorySessionViewController::playlistExport()
{
    static PlaylistExport exporter;
    return exporter;
}

Ref<platform::OperationQueue> VQTHistorySessionViewController::queue()
{
    static const Ref<platform::OperationQueue> shared = platform::make<platform::OperationQueue>();
    return shared;
}

void VQTHistorySessionViewController::setSession(Ref<platform::Object> session)
{
    if (session == _session) return;
    _tracksObservation.reset();
    _nameObservation.reset();
    _session = std::move(session);
    if (_session) {
        const platform::Weak<VQTHistorySessionViewController> weak(this);
        _tracksObservation = _session->observe("tracks", platform::Observe::newValue, [weak](const platform::Change&) {
            if (const Ref<VQTHistorySessionViewController> screen = weak.lock()) screen->tracksDidChange();
        });
        _nameObservation = _session->observe("name", platform::Observe::newValue, [weak](const platform::Change&) {
            if (const Ref<VQTHistorySessionViewController> screen = weak.lock()) screen->nameDidChange();
        });
    }
    tracksDidChange();
    nameDidChange();
}

platform::ValueArray VQTHistorySessionViewController::tracks()
{
    VQMediaHistorySession* session = VQMediaHistorySession::fromValue(platform::Value(_session));
    return session ? session->tracks() : platform::ValueArray();
}

void VQTHistorySessionViewController::loadView()
{
    VQMediaTrackContainerViewController::loadView();
    placeholderView()->label()->setText(platform::LocalizedStrings::main().localizedString("No songs played in this session"));
    updateHistorySessionTableHeaderView();
    updatePlaceholderState();
    nameDidChange();
}

void VQTHistorySessionViewController::viewWillAppear(bool animated)
{
    VQMediaTrackContainerViewController::viewWillAppear(animated);
    nameDidChange();
    tableView()->reloadData();
    updateHistorySessionTableHeaderView();
    updatePlaceholderState();
}

void VQTHistorySessionViewController::tracksDidChange()
{
    if (!isViewLoaded()) return;
    unloadPreviewStartedHere();
    updateHistorySessionTableHeaderView();
    tableView()->reloadData();
    updatePlaceholderState();
}

void VQTHistorySessionViewController::nameDidChange()
{
    const VQMediaHistorySession* session = VQMediaHistorySession::fromValue(platform::Value(_session));
    navigationItem()->setTitle(session ? session->name() : std::string());
    if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->refreshBarItems();
}

const Ref<VQTHistorySessionTableHeaderView>& VQTHistorySessionViewController::historySessionTableHeaderView()
{
    if (_header) return _header;
    _header = platform::make<VQTHistorySessionTableHeaderView>();
    const auto wire = [this](const Ref<platform::Button>& button, void (VQTHistorySessionViewController::*action)()) {
        button->addTarget(*this, [action](platform::Object& target, platform::Control&, platform::Event*) {
            (static_cast<VQTHistorySessionViewController&>(target).*action)();
        }, platform::ControlEvent::touchUpInside);
    };
    wire(_header->renameSessionButton(), &VQTHistorySessionViewController::rename);
    wire(_header->moreButton(), &VQTHistorySessionViewController::showMoreActions);
    wire(_header->exportButton(), &VQTHistorySessionViewController::exportSession);
    return _header;
}

void VQTHistorySessionViewController::updateHistorySessionTableHeaderView()
{
    if (!isViewLoaded()) return;
    const std::size_t count = tracks().size();
    const Ref<VQTHistorySessionTableHeaderView>& header = historySessionTableHeaderView();
    if (count == 0) {
        header->itemCountLabel()->setText({});
        tableView()->setTableHeaderView(nullptr);
        return;
    }
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    header->itemCountLabel()->setText(
        platform::formatString(strings.localizedString(count == 1 ? "%d Song" : "%d Songs"), {static_cast<std::int64_t>(count)}));
    header->setNeedsLayout();
    if (tableView()->tableHeaderView() != header) tableView()->setTableHeaderView(header);
}

void VQTHistorySessionViewController::updatePlaceholderState()
{
    if (!isViewLoaded()) return;
    showPlaceholderLabel(tracks().empty(), view()->window() != nullptr);
}

void VQTHistorySessionViewController::notifyDelegateTrackWasSelectedAtIndex(const Ref<platform::Object>& track, std::uint64_t index)
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    if (!library || !library->delegate() || !track) return;
    library->delegate()->libraryViewControllerDidSelectMediaObject(*library, platform::Value(track), index, tracks(), {}, -1);
}

// Renaming -------------------------------------------------------------------------------------

bool VQTHistorySessionViewController::shouldEnableDoneButtonForText(const std::string& text) { return !trimmed(text).empty(); }

std::string VQTHistorySessionViewController::safeSessionName(const std::string& typed, const std::vector<std::string>& taken)
{
    // A session's name names its file: no folder separators, no control characters, no hidden
    // or parent-folder names.
    std::string name;
    for (const char c : trimmed(typed)) {
        const auto byte = static_cast<unsigned char>(c);
        name += c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F ? '-' : c;
    }
    const std::size_t firstKept = name.find_first_not_of(". ");
    name = firstKept == std::string::npos ? std::string() : trimmed(cutToBytes(name.substr(firstKept), kMaximumNameBytes));
    if (name.empty()) return name;
    const auto isTaken = [&](const std::string& candidate) { return std::find(taken.begin(), taken.end(), candidate) != taken.end(); };
    std::string unique = name;
    for (int number = 2; isTaken(unique); ++number) unique = name + " " + std::to_string(number);
    return unique;
}

void VQTHistorySessionViewController::applyRename(const std::string& typed)
{
    VQMediaHistorySession* session = VQMediaHistorySession::fromValue(platform::Value(_session));
    if (!session) return;
    std::vector<std::string> taken = _takenNames ? _takenNames() : std::vector<std::string>();
    std::erase(taken, session->name());
    const std::string name = safeSessionName(typed, taken);
    if (name.empty() || name == session->name()) return;
    session->setName(name);
}

void VQTHistorySessionViewController::rename()
{
    showNamePrompt(platform::LocalizedStrings::main().localizedString("Rename Session"),
                   [](VQTHistorySessionViewController& screen, const std::string& text) { screen.applyRename(text); });
}

void VQTHistorySessionViewController::showNamePrompt(const std::string& title,
                                                     std::function<void(VQTHistorySessionViewController&, const std::string&)> onDone)
{
    const VQMediaHistorySession* session = VQMediaHistorySession::fromValue(platform::Value(_session));
    if (!session || !isViewLoaded()) return;
    if (_renamePopover) _renamePopover->dismiss(false);
    _renamePrompt = platform::make<VQTRenamePromptViewController>(title, session->name());
    _renamePopover = platform::make<platform::PopoverController>(Ref<platform::ViewController>(_renamePrompt));
    const platform::Weak<VQTHistorySessionViewController> weak(this);
    _renamePrompt->setOnDone([weak, onDone = std::move(onDone)](const std::string& text) {
        if (const Ref<VQTHistorySessionViewController> screen = weak.lock()) onDone(*screen, text);
    });
    _renamePrompt->setOnClose([weak] {
        const Ref<VQTHistorySessionViewController> screen = weak.lock();
        if (!screen || !screen->_renamePopover) return;
        const Ref<platform::PopoverController> popover = std::move(screen->_renamePopover);
        popover->dismiss(true);
    });
    platform::View& anchor = *historySessionTableHeaderView()->renameSessionButton();
    if (!_renamePopover->presentFromRect(anchor.bounds(), anchor, platform::PopoverArrow::up | platform::PopoverArrow::down, true))
        _renamePopover = nullptr;
}

// Export ---------------------------------------------------------------------------------------

void VQTHistorySessionViewController::exportSession()
{
    const VQMediaHistorySession* session = VQMediaHistorySession::fromValue(platform::Value(_session));
    if (!session) return;
    // The name becomes a file name inside the temporary folder, never a path of its own.
    std::string fileName = safeSessionName(session->name(), {});
    if (fileName.empty()) fileName = platform::LocalizedStrings::main().localizedString("Session");
    _exportPath = platform::ApplicationContainer::temporaryFolder() + "/" + fileName + ".csv";
    if (platform::FileManager::exists(_exportPath)) (void)platform::FileManager::remove(_exportPath);
    const auto operation = platform::make<VQCHistorySessionCSVExportOperation>(_session, _exportPath);
    operation->exportSession();
    if (const std::optional<platform::Error> error = operation->error()) {
        showError(error->description());
        return;
    }
    _exportMenu = platform::make<platform::DocumentMenu>(_exportPath);
    // The streaming service's playlist export is offered only while such a service is signed in.
    if (playlistExport().isAvailable && playlistExport().makeOperation && playlistExport().isAvailable())
        _exportMenu->addOption(platform::LocalizedStrings::main().localizedString("Spotify"),
                               [weak = platform::Weak<VQTHistorySessionViewController>(this)] {
                                   if (const Ref<VQTHistorySessionViewController> screen = weak.lock()) screen->exportAsSpotifyPlaylist();
                               });
    _exportMenu->present();
}

void VQTHistorySessionViewController::showError(const std::string& description)
{
    _errorAlert = platform::make<platform::AlertView>(description, std::string(), platform::LocalizedStrings::main().localizedString("OK"),
                                                      std::vector<std::string>{});
    _errorAlert->setTag(kErrorAlertTag);
    _errorAlert->show();
}

// Whole-set actions ----------------------------------------------------------------------------

void VQTHistorySessionViewController::showMoreActions()
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    _moreSheet = platform::make<platform::AlertView>(
        std::string(), std::string(), strings.localizedString("Cancel"),
        std::vector<std::string>{strings.localizedString("Analyze Songs"), strings.localizedString("Add all to Queue"),
                                 strings.localizedString("Remove all from Queue")});
    _moreSheet->setTag(kMoreSheetTag);
    _moreSheet->setDelegate(platform::WeakInterface<platform::AlertViewDelegate>(this));
    _moreSheet->show();
}

void VQTHistorySessionViewController::alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index)
{
    if (alert.tag() != kMoreSheetTag || index == alert.cancelButtonIndex()) return;
    const std::int64_t first = alert.firstOtherButtonIndex();
    const std::vector<std::string>& titles = alert.otherButtonTitles();
    if (index < first || static_cast<std::size_t>(index - first) >= titles.size()) return;
    const std::string& title = titles[static_cast<std::size_t>(index - first)];
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    if (title == strings.localizedString("Add all to Queue")) addAllTracksToQueue();
    else if (title == strings.localizedString("Remove all from Queue")) removeAllTracksFromQueue();
    else if (title == strings.localizedString("Analyze Songs")) analyseTracks();
}

platform::ValueArray VQTHistorySessionViewController::mediaObjectsOfTracks()
{
    platform::ValueArray objects;
    for (const platform::Value& entry : tracks())
        if (const KWTrack* track = KWTrack::fromValue(entry))
            if (Ref<platform::Object> object = track->mediaObject()) objects.emplace_back(std::move(object));
    return objects;
}

void VQTHistorySessionViewController::addAllTracksToQueue()
{
    if (const Ref<VQPellucorViewController> library = libraryViewController()) library->addMediaObjectsToQueue(mediaObjectsOfTracks());
}

void VQTHistorySessionViewController::removeAllTracksFromQueue()
{
    if (const Ref<VQPellucorViewController> library = libraryViewController()) library->removeMediaObjectsFromQueue(mediaObjectsOfTracks());
}

void VQTHistorySessionViewController::analyseTracks()
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    const platform::ValueArray objects = mediaObjectsOfTracks();
    if (library && library->delegate() && !objects.empty()) library->delegate()->libraryViewControllerShouldAnalyseMediaObjects(*library, objects);
}

// Playlist export --------------------------------------------------------------------------------

std::string VQTHistorySessionViewController::playlistNameForName(const std::string& name)
{
    std::string result = trimmed(name);
    if (result.empty()) return platform::LocalizedStrings::main().localizedString("Unnamed Playlist");
    // At most 255 UTF-16 units: characters beyond the basic plane count twice.
    std::size_t units = 0, end = 0;
    while (end < result.size()) {
        const auto lead = static_cast<unsigned char>(result[end]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t width = length == 4 ? 2 : 1;
        if (units + width > 255) break;
        units += width;
        end = std::min(result.size(), end + length);
    }
    result.resize(end);
    return result;
}

void VQTHistorySessionViewController::exportAsSpotifyPlaylist()
{
    showNamePrompt(platform::LocalizedStrings::main().localizedString("Save as Playlist"),
                   [](VQTHistorySessionViewController& screen, const std::string& text) { screen.exportAsPlaylistNamed(text); });
}

void VQTHistorySessionViewController::exportAsPlaylistNamed(const std::string& typed)
{
    VQMediaHistorySession* session = VQMediaHistorySession::fromValue(platform::Value(_session));
    if (!session || !playlistExport().makeOperation) return;
    applyRename(typed);
    const std::string name = playlistNameForName(session->name());
    const auto count = static_cast<std::int64_t>(session->tracks().size());
    const platform::Value url = session->attributeForKey(VQMediaHistorySession::kSpotifyURLKey);
    const platform::Value last = session->attributeForKey(VQMediaHistorySession::kSpotifyLastTrackIndexKey);
    // Both stored: only the tracks after the last exported one go to the same playlist.
    const bool again = url.kind() == platform::ValueKind::string && !url.toString().empty() && last.isNumber();
    const Ref<VQCHistorySessionExportOperation> operation =
        playlistExport().makeOperation(_session, name, again ? std::optional<platform::URL>(platform::URL::fromString(url.toString())) : std::nullopt,
                                       again ? static_cast<std::int64_t>(last.toDouble()) : -1);
    if (!operation) return;
    const platform::Weak<VQCHistorySessionExportOperation> weakOperation(operation.get());
    const platform::Weak<VQTHistorySessionViewController> weakScreen(this);
    const Ref<platform::Object> sessionObject = _session;
    operation->setCompletionBlock([weakOperation, weakScreen, sessionObject, count] {
        const Ref<VQCHistorySessionExportOperation> finished = weakOperation.lock();
        if (!finished) return;
        platform::RunLoop::main().post([finished, weakScreen, sessionObject, count] {
            if (finished->isCancelled()) return;
            if (const std::optional<platform::Error> error = finished->error()) {
                if (const Ref<VQTHistorySessionViewController> screen = weakScreen.lock()) screen->showError(error->description());
                return;
            }
            // The result belongs to the session even when the screen has gone.
            VQMediaHistorySession* exported = VQMediaHistorySession::fromValue(platform::Value(sessionObject));
            if (!exported || finished->playlistURI().empty()) return;
            exported->setAttributeForKey(platform::Value(finished->playlistURI()), VQMediaHistorySession::kSpotifyURLKey);
            exported->setAttributeForKey(platform::Value(count - 1), VQMediaHistorySession::kSpotifyLastTrackIndexKey);
        });
    });
    queue()->addOperation(operation);
}
