/*
 * Lists the signed-in user's playlists under a "None" row and reports the one chosen, with its
 * tracks, to the picker's delegate. The playlists group supplies the rows and is watched, so the
 * table reloads as its children arrive. A tap on a playlist makes it the selected group, whose
 * load is started if needed and watched until it reports success or failure. Only success changes
 * the checkmark and calls the delegate. The row methods all go through one lookup from row to
 * group, so they agree on the offset that the "None" row causes.
 */
#include "Classes/iOS/screens/DJTSpotifyCollectionPickerController.h"

#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/model/KWCPellucor.h"
#include "Pellucor/streaming/KWCSpotifySource.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"

using platform::Ref;
using platform::Value;

const platform::ClassInfo& DJTSpotifyCollectionPickerController::staticClassInfo()
{
    // Built once, on the first call, and shared by later calls; the parent's description is passed
    // in, so it exists before this one.
    static const auto info = platform::ClassInfo::describe<DJTSpotifyCollectionPickerController>(
        "DJTSpotifyCollectionPickerController", DJTMediaCollectionPickerController::staticClassInfo());
    return info;
}

DJTSpotifyCollectionPickerController::DJTSpotifyCollectionPickerController(DJTMediaCollectionPickerControllerDelegate* delegate,
                                                                           Value selectedCollectionID, std::int32_t groupingType)
    : DJTMediaCollectionPickerController(delegate, std::move(selectedCollectionID), groupingType)
{
}

void DJTSpotifyCollectionPickerController::viewDidLoad()
{
    DJTMediaCollectionPickerController::viewDidLoad();
    const Ref<KWCPellucor> library = KWCPellucor::sharedLibrary();
    // Without a library or a streaming source the group is set to null, which leaves a table of
    // just the "None" row.
    const Ref<KWCMediaSource> source = library ? library->mediaSourceForIdentifier(KWCMediaSourceSpotifyIdentifier) : nullptr;
    if (!source) return setPlaylistsGroup(nullptr);
    const KWCMediaSource::Groups groups = source->groups();
    const auto found = groups.find(KWCSpotifyPlaylistsGroupTypeIdentifier);
    setPlaylistsGroup(found == groups.end() ? nullptr : found->second);
}

void DJTSpotifyCollectionPickerController::setPlaylistsGroup(Ref<KWCMediaGroup> group)
{
    // The old observation ends before its group is replaced, so a late change of the old group
    // cannot reload the table for the new one.
    _childGroups.reset();
    _playlistsGroup = std::move(group);
    if (_playlistsGroup)
        _childGroups = _playlistsGroup->observe(KWCMediaGroup::kChildGroups.name(), platform::Observe::initial,
                                                [this](const platform::Change&) { reloadTable(); });
    // A null group sets up no observation, so this call is what clears the old rows from the
    // table.
    reloadTable();
}

void DJTSpotifyCollectionPickerController::setSelectedPlaylistGroup(Ref<KWCMediaGroup> group)
{
    // Both observations of the former playlist end first: if the user picks a second playlist
    // while the first still loads, the first can no longer report.
    _selectedLoaded.reset();
    _selectedError.reset();
    _selectedPlaylistGroup = std::move(group);
    if (!_selectedPlaylistGroup) return;
    // Asking for the media objects is what starts the load; the result is not used here but read
    // again once the group reports.
    if (!_selectedPlaylistGroup->isLoaded()) _selectedPlaylistGroup->mediaObjects();
    // "loaded" alone gives the first look, so a group that has loaded or failed already is
    // reported once.
    _selectedError = _selectedPlaylistGroup->observe(KWCMediaGroup::kError.name(), platform::Observe::none,
                                                     [this](const platform::Change&) { selectedPlaylistGroupDidReport(); });
    _selectedLoaded = _selectedPlaylistGroup->observe(KWCMediaGroup::kLoaded.name(), platform::Observe::initial,
                                                      [this](const platform::Change&) { selectedPlaylistGroupDidReport(); });
}

void DJTSpotifyCollectionPickerController::selectedPlaylistGroupDidReport()
{
    // The local reference keeps the group alive after the failure branch clears the member. The
    // first look at a group that is still loading takes neither branch and just reloads the table.
    const Ref<KWCMediaGroup> group = _selectedPlaylistGroup;
    const Ref<DJTSpotifyCollectionPickerController> keep = platform::retained(this);  // the delegate may let go of the picker
    if (group && group->isLoaded()) {
        // The selection is set before the delegate is told, because the call below reads it back
        // through selectedCollectionID().
        setSelection(Value(group->identifier()), kGroupingStreamingPlaylists);
        platform::ValueArray objects;
        // A loaded playlist without objects is still reported, with an empty array; the "None" row
        // passes no array at all.
        if (const auto& loaded = group->mediaObjects())
            for (const Ref<KWCMediaObject>& object : *loaded) objects.emplace_back(object);
        if (delegate())
            delegate()->mediaCollectionPickerDidPickMediaObjects(*this, objects, selectedCollectionID(), group->name(),
                                                                 kGroupingStreamingPlaylists);
    } else if (group && group->error()) {
        _alert = platform::make<platform::AlertView>(localized("spotifyLoadingPlaylistFailedTitle"), group->error()->description(),
                                                     localized("OK"), std::vector<std::string>{});
        _alert->show();
        // Lets go of the failed playlist and ends its observations. The selection was not touched,
        // so an earlier choice keeps its checkmark.
        setSelectedPlaylistGroup(nullptr);
    }
    reloadTable();
}

void DJTSpotifyCollectionPickerController::reloadTable()
{
    // Does nothing before the view is loaded, since the group can be set earlier than that.
    if (isViewLoaded()) tableView()->reloadData();
}

std::int64_t DJTSpotifyCollectionPickerController::rowCount()
{
    // The "None" row is there in every case: no group or no children yet gives 1 row, three
    // playlists give 4.
    if (!_playlistsGroup) return 1;
    const auto& children = _playlistsGroup->childGroups();
    return 1 + (children ? static_cast<std::int64_t>(children->size()) : 0);
}

Ref<KWCMediaGroup> DJTSpotifyCollectionPickerController::playlistGroupAtIndex(std::int64_t row)
{
    // Rows of 0 and below must leave here, as row less one would turn into a huge index in the
    // unsigned cast. With three playlists, row 1 gives index 0, and row 4 gives index 3, which is
    // past the end and returns null.
    if (row <= 0 || !_playlistsGroup) return nullptr;
    const auto& children = _playlistsGroup->childGroups();
    const auto index = static_cast<std::size_t>(itemsIndexForRow(row));
    return children && index < children->size() ? (*children)[index] : nullptr;
}

Value DJTSpotifyCollectionPickerController::identifierAtIndex(std::int64_t row)
{
    if (row == 0) return Value(kNoneIdentifier);
    const Ref<KWCMediaGroup> group = playlistGroupAtIndex(row);
    // A row without a playlist gives an empty value, which isCheckedAtIndex keeps from matching an
    // empty selection.
    return group ? Value(group->identifier()) : Value();
}

std::string DJTSpotifyCollectionPickerController::labelAtIndex(std::int64_t row)
{
    if (row == 0) return localized("None");
    const Ref<KWCMediaGroup> group = playlistGroupAtIndex(row);
    return group ? group->name() : std::string();
}

std::string DJTSpotifyCollectionPickerController::imageNameAtIndex(std::int64_t row)
{
    const Ref<KWCMediaGroup> group = playlistGroupAtIndex(row);
    if (!group) return {};
    return group->typeIdentifier() == KWCSpotifyStarredPlaylistGroupTypeIdentifier ? kStarredImageName : kPlaylistImageName;
}

bool DJTSpotifyCollectionPickerController::isShowingActivityIndicatorAtIndex(std::int64_t row)
{
    const Ref<KWCMediaGroup> group = playlistGroupAtIndex(row);
    // Compares with isEqual and not by pointer, so another object for the same playlist also
    // counts as the chosen one.
    return group && _selectedPlaylistGroup && group->isEqual(*_selectedPlaylistGroup) && _selectedPlaylistGroup->isLoading();
}

bool DJTSpotifyCollectionPickerController::isCheckedAtIndex(std::int64_t row)
{
    // The first test matters when nothing is selected: a row past the list has an empty identifier
    // too and would otherwise look checked.
    return !selectedCollectionID().isNone() && identifierAtIndex(row) == selectedCollectionID() && !isShowingActivityIndicatorAtIndex(row);
}

std::int64_t DJTSpotifyCollectionPickerController::numberOfRowsInSection(platform::TableView& /*table*/, std::int64_t /*section*/)
{
    return rowCount();
}

Ref<platform::TableViewCell> DJTSpotifyCollectionPickerController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                         const platform::IndexPath& indexPath)
{
    Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = platform::make<platform::TableViewCell>("Cell");
    // A reused cell still carries the text, image and accessory of its former row, so each of them
    // is set here, even when the image is null or the accessory none.
    cell->textLabel()->setText(labelAtIndex(indexPath.row));
    const std::string image = imageNameAtIndex(indexPath.row);
    cell->imageView()->setImage(image.empty() ? nullptr : platform::Image::named(image));
    // The cells have no spinner yet: a loading row shows no accessory until it has loaded.
    cell->setAccessoryType(isCheckedAtIndex(indexPath.row) ? platform::CellAccessory::checkmark : platform::CellAccessory::none);
    return cell;
}

void DJTSpotifyCollectionPickerController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row == 0) {
        // "None" needs no load and is reported at once.
        if (delegate())
            delegate()->mediaCollectionPickerDidPickMediaObjects(*this, std::nullopt, Value(kNoneIdentifier), localized("None"),
                                                                 kGroupingStreamingPlaylists);
        return;
    }
    // Choosing a playlist that has loaded already reports it again at once, through the first look
    // of the observation.
    if (const Ref<KWCMediaGroup> group = playlistGroupAtIndex(indexPath.row)) setSelectedPlaylistGroup(group);
    reloadTable();
}
