/*
 * Shows a list of sampler presets on the main thread, lets the user load one into the sampler, and
 * saves the current pads as a new preset. The chooser in the navigation bar, the first appearance
 * and the save button all go through setPresetCollection, which swaps the collection, its
 * observation and the chosen segment together. The rows are read straight from the collection's
 * enabled presets, so the table keeps no copy. Adding and deleting change the collection alone;
 * the observation then animates the table, which is why neither action touches the rows itself.
 */
#include "Classes/iOS/screens/DJTSamplerPresetsViewController.h"

#include "Classes/core/Sampler.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTLibraryItemEditViewController.h"
#include "Classes/iOS/screens/DJTPanelControls.h"
#include "Classes/libraries/QBSamplerPreset.h"
#include "Classes/libraries/QBSamplerPresetCollection.h"
#include "Classes/libraries/QBSamplerPresetLibrary.h"
#include "Classes/model/DJModel.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableRowAnimation.h"
#include "Platform/UI/TableViewCell.h"

#include <algorithm>

const platform::ClassInfo& DJTSamplerPresetsViewController::staticClassInfo()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const auto info = platform::ClassInfo::describe<DJTSamplerPresetsViewController>(
        "DJTSamplerPresetsViewController", platform::ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTSamplerPresetsViewController);

DJTSamplerPresetsViewController::DJTSamplerPresetsViewController() = default;

// The table holds this screen as a bare pointer in three roles. Another owner may keep the table
// alive a little longer, so the pointers are cleared here to stop it calling a destroyed screen.
// The table is null when loadView never ran.
DJTSamplerPresetsViewController::~DJTSamplerPresetsViewController()
{
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
        m_tableView->setEditingDataSource(nullptr);
    }
}

void DJTSamplerPresetsViewController::loadView()
{
    // The table's 400 points and the bar's 60 fill the root's 460, the same size viewDidLoad
    // reports as the preferred one.
    auto root = platform::make<platform::View>(platform::Rect{0, 0, 320, 460});
    m_tableView = platform::make<platform::EditableTableView>(platform::Rect{0, 0, 320, 400});
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setEditingDataSource(this);
    root->addSubview(m_tableView);
    auto bar = platform::make<platform::View>(platform::Rect{0, 400, 320, 60});
    bar->setTag(kBottomBarTag);
    bar->setBackgroundColor(DJTPanelControls::panelBackgroundColor());
    auto save = platform::make<DJTStyledStateButton>(platform::Rect{10, 8, 300, 44});
    save->setTag(kSaveButtonTag);
    save->setTitle("Save Current Pads as Preset", platform::ControlState::normal);
    save->addTarget(*this, &DJTSamplerPresetsViewController::a_savePreset, platform::ControlEvent::touchUpInside);
    bar->addSubview(save);
    root->addSubview(bar);
    setView(root);
}

void DJTSamplerPresetsViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    navigationItem()->setTitleView(collectionSelectionControl());
    view()->setBackgroundColor(platform::Color::whiteColor());
    // The bar and its button are found again by tag instead of being kept in fields, so the tags
    // set in loadView must match the ones looked up here. If either is absent, the styling is
    // skipped.
    if (const auto bar = view()->viewWithTag(kBottomBarTag))
        if (auto* save = dynamic_cast<platform::Button*>(bar->viewWithTag(kSaveButtonTag).get())) {
            // Five points at each edge keep their shape while the middle stretches, so a small
            // image can fill the 300 by 44 button with its corners undistorted.
            const platform::EdgeInsets caps{5, 5, 5, 5};
            const auto normal = platform::Image::named("button.png");
            const auto pressed = platform::Image::named("button-pressed.png");
            // An image that can't be loaded leaves that state's background as it was.
            if (normal) save->setBackgroundImage(normal->resizableImageWithCapInsets(caps), platform::ControlState::normal);
            if (pressed) save->setBackgroundImage(pressed->resizableImageWithCapInsets(caps), platform::ControlState::highlighted);
            const auto tint = platform::Color::rgb(0.0, 0.48, 1.0);
            save->setTitleColor(tint, platform::ControlState::normal);
            save->setTitleColor(tint, platform::ControlState::selected);
            save->setTitleColor(tint->withAlpha(0.3), platform::ControlState::highlighted);
        }
    // The code that puts this screen in a popover reads this size once the view has loaded, and
    // adds the navigation bar's height to it.
    setPreferredContentSize({320, 460});
}

void DJTSamplerPresetsViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    // A collection chosen earlier, by code or by the user, is kept. The library's first one is the
    // default, and with an empty library the table has no rows.
    if (!m_presetCollection) {
        const auto& collections = QBSamplerPresetLibrary::sharedLibrary()->collections();
        if (!collections.empty()) setPresetCollection(collections.front());
    }
    // Reloads even when the collection is unchanged, because the set of enabled presets may differ
    // from what the table last showed.
    m_tableView->reloadData();
}

void DJTSamplerPresetsViewController::viewWillDisappear(bool animated)
{
    setEditing(false, animated);
    platform::ViewController::viewWillDisappear(animated);
}

// Both arguments are ignored: any call closes an open Delete button. The table is tested because
// setPresetCollection can call this before the view is loaded.
void DJTSamplerPresetsViewController::setEditing(bool /*editing*/, bool /*animated*/)
{
    if (m_tableView) m_tableView->hideDeleteConfirmation();
}

platform::Ref<platform::View> DJTSamplerPresetsViewController::collectionSelectionControl()
{
    // Made on first use, since setPresetCollection may need the chooser before viewDidLoad puts it
    // in the title. The screen owns the chooser and the chooser keeps the callback, so the
    // callback holds the screen weakly; a strong reference would keep both alive for ever.
    if (!m_collectionSelectionControl)
        m_collectionSelectionControl = DJTPanelControls::segmentedChooser(
            {"Sample Presets", "My Presets"}, [weak = platform::Weak<DJTSamplerPresetsViewController>(this)](std::int64_t index) {
                if (const auto screen = weak.lock()) screen->changeCollection(index);
            });
    return m_collectionSelectionControl;
}

void DJTSamplerPresetsViewController::changeCollection(std::int64_t index)
{
    // An index with no collection behind it lists nothing. With one collection in the library,
    // index 1 passes null and empties the table.
    const auto& collections = QBSamplerPresetLibrary::sharedLibrary()->collections();
    setPresetCollection(index >= 0 && index < static_cast<std::int64_t>(collections.size()) ? collections[static_cast<std::size_t>(index)]
                                                                                             : nullptr);
}

void DJTSamplerPresetsViewController::setPresetCollection(platform::Ref<QBSamplerPresetCollection> collection)
{
    // Choosing the listed collection again changes nothing, so its observation and the table's
    // state survive.
    if (collection == m_presetCollection) return;
    // An open Delete button belongs to a row of the old collection, so it is closed before the
    // rows change.
    setEditing(false, false);
    m_presetCollection = std::move(collection);
    // The old observation ends before a new one starts; otherwise changes in the former collection
    // would be applied to the new collection's rows.
    m_presetsObservation.reset();
    if (m_presetCollection)
        m_presetsObservation = m_presetCollection->observe(platform::KeyPath("presets"), platform::Observe::none,
                                                           [weak = platform::Weak<DJTSamplerPresetsViewController>(this)](const platform::Change& change) {
                                                               const auto screen = weak.lock();
                                                               if (!screen || !screen->m_tableView) return;
                                                               // Rows are about to move, so a Delete button left
                                                               // open could end up beside another preset.
                                                               screen->m_tableView->hideDeleteConfirmation();
                                                               platform::TableRowAnimation::applyChange(*screen->m_tableView, 0, change);
                                                           });
    const auto& collections = QBSamplerPresetLibrary::sharedLibrary()->collections();
    const auto found = std::find(collections.begin(), collections.end(), m_presetCollection);
    const auto chooser = collectionSelectionControl();
    // Counts the chooser's subviews as its segments, so a decoration added to the chooser as a
    // subview would upset the index below.
    const auto segments = static_cast<std::int64_t>(chooser->subviews().size());
    // Positions past the last segment are clamped to it. With two segments, the collection at
    // position 2 gives min(2, 1) = 1; one outside the library, or null, also gives 1.
    const std::int64_t index = found == collections.end() ? segments - 1 : std::min<std::int64_t>(found - collections.begin(), segments - 1);
    DJTPanelControls::chooseSegment(*chooser, index);
    if (m_tableView) m_tableView->reloadData();
}

std::int64_t DJTSamplerPresetsViewController::numberOfRowsInSection(platform::TableView&, std::int64_t)
{
    return m_presetCollection ? static_cast<std::int64_t>(m_presetCollection->enabledPresets().size()) : 0;
}

platform::Ref<platform::TableViewCell> DJTSamplerPresetsViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                             const platform::IndexPath& indexPath)
{
    platform::Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) {
        cell = platform::make<platform::TableViewCell>("Cell");
        cell->setBackgroundColor(platform::Color::whiteColor());
    }
    // The collection is used without a test because numberOfRowsInSection reports no rows when
    // there is none.
    const auto& presets = m_presetCollection->enabledPresets();
    if (indexPath.row < 0 || indexPath.row >= static_cast<std::int64_t>(presets.size())) return cell;
    const platform::Ref<QBSamplerPreset>& preset = presets[static_cast<std::size_t>(indexPath.row)];
    if (const auto attributed = preset->attributedName()) cell->textLabel()->setAttributedText(attributed);
    else cell->textLabel()->setText(preset->name());
    // Image and accessory are set in both cases, to nothing if need be, because a reused cell
    // still carries those of its previous row.
    cell->imageView()->setImage(preset->imageName().empty() ? nullptr : platform::Image::named(preset->imageName()));
    cell->setAccessoryType(m_presetCollection->isBuiltIn() ? platform::CellAccessory::none : platform::CellAccessory::detailDisclosureButton);
    return cell;
}

void DJTSamplerPresetsViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (!m_presetCollection) return;
    const auto& presets = m_presetCollection->enabledPresets();
    if (indexPath.row < 0 || indexPath.row >= static_cast<std::int64_t>(presets.size())) return;
    if (const platform::Ref<Sampler> sampler = DJModel::sharedDJModel().sampler()) presets[static_cast<std::size_t>(indexPath.row)]->applyToSampler(*sampler);
}

void DJTSamplerPresetsViewController::a_savePreset(platform::Control&)
{
    const auto& collections = QBSamplerPresetLibrary::sharedLibrary()->collections();
    // The first collection that is not built in receives the preset. Without one, or without a
    // sampler, nothing is saved.
    const auto user = std::find_if(collections.begin(), collections.end(), [](const auto& each) { return !each->isBuiltIn(); });
    const platform::Ref<Sampler> sampler = DJModel::sharedDJModel().sampler();
    if (user == collections.end() || !sampler) return;
    // Must come before the preset is added: the next step adds to the listed collection, and the
    // observation has to be in place to insert the row.
    setPresetCollection(*user);
    // The presets' notice brings the new row in.
    const platform::Ref<QBSamplerPreset> preset = m_presetCollection->addPresetWithCurrentConfiguration(*sampler);
    const auto& listed = m_presetCollection->enabledPresets();
    const auto row = std::find(listed.begin(), listed.end(), preset);
    // Adding may yield no preset, or one that is not among the enabled ones; then there is no row
    // to highlight.
    if (!preset || row == listed.end()) return;
    // The new preset lights up briefly where it was put.
    const platform::IndexPath path{0, row - listed.begin()};
    m_tableView->selectRowAtIndexPath(path, true);
    m_tableView->deselectRowAtIndexPath(path, true);
}

// Gives null for no collection, a negative row or one past the end, so callers need a single test.
platform::Ref<QBSamplerPreset> DJTSamplerPresetsViewController::presetForRow(std::int64_t row) const
{
    if (!m_presetCollection || row < 0) return nullptr;
    const auto& presets = m_presetCollection->enabledPresets();
    return static_cast<std::size_t>(row) < presets.size() ? presets[static_cast<std::size_t>(row)] : nullptr;
}

void DJTSamplerPresetsViewController::accessoryButtonTappedForRowWithIndexPath(platform::TableView&, const platform::IndexPath& indexPath)
{
    const auto preset = presetForRow(indexPath.row);
    const auto navigation = navigationController();
    // The editor is pushed, so this screen has to sit in a navigation controller; elsewhere the
    // tap does nothing.
    if (preset && !m_presetCollection->isBuiltIn() && navigation)
        navigation->pushViewController(platform::make<DJTLibraryItemEditViewController>(preset), true);
}

bool DJTSamplerPresetsViewController::canEditRowAtIndexPath(platform::TableView&, const platform::IndexPath& indexPath)
{
    return m_presetCollection && !m_presetCollection->isBuiltIn() && presetForRow(indexPath.row);
}

void DJTSamplerPresetsViewController::commitDeleteForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    // The presets' notice takes the row away.
    if (const auto preset = presetForRow(indexPath.row); preset && canEditRowAtIndexPath(table, indexPath)) preset->deleteItem();
}
