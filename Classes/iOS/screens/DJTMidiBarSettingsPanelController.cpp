/*
 * Shows a two-section table: one switch stored in the user defaults, and the crossfade curves of
 * the shared mixer. The mixer alone holds the curve: choosing a row only sets its style, and the
 * observation made in the constructor then reloads the table, which moves the check mark. A change
 * from elsewhere takes the same path. Each reload also updates the panel's preferred size.
 */
#include "Classes/iOS/screens/DJTMidiBarSettingsPanelController.h"

#include "Classes/core/Mixer.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TableViewCell.h"

#include <array>

namespace {

/// The settings the switches of section 0 write, by the switch's tag.
const std::array<std::string, 1> kSwitchKeys{"DJMidiHamsterSwitch"};

// One curve row: the key of its localized title, its picture and the mixer's style number.
struct CurveRow {
    const char* title;
    const char* image;
    std::int32_t style;
};
// The order here is the order on the screen and differs from the style numbers: rows 0 to 3 stand
// for styles 1, 3, 0 and 2.
constexpr std::array<CurveRow, 4> kCurveRows{{
    {"CrossfadeStyleMidLinear", "crossfader-curve-default", 1},
    {"CrossfadeStyleConstantPower", "crossfader-curve-constant-power", 3},
    {"CrossfadeStyleLinear", "crossfader-curve-linear", 0},
    {"CrossfadeStyleSquare", "crossfader-curve-cut", 2},
}};

}  // namespace

const platform::ClassInfo& DJTMidiBarSettingsPanelController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTMidiBarSettingsPanelController>("DJTMidiBarSettingsPanelController",
                                                                                              platform::TableViewController::staticClassInfo());
    return info;
}

// Looks the row up in kCurveRows, so row 1 gives 3. A row outside 0 to 3 gives 0, which is also
// the style of row 2.
std::int32_t DJTMidiBarSettingsPanelController::crossfadeStyleForRow(std::int64_t row)
{
    return row >= 0 && row < std::int64_t(kCurveRows.size()) ? kCurveRows[std::size_t(row)].style : 0;
}

DJTMidiBarSettingsPanelController::DJTMidiBarSettingsPanelController() : platform::TableViewController(platform::TableViewStyle::grouped)
{
    if (const auto mixer = DJModel::sharedDJModel().mixer())
        m_crossfadeStyle = mixer->observe(platform::KeyPath(Mixer::kMasterCrossfadeStyle.name()), platform::Observe::newValue,
                                          [weak = platform::Weak<DJTMidiBarSettingsPanelController>(this)](const platform::Change&) {
                                              // The table is touched only once the view is loaded;
                                              // before that there is nothing to refresh, as
                                              // viewDidLoad's own reload reads the current style.
                                              if (const auto panel = weak.lock(); panel && panel->isViewLoaded()) panel->reload();
                                          });
}

DJTMidiBarSettingsPanelController::~DJTMidiBarSettingsPanelController() = default;

void DJTMidiBarSettingsPanelController::viewDidLoad()
{
    platform::TableViewController::viewDidLoad();
    navigationItem()->setTitle(platform::LocalizedStrings::main().localizedString("Controller Settings"));
    reload();
}

// The rows are reloaded first because the height is read from the table they fill. viewDidLoad
// calls this too, so the size is set as soon as the view is loaded.
void DJTMidiBarSettingsPanelController::reload()
{
    const auto table = tableView();
    table->reloadData();
    setPreferredContentSize({kWidth, table->contentHeight()});
}

std::int64_t DJTMidiBarSettingsPanelController::numberOfRowsInSection(platform::TableView&, std::int64_t section)
{
    return section == 0 ? std::int64_t(kSwitchKeys.size()) : std::int64_t(kCurveRows.size());
}

std::optional<std::string> DJTMidiBarSettingsPanelController::titleForHeaderInSection(platform::TableView&, std::int64_t section)
{
    if (section == 1) return platform::LocalizedStrings::main().localizedString("CrossfadeStyle");
    return std::nullopt;
}

platform::Ref<platform::TableViewCell> DJTMidiBarSettingsPanelController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                               const platform::IndexPath& indexPath)
{
    // Both sections share one pool of cells, so each branch below sets or clears the accessory,
    // picture and selection style that the other may have left.
    platform::Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) {
        cell = platform::make<platform::TableViewCell>("Cell");
        cell->setBackgroundColor(platform::Color::whiteColor());
    }
    if (indexPath.section == 0) {
        cell->textLabel()->setText(platform::LocalizedStrings::main().localizedString("MidiHamsterSwitch"));
        cell->setSelectionStyle(platform::CellSelectionStyle::none);
        cell->setAccessoryType(platform::CellAccessory::none);
        cell->imageView()->setImage(nullptr);
        auto toggle = platform::make<platform::Switch>();
        toggle->setOn(platform::Defaults::standard().boolForKey(kSwitchKeys[std::size_t(indexPath.row)]));
        // The tag carries the row back to toggleSwitch, which uses it as the index into
        // kSwitchKeys.
        toggle->setTag(indexPath.row);
        toggle->addTarget(
            *this,
            [](platform::Object& panel, platform::Control& sender, platform::Event*) {
                static_cast<DJTMidiBarSettingsPanelController&>(panel).toggleSwitch(static_cast<platform::Switch&>(sender));
            },
            platform::ControlEvent::valueChanged);
        cell->setAccessoryView(toggle);
        return cell;
    }
    const CurveRow& row = kCurveRows[std::size_t(indexPath.row)];
    cell->textLabel()->setText(platform::LocalizedStrings::main().localizedString(row.title));
    cell->setSelectionStyle(platform::CellSelectionStyle::highlight);
    // Takes away the switch of a cell that last served section 0.
    cell->setAccessoryView(nullptr);
    cell->imageView()->setImage(platform::Image::named(row.image));
    const auto mixer = DJModel::sharedDJModel().mixer();
    cell->setAccessoryType(mixer && mixer->masterCrossfadeStyle() == row.style ? platform::CellAccessory::checkmark : platform::CellAccessory::none);
    return cell;
}

void DJTMidiBarSettingsPanelController::toggleSwitch(platform::Switch& sender)
{
    // A negative tag becomes a huge unsigned number, so the one comparison below rejects it too.
    const auto index = static_cast<std::size_t>(sender.tag());
    if (index < kSwitchKeys.size()) platform::Defaults::standard().setBoolForKey(sender.isOn(), kSwitchKeys[index]);
}

void DJTMidiBarSettingsPanelController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section != 1) return;
    // The check mark is not moved here; the observed change of the mixer's style reloads the
    // table.
    if (const auto mixer = DJModel::sharedDJModel().mixer()) mixer->setMasterCrossfadeStyle(crossfadeStyleForRow(indexPath.row));
}
