/*
 * Chooses the sample and colour of one sampler pad and records new samples from the decks. One
 * class serves two levels: without a collection the rows are collections, and a tap pushes another
 * instance for the chosen one; with a collection the rows are its samples, and a tap loads one
 * onto the pad. Taps write to the sample player, whose observers, alive only while the screen
 * shows, bring path and colour back into the view. The table callbacks branch on m_collection, so
 * whoever changes it under a loaded table must reload the table afterwards.
 */
#include "Classes/iOS/screens/DJTSampleLibraryViewController.h"

#include "Classes/core/Recorder.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/kit/DJTAudioItemCell.h"
#include "Classes/iOS/kit/DJTControlModelValue.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTAudioItemEditViewController.h"
#include "Classes/iOS/screens/DJTPanelControls.h"
#include "Classes/libraries/QBSample.h"
#include "Classes/libraries/QBSampleCollection.h"
#include "Classes/libraries/QBSampleLibrary.h"
#include "Classes/model/DJModel.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableRowAnimation.h"
#include "Platform/UI/TableViewCell.h"

#include <algorithm>

namespace {

/// The pads' colours by index: none, orange, yellow, green, blue, purple, red.
platform::Ref<platform::Color> samplePadColor(std::int32_t index)
{
    // Slot 0 is a filler, because an index of 0 or less returns grey before the table is read.
    // Index 3 gives hue 0.33, and an index above 6 is held at 6, the last red.
    static const double hues[] = {0.0, 0.08, 0.15, 0.33, 0.58, 0.78, 0.0};
    if (index <= 0) return platform::Color::white(0.35);
    return platform::Color::hsb(hues[std::min(index, 6)], 0.8, 0.9, 1.0);
}

std::string sampleRecordingKey(std::int64_t tag)
{
    // A tag of 1 gives "turntable1.recordSample". Press and release must build the same key, so
    // both go through here.
    return "turntable" + std::to_string(tag) + ".recordSample";
}

}  // namespace

const platform::ClassInfo& DJTSampleLibraryViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTSampleLibraryViewController>(
        "DJTSampleLibraryViewController", platform::ViewController::staticClassInfo());
    return info;
}

DJTSampleLibraryViewController::DJTSampleLibraryViewController(std::int32_t playerNumber)
    : DJTSampleLibraryViewController(playerNumber, nullptr)
{
}

DJTSampleLibraryViewController::DJTSampleLibraryViewController(std::int32_t playerNumber, platform::Ref<QBSampleCollection> collection)
    : m_playerNumber(playerNumber)
{
    // With null the new and the old collection are equal, so only the title is set; with a
    // collection its samples are observed from here on, before the table exists.
    setCollection(std::move(collection));
}

// The table was given this as its data source, delegate and editing source. The view tree also
// holds the table, so it is unhooked here in case it outlives the screen.
DJTSampleLibraryViewController::~DJTSampleLibraryViewController()
{
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
        m_tableView->setEditingDataSource(nullptr);
    }
}

// Null when the model has no sampler, so callers test the result before they touch the pad.
platform::Ref<SamplePlayer> DJTSampleLibraryViewController::samplePlayer() const
{
    const platform::Ref<Sampler> sampler = DJModel::sharedDJModel().sampler();
    return sampler ? sampler->playerNumber(m_playerNumber) : nullptr;
}

std::vector<platform::Ref<QBSampleCollection>> DJTSampleLibraryViewController::currentCollections() const
{
    // Asked of the library on each call and not stored, so the list may differ between counting
    // rows and using one; that is why the row methods check their index again.
    return QBSampleLibrary::sharedLibrary()->enabledCollectionsForType(m_currentCollectionsType);
}

void DJTSampleLibraryViewController::loadView()
{
    auto root = platform::make<platform::View>(platform::Rect{0, 0, 320, 460});
    // The table takes the upper 350 points and the controls the lower 110, together the 460 of the
    // root view.
    m_tableView = platform::make<platform::EditableTableView>(platform::Rect{0, 0, 320, 350});
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setEditingDataSource(this);
    root->addSubview(m_tableView);

    auto controls = platform::make<platform::View>(platform::Rect{0, 350, 320, 110});
    controls->setBackgroundColor(DJTPanelControls::panelBackgroundColor());
    for (const std::int64_t deck : {kRecordDeck1Tag, kRecordDeck2Tag}) {
        // The deck's number serves as label, position and tag: 1 starts at x 10 and 2 at 165, each
        // 145 wide, which leaves a margin of 10 at the right of the 320. The recording actions
        // read the deck back from the tag.
        auto record = DJTPanelControls::button("\u25CF REC DECK " + std::to_string(deck), {10.0 + 155.0 * double(deck - 1), 8, 145, 44}, deck);
        record->setTitleColor(platform::Color::hsb(0.0, 0.7, 1.0, 1.0), platform::ControlState::highlighted);
        record->setBackgroundColorForState(DJTPanelControls::highlightedButtonColor(), platform::ControlState::highlighted);
        record->addTarget(*this, &DJTSampleLibraryViewController::a_startRecording, platform::ControlEvent::touchDown);
        // Recording lasts as long as the button is held, so every way a touch can end has to stop
        // it. Without touchUpOutside or touchCancel, a finger that slides off or a touch taken
        // over by the system would leave the deck recording.
        record->addTarget(*this, &DJTSampleLibraryViewController::a_endRecording,
                          platform::ControlEvent::touchUpInside | platform::ControlEvent::touchUpOutside | platform::ControlEvent::touchCancel);
        controls->addSubview(record);
    }
    auto colors = platform::make<platform::View>(platform::Rect{10, 62, 300, 40});
    colors->setTag(kColorsTag);
    for (std::int32_t i = 0; i < kColorCount; ++i) {
        auto color = platform::make<DJTStyledStateButton>(platform::Rect{double(i) * 43.0, 0, 38, 38});
        // The tag is the colour index: a_changeColor stores it in the player and showColor
        // compares against it. Buttons start 43 points apart and are 38 wide, so index 2 starts at
        // 86 after a gap of 5.
        color->setTag(i);
        color->setBackgroundColor(samplePadColor(i));
        color->layer()->setCornerRadius(6);
        // Only the border's colour is fixed here; showColor marks the chosen button through the
        // border's width.
        color->layer()->setBorderColor(platform::Color::rgb(0.0, 0.48, 1.0));
        color->addTarget(*this, &DJTSampleLibraryViewController::a_changeColor, platform::ControlEvent::touchUpInside);
        colors->addSubview(color);
    }
    // The colours are the last row of the last area.
    controls->addSubview(colors);
    root->addSubview(controls);
    setView(root);
}

// Finds the row by position, as the last child of the root's last child. A view added after the
// controls, or after the colours within them, would be taken for the colour row.
platform::Ref<platform::View> DJTSampleLibraryViewController::colorsRow() const
{
    const auto root = const_cast<DJTSampleLibraryViewController*>(this)->view();
    if (root->subviews().empty()) return nullptr;
    const auto& area = root->subviews().back();
    return area->subviews().empty() ? nullptr : area->subviews().back();
}

void DJTSampleLibraryViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::whiteColor());
    // Only a screen made without a collection gets the chooser; one pushed for a collection keeps
    // its title and its rows.
    if (!m_collection) {
        // The user's samples when the pad plays one of them, else the packs.
        const auto player = samplePlayer();
        const auto sample = player ? QBSampleLibrary::sharedLibrary()->sampleForPath(player->filePath()) : nullptr;
        const auto owner = sample ? sample->collection() : nullptr;
        navigationItem()->setTitleView(collectionsTypeSelectionControl());
        // A pad without a player, without a known sample or with a sample that has no collection
        // falls to the packs. The chooser is made before this call, which then sets its segment.
        setCurrentCollectionsType(owner && !owner->isBuiltIn() ? kMySamples : kSamplePacks);
    }
    const auto press = platform::make<platform::LongPressGestureRecognizer>();
    press->addTarget(*this, &DJTSampleLibraryViewController::handleLongPress);
    platform::GestureRecognizer::addToView(press, *m_tableView);
    setPreferredContentSize({320, 460});
}

void DJTSampleLibraryViewController::handleLongPress(platform::GestureRecognizer& press)
{
    if (m_tableView) DJTAudioItemCell::showEditMenuForLongPress(*m_tableView, press);
}

platform::Ref<platform::View> DJTSampleLibraryViewController::collectionsTypeSelectionControl()
{
    if (!m_collectionsTypeSelectionControl) {
        // The segment index is used directly as the collection type and the other way round, so
        // the order of the labels must match the type constants. The screen owns this control, and
        // a strong reference in the handler would keep both alive for good, hence the weak one.
        m_collectionsTypeSelectionControl = DJTPanelControls::segmentedChooser(
            {"Sample Packs", "My Samples"}, [weak = platform::Weak<DJTSampleLibraryViewController>(this)](std::int64_t index) {
                if (const auto screen = weak.lock()) screen->setCurrentCollectionsType(static_cast<std::int32_t>(index));
            });
        DJTPanelControls::chooseSegment(*m_collectionsTypeSelectionControl, m_currentCollectionsType);
    }
    return m_collectionsTypeSelectionControl;
}

void DJTSampleLibraryViewController::setEditing(bool /*editing*/, bool /*animated*/)
{
    // Both arguments are ignored: the call never switches the table into an editing mode, it only
    // closes a delete button that is open on a row.
    if (m_tableView) m_tableView->hideDeleteConfirmation();
}

void DJTSampleLibraryViewController::setCurrentCollectionsType(std::int32_t type)
{
    // Closed before the rows are swapped, since the open delete button belongs to a row of the old
    // list.
    setEditing(false, false);
    m_currentCollectionsType = type;
    // Keeps the chooser right when the type is changed from code, as a_endRecording does after a
    // recording.
    if (m_collectionsTypeSelectionControl) DJTPanelControls::chooseSegment(*m_collectionsTypeSelectionControl, type);
    const auto collections = currentCollections();
    // With exactly one enabled collection the level of collections is skipped and its samples show
    // at once. With none or several, null makes the table list the collections.
    setCollection(collections.size() == 1 ? collections.front() : nullptr);
    if (m_tableView) m_tableView->reloadData();
}

void DJTSampleLibraryViewController::setCollection(platform::Ref<QBSampleCollection> collection)
{
    // The same collection again keeps its running observation and only has its title renewed.
    if (collection == m_collection) {
        navigationItem()->setTitle(m_collection ? m_collection->name() : "Sample Packs");
        return;
    }
    m_collection = std::move(collection);
    // The old observation goes before a new one is made; otherwise changes in the former
    // collection would animate rows of the present one.
    m_samplesObservation.reset();
    if (m_collection)
        m_samplesObservation = m_collection->observe(platform::KeyPath("samples"), platform::Observe::none,
                                                     [weak = platform::Weak<DJTSampleLibraryViewController>(this)](const platform::Change& change) {
                                                         const auto screen = weak.lock();
                                                         // The constructor already subscribes, so a change
                                                         // can arrive before loadView has made the table.
                                                         // Nothing is lost then, as viewWillAppear reloads
                                                         // it.
                                                         if (!screen || !screen->m_tableView) return;
                                                         screen->m_tableView->hideDeleteConfirmation();
                                                         platform::TableRowAnimation::applyChange(*screen->m_tableView, 0, change);
                                                     });
    navigationItem()->setTitle(m_collection ? m_collection->name() : "Sample Packs");
}

void DJTSampleLibraryViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    // Picks up what has changed in the collection while the screen was covered, for instance by
    // the editor pushed from a row.
    if (m_collection) m_collection->refresh();
    // This method runs again on each return to the screen, so old observers are dropped first and
    // do not pile up.
    m_padObservations.clear();
    if (const auto player = samplePlayer()) {
        const auto weak = platform::Weak<DJTSampleLibraryViewController>(this);
        // No initial call, because the reload below draws the first state. Later changes redraw
        // the rows, which moves the tick to the pad's new sample.
        m_padObservations.push_back(player->observe(platform::KeyPath("filePath"), platform::Observe::newValue, [weak](const platform::Change& change) {
            const auto screen = weak.lock();
            if (screen && !change.newValue.isNoneOrNull()) screen->m_tableView->reloadData();
        }));
        // The initial call marks the pad's present colour as soon as the screen appears.
        m_padObservations.push_back(player->observe(platform::KeyPath("colorIndex"), platform::Observe::initial | platform::Observe::newValue,
                                                    [weak](const platform::Change& change) {
                                                        if (const auto screen = weak.lock()) screen->showColor(change.newValue.toInt64());
                                                    }));
    }
    // Reloaded before scrolling, because the row's position is taken from the table as it stands
    // after the reload.
    m_tableView->reloadData();
    scrollToPadSample();
}

void DJTSampleLibraryViewController::viewWillDisappear(bool animated)
{
    // Only the pad's observers stop; the one on the samples stays, so a covered screen still
    // follows its collection.
    m_padObservations.clear();
    platform::ViewController::viewWillDisappear(animated);
}

void DJTSampleLibraryViewController::scrollToPadSample()
{
    const auto player = samplePlayer();
    if (!player || !m_collection || !m_tableView) return;
    const auto sample = QBSampleLibrary::sharedLibrary()->sampleForPath(player->filePath());
    if (!sample) return;
    const auto& samples = m_collection->samples();
    // Matched by path, so it does not matter whether the library and the collection hand out the
    // same object. A sample from another collection is not found, and the table stays where it is.
    const auto found = std::find_if(samples.begin(), samples.end(), [&](const auto& each) { return each->path() == sample->path(); });
    if (found == samples.end()) return;
    const platform::Rect row = m_tableView->rectForRowAtIndexPath({0, found - samples.begin()});
    // Puts the middle of the row at the middle of the table. In a table 350 high a row centred at
    // 900 gives an offset of 725; one centred at 100 would give -75 and is held at 0.
    m_tableView->setContentOffset(std::max(0.0, row.midY() - m_tableView->bounds().height / 2));
}

void DJTSampleLibraryViewController::showColor(std::int64_t colorIndex)
{
    const auto row = colorsRow();
    if (!row) return;
    for (const auto& button : row->subviews()) {
        // Each button is set and not just the chosen one, which clears the former mark. An index
        // without a button leaves none marked.
        const bool chosen = button->tag() == colorIndex;
        if (auto* control = dynamic_cast<platform::Control*>(button.get())) control->setSelected(chosen);
        button->layer()->setBorderWidth(chosen ? 3.0 : 0.0);
    }
}

void DJTSampleLibraryViewController::a_changeColor(platform::Control& sender)
{
    // The row is not touched here: the colorIndex observer calls showColor once the player has
    // changed.
    if (const auto player = samplePlayer()) player->setColorIndex(sender.tag());
}

void DJTSampleLibraryViewController::a_startRecording(platform::Control& sender)
{
    // Writes the pressed value under the deck's key; a_endRecording writes 0 under the same key on
    // release.
    if (sender.tag() == kRecordDeck1Tag || sender.tag() == kRecordDeck2Tag) DJTControlModelValue::set(sampleRecordingKey(sender.tag()), 127.0);
}

void DJTSampleLibraryViewController::a_endRecording(platform::Control& sender)
{
    const std::int64_t tag = sender.tag();
    if (tag != kRecordDeck1Tag && tag != kRecordDeck2Tag) return;
    // The recording is ended before the recorder's path is read and the library is searched for
    // the file. What follows stops early if there is no deck, recorder or path, and the pad then
    // keeps its sample.
    DJTControlModelValue::set(sampleRecordingKey(tag), 0.0);
    const platform::Ref<Turntable> deck = DJModel::sharedDJModel().turntableNumber(static_cast<std::int32_t>(tag));
    const platform::Ref<Recorder> recorder = deck ? deck->recorder() : nullptr;
    if (!recorder || recorder->destinationPath().empty()) return;
    const platform::Ref<QBSampleLibrary> library = QBSampleLibrary::sharedLibrary();
    auto users = library->collectionsForType(kMySamples);
    // With no collection of the user's own known yet, the library is refreshed once and asked
    // again, so that one which has appeared since can be found.
    if (users.empty()) {
        library->refresh();
        users = library->collectionsForType(kMySamples);
    }
    // The new file has to be read into its collection before sampleForPath can find it; only the
    // last of the user's collections is read again.
    if (!users.empty()) users.back()->refresh();
    const auto sample = library->sampleForPath(recorder->destinationPath());
    const auto player = samplePlayer();
    if (sample && player) player->setFilePath(sample->path());
    // The list's root shows the user's samples with the new one in view.
    const auto navigation = navigationController();
    // Without a navigation stack this screen acts as the root itself. If the stack starts with a
    // screen of another class, the cast gives null and the list is left as it is, though the pad
    // already has its sample.
    const auto root = navigation && !navigation->viewControllers().empty()
                          ? platform::dynamicRefCast<DJTSampleLibraryViewController>(navigation->viewControllers().front())
                          : platform::retained(this);
    if (!root) return;
    // The type is switched first because scrollToPadSample needs the collection this sets.
    // Recording from within a pack therefore prepares the root screen and then pops back to it; on
    // the root itself there is nothing to pop.
    root->setCurrentCollectionsType(kMySamples);
    root->scrollToPadSample();
    if (navigation && root.get() != this) navigation->popToRootViewController(true);
}

std::int64_t DJTSampleLibraryViewController::numberOfRowsInSection(platform::TableView&, std::int64_t)
{
    // Branches on m_collection just as the cell and selection methods do; the three must agree on
    // what a row stands for.
    return m_collection ? static_cast<std::int64_t>(m_collection->samples().size()) : static_cast<std::int64_t>(currentCollections().size());
}

platform::Ref<platform::TableViewCell> DJTSampleLibraryViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                            const platform::IndexPath& indexPath)
{
    const auto row = static_cast<std::size_t>(std::max<std::int64_t>(0, indexPath.row));
    if (m_collection) {
        // Samples and collections use separate identifiers because their cells are of different
        // classes, and the chooser can switch one table between both kinds.
        platform::Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier("SampleCell");
        if (!cell) {
            cell = platform::make<DJTAudioItemCell>("SampleCell");
            cell->setBackgroundColor(platform::Color::whiteColor());
        }
        const auto& samples = m_collection->samples();
        // The table needs a cell even for a row past the end, so it gets one that is not filled
        // in.
        if (row >= samples.size()) return cell;
        const platform::Ref<QBSample>& sample = samples[row];
        const auto player = samplePlayer();
        const bool onPad = player && sample->path() == player->fileURL().path();
        cell->textLabel()->setText(onPad ? "\u2713 " + sample->name() : sample->name());
        // Set on each use and not when the cell is made, since a reused cell may come from a
        // collection of the other sort. Only the user's own samples get the button that opens the
        // editor.
        cell->setAccessoryType(m_collection->isBuiltIn() ? platform::CellAccessory::none : platform::CellAccessory::detailDisclosureButton);
        if (auto* item = dynamic_cast<DJTAudioItemCell*>(cell.get())) item->setLibraryItem(sample);
        return cell;
    }
    platform::Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier("CollectionCell");
    if (!cell) {
        cell = platform::make<platform::TableViewCell>("CollectionCell");
        cell->setBackgroundColor(platform::Color::whiteColor());
        cell->setAccessoryType(platform::CellAccessory::disclosureIndicator);
    }
    const auto collections = currentCollections();
    if (row < collections.size()) cell->textLabel()->setText(collections[row]->name());
    return cell;
}

void DJTSampleLibraryViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(std::max<std::int64_t>(0, indexPath.row));
    if (!m_collection) {
        const auto collections = currentCollections();
        if (row < collections.size())
            if (const auto navigation = navigationController())
                navigation->pushViewController(platform::make<DJTSampleLibraryViewController>(m_playerNumber, collections[row]), true);
        return;
    }
    const auto& samples = m_collection->samples();
    const auto player = samplePlayer();
    // A tap on the sample that is already loaded does nothing, so the player is not given the same
    // path again. For another one the filePath observer redraws the tick.
    if (row < samples.size() && player && player->filePath() != samples[row]->path()) player->setFilePath(samples[row]->path());
}

platform::Ref<QBSample> DJTSampleLibraryViewController::sampleForRow(std::int64_t row)
{
    // Null without a collection and for a row outside the list, so the accessory, edit and delete
    // methods can lean on this one check.
    if (!m_collection || row < 0) return nullptr;
    const auto& samples = m_collection->samples();
    return static_cast<std::size_t>(row) < samples.size() ? samples[static_cast<std::size_t>(row)] : nullptr;
}

void DJTSampleLibraryViewController::accessoryButtonTappedForRowWithIndexPath(platform::TableView&, const platform::IndexPath& indexPath)
{
    const auto sample = sampleForRow(indexPath.row);
    const auto navigation = navigationController();
    // A sample was found, so m_collection cannot be null here. Samples of built-in packs do not
    // open in the editor.
    if (sample && !m_collection->isBuiltIn() && navigation) navigation->pushViewController(platform::make<DJTAudioItemEditViewController>(sample), true);
}

bool DJTSampleLibraryViewController::canEditRowAtIndexPath(platform::TableView&, const platform::IndexPath& indexPath)
{
    return m_collection && !m_collection->isBuiltIn() && sampleForRow(indexPath.row);
}

void DJTSampleLibraryViewController::commitDeleteForRowAtIndexPath(platform::TableView&, const platform::IndexPath& indexPath)
{
    const auto sample = sampleForRow(indexPath.row);
    if (!sample || !canEditRowAtIndexPath(*m_tableView, indexPath)) return;
    // Copied before the deletion, because the pads are compared with it afterwards.
    const std::string path = sample->path();
    // If the deletion fails, the pads and the row stay as they were.
    if (!sample->deleteItem()) return;
    if (const platform::Ref<Sampler> sampler = DJModel::sharedDJModel().sampler())
        for (std::int32_t number = 1; number <= Sampler::kPlayerCount; ++number)
            if (const auto player = sampler->playerNumber(number); player && player->fileURL().path() == path) player->setFilePath("");
    // Reading the folder again takes the row away.
    m_collection->refresh();
}
