/*
 * Shows the recently opened files as an editable table and lets the user open another. The list
 * belongs to the data source: the screen edits it through VQDocumentsMostRecentDataSource, and the
 * observer on "tracks" brings the change back to tracksDidChange, which reloads the table. Moving
 * a row is the exception and does its own reload. A newly picked file goes to the library's
 * delegate as a document and then to the top of the list as a track; a selected row goes to the
 * same delegate as its track.
 */
#include "Pellucor/screens/VQDocumentsViewController.h"

#include "Pellucor/look/VQMediaDocumentTrackCell.h"
#include "Pellucor/model/KWTrack.h"
#include "Pellucor/model/VQDocumentsMostRecentDataSource.h"
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/sources/VQMediaDocument.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/Services/OpenPanel.h"
#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"

using platform::Ref;

namespace {

/// The grouping type of a picked document.
constexpr std::int32_t kDocumentGroupingType = 4;

// Null for an empty source and for an object that is no such list. Each caller checks for it, so
// tracks() is then empty and the edits do nothing.
VQDocumentsMostRecentDataSource* recentList(const Ref<platform::Object>& source)
{
    return dynamic_cast<VQDocumentsMostRecentDataSource*>(source.get());
}

}  // namespace

const platform::ClassInfo& VQDocumentsViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQDocumentsViewController>("VQDocumentsViewController",
                                                                                       VQMediaTrackContainerViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQDocumentsViewController);

const std::vector<std::string>& VQDocumentsViewController::acceptedExtensions()
{
    // MP3, MPEG-4 audio and video, AIFF and AIFF-C, Core Audio, WAVE and the Ogg kinds.
    static const std::vector<std::string> extensions{"mp3", "mp4", "m4a", "aif", "aiff", "aifc", "caf", "m4v", "wav", "ogg", "oga", "ogv", "ogx"};
    // Built once and kept until the program ends, so the reference stays valid. The entries have
    // no leading dot.
    return extensions;
}

VQDocumentsViewController::VQDocumentsViewController() = default;

VQDocumentsViewController::~VQDocumentsViewController() = default;

void VQDocumentsViewController::setDataSource(Ref<platform::Object> source)
{
    // The old observation ends before the source is replaced, so the old list can no longer reach
    // this screen. The new callback holds the screen weakly and locks it only for the call, so
    // observing does not keep it alive.
    _tracksObservation.reset();
    _dataSource = std::move(source);
    if (_dataSource)
        _tracksObservation = _dataSource->observe("tracks", platform::Observe::newValue,
                                                  [weak = platform::Weak<VQDocumentsViewController>(this)](const platform::Change& change) {
                                                      if (const Ref<VQDocumentsViewController> screen = weak.lock()) screen->tracksDidChange(change);
                                                  });
    // Before the view is loaded there is nothing to refresh: loadView sets the buttons and
    // viewWillAppear reloads the rows.
    if (isViewLoaded()) {
        tableView()->reloadData();
        updateNavigationButtons();
    }
}

void VQDocumentsViewController::setSourceViewController(VQMediaSourceViewController* source)
{
    _sourceViewController = platform::Weak<VQMediaSourceViewController>(source);
}

platform::ValueArray VQDocumentsViewController::tracks()
{
    VQDocumentsMostRecentDataSource* list = recentList(_dataSource);
    return list ? list->tracks() : platform::ValueArray();
}

const Ref<VQMediaTableHeaderView>& VQDocumentsViewController::tableHeaderView()
{
    // Built once and then reused, so the source view controller has to be set before the first
    // call to have a say in the style.
    if (_tableHeaderView) return _tableHeaderView;
    _tableHeaderView = platform::make<VQMediaTableHeaderView>(platform::Rect{0, 0, 320, 58});
    _tableHeaderView->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth);
    const Ref<VQMediaSourceViewController> source = _sourceViewController.lock();
    // The prefix is joined to a fixed ending: "itunes" gives "itunesTableHeaderViewStyles". That
    // prefix also stands in when the source is unset or gone.
    _tableHeaderView->setThemeStyleName(platform::Value((source ? source->sourceItem()->themePrefix() : std::string("itunes")) + "TableHeaderViewStyles"));
    _openButton = platform::make<platform::Button>();
    _openButton->setTitle(platform::LocalizedStrings::main().localizedString("Open..."), platform::ControlState::normal);
    _openButton->setTitleColor(platform::Color::rgb(0.0, 0.48, 1.0), platform::ControlState::normal);
    _openButton->setTitleColor(platform::Color::white(0.6), platform::ControlState::disabled);
    // Otherwise the button's frame would be turned into constraints that compete with the ones
    // added below.
    _openButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The cast holds because the target registered here is this screen.
    _openButton->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        static_cast<VQDocumentsViewController&>(target).showDocumentMenu();
    }, platform::ControlEvent::touchUpInside);
    // The button has to be inside the header before constraints between the two are added.
    _tableHeaderView->addSubview(_openButton);
    // The side margins have priority 750, below required, so they can give way when the header is
    // too narrow for them.
    _tableHeaderView->addConstraintsWithVisualFormat("H:|-(10.0@750)-[openButton]-(10.0@750)-|", {{"openButton", _openButton}});
    using Attribute = platform::LayoutConstraint::Attribute;
    _tableHeaderView->addConstraint(platform::make<platform::LayoutConstraint>(_openButton.get(), Attribute::centerY, platform::LayoutConstraint::Relation::equal,
                                                                             _tableHeaderView.get(), Attribute::centerY, 1.0, 0.0));
    return _tableHeaderView;
}

void VQDocumentsViewController::loadView()
{
    // The base runs first, as the lines below already use the table.
    VQMediaTrackContainerViewController::loadView();
    navigationItem()->setTitle(platform::LocalizedStrings::main().localizedString("My Files"));
    tableView()->setTableHeaderView(tableHeaderView());
    updateNavigationButtons();
}

void VQDocumentsViewController::viewWillAppear(bool animated)
{
    VQMediaTrackContainerViewController::viewWillAppear(animated);
    setEditing(false, animated);
    tableView()->reloadData();
}

void VQDocumentsViewController::viewWillDisappear(bool animated)
{
    VQMediaTrackContainerViewController::viewWillDisappear(animated);
    setEditing(false, animated);
    // This unloads whatever the shared player holds, whichever screen started it.
    if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
}

void VQDocumentsViewController::showDocumentMenu()
{
    // setEditing also disables the button; this check covers calls that come another way.
    if (isEditing()) return;
    // The dialog answers later; a screen gone by then takes nothing.
    platform::OpenPanel::chooseFile(platform::LocalizedStrings::main().localizedString("Open Audio File"), acceptedExtensions(),
                                    [weak = platform::Weak<VQDocumentsViewController>(this)](std::optional<std::string> picked) {
                                        const Ref<VQDocumentsViewController> screen = weak.lock();
                                        if (screen && picked) screen->documentPickerDidPickDocumentAtURL(platform::URL::fileURL(*picked));
                                    });
}

void VQDocumentsViewController::documentPickerDidPickDocumentAtURL(const platform::URL& url)
{
    auto document = platform::make<VQMediaDocument>(url);
    // The status is not checked again, so the delegate gets the document whether or not its file
    // has arrived.
    if (document->status() == VQMediaDocumentStatusNotDownloaded) document->download();
    if (const Ref<VQPellucorViewController> library = libraryViewController(); library && library->delegate())
        library->delegate()->libraryViewControllerDidSelectMediaObject(*library, platform::Value(Ref<platform::Object>(document)), 0, {}, {},
                                                                       kDocumentGroupingType);
    const Ref<VQMediaObjectExtendedInfoDataSource> info = VQMediaObjectExtendedInfoDataSource::sharedDataSource();
    const Ref<platform::Object> track = info ? info->trackForMediaObject(*document) : nullptr;
    // Without an installed info source, or when it has no track for the document, the file has
    // still gone to the delegate but is not listed.
    if (VQDocumentsMostRecentDataSource* list = recentList(_dataSource); list && track) list->insertObjectInTracksAtIndex(track, 0);
}

void VQDocumentsViewController::tracksDidChange(const platform::Change&)
{
    // moveRow sets the flag while it changes the list itself.
    if (_ignoreUpdates || !isViewLoaded()) return;
    unloadPreviewStartedHere();
    // The platform table has no row animations: every change reloads, which also gives each
    // visible row its current index.
    tableView()->reloadData();
    // Removing the last row ends editing. This comes before the buttons are updated, so they are
    // set for the final mode.
    if (tracks().empty() && isEditing()) setEditing(false, true);
    updateNavigationButtons();
}

void VQDocumentsViewController::setEditing(bool editing, bool animated)
{
    VQMediaTrackContainerViewController::setEditing(editing, animated);
    if (editing)
        if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
    // The button is null until tableHeaderView() has built it.
    if (_openButton) _openButton->setEnabled(!editing);
}

void VQDocumentsViewController::updateNavigationButtons() { setEditBarItems(); }

void VQDocumentsViewController::clear()
{
    if (VQDocumentsMostRecentDataSource* list = recentList(_dataSource)) list->clear();
    // Needed here too: tracksDidChange ends editing only when a change arrives, the view is loaded
    // and the list is empty.
    setEditing(false, true);
}

void VQDocumentsViewController::moveRow(std::size_t from, std::size_t to)
{
    VQDocumentsMostRecentDataSource* list = recentList(_dataSource);
    if (!list) return;
    // The move comes back through the observer, where it would stop a preview and reload the
    // table. The flag holds this off, and one reload follows. It covers only changes reported
    // before the move call returns.
    _ignoreUpdates = true;
    list->moveTrackAtIndexToIndex(from, to);
    _ignoreUpdates = false;
    if (isViewLoaded()) tableView()->reloadData();
}

void VQDocumentsViewController::commitDeleteAtIndex(std::size_t index)
{
    // No reload here: the list's change notice leads to it through tracksDidChange.
    if (VQDocumentsMostRecentDataSource* list = recentList(_dataSource)) list->removeObjectFromTracksAtIndex(index);
}

void VQDocumentsViewController::notifyDelegateTrackWasSelectedAtIndex(const Ref<platform::Object>& track, std::uint64_t index)
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    if (!library || !library->delegate() || !track) return;
    // A track whose file went away is shown dimmed and is not loaded.
    if (const auto* listed = dynamic_cast<const KWTrack*>(track.get()); listed && !listed->isAvailable()) return;
    // The index and the list go out together, so the index must be a position in what tracks()
    // returns at this moment.
    library->delegate()->libraryViewControllerDidSelectMediaObject(*library, platform::Value(track), index, tracks(), {}, -1);
}

// Must stay the identifier of the class that makeTrackCell creates, since cells are reused by it.
std::string VQDocumentsViewController::trackCellIdentifier() const { return VQMediaDocumentTrackCell::kReuseIdentifier; }

Ref<VQMediaTrackCell> VQDocumentsViewController::makeTrackCell() { return platform::make<VQMediaDocumentTrackCell>(); }
