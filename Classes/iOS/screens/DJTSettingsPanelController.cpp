/*
 * Runs the settings panel, a grouped table of volume sliders, headphone output rows and links that
 * push deeper settings pages, and acts as the delegate of those pages. loadView makes the
 * long-lived cells and headers, viewDidLoad names the sections, and viewWillAppear ties the
 * sliders to the mixer and starts the observers that viewWillDisappear drops again. The row
 * methods work from the current audio state on each call, so a change of state reaches the screen
 * when an observer reloads the sections concerned. Row counts, cells and selection must therefore
 * agree on the same conditions. Pushed pages get their hidden entries, MIDI footer and button rows
 * from the delegate methods at the end.
 */
#include "Classes/iOS/screens/DJTSettingsPanelController.h"

#include "Classes/core/Mixer.h"
#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBMidiModelBinding.h"
#include "Classes/iOS/app/QBTAppDelegate.h"
#include "Classes/iOS/app/QBTAppSettingsViewController.h"
#include "Classes/iOS/screens/DJTAudioDevicesPanelViewController.h"
#include "Classes/iOS/screens/QBTMainViewController.h"
#include "Classes/midi/QBMidiController.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/DJTAudioController.h"
#include "Pellucor/streaming/QBCSpotifySession.h"
#include "Pellucor/streaming/QBCSpotifySessionManager.h"

#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LinkLabel.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/SettingsStore.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Switch.h"

#include <algorithm>

namespace {
// The MIDI page's restart footer and its forms for no device and for one, in that page's own
// strings table.
constexpr const char* kMidiRestartFooter = "MidiRestartFooter";
constexpr const char* kMidiRestartFooterNone = "MidiRestartFooterNone";
constexpr const char* kMidiRestartFooterOne = "MidiRestartFooterOne";

// The width of the popover and of the headers and labels made for it, and the fallback for footers
// built before the table has a width.
constexpr double kPanelWidth = 400.0;
// Where a slider row's slider starts, counted from the row's left edge; the title has to end
// before it.
constexpr double kTitleWidth = 110.0;
// Reuse identifiers. Each switch row needs its own, because switchCell sets title and action only
// on a new cell; the plain rows can share one, as plainCell resets what it shows.
constexpr const char* kHardwareAudioCell = "HardwareAudioCell";
constexpr const char* kSplitAudioCell = "SplitAudioCell";
constexpr const char* kDisclosureIndicatorCell = "DisclosureIndicatorCell";

std::string text(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

// Null when the shared instance is not a DJTAudioController, so callers test the result before
// use.
platform::Ref<DJTAudioController> audioController()
{
    return platform::dynamicRefCast<DJTAudioController>(DJTAudioController::sharedInstance());
}

// Counts a missing controller as plain stereo, which keeps the split output row and its hint in
// the table.
bool hasMultiChannelOutput()
{
    const platform::Ref<DJTAudioController> controller = audioController();
    return controller && controller->hasMultiChannelOutput();
}

// False as long as there is no application delegate or its main view controller is of another
// class, so it can be asked early.
bool portraitMidiMode()
{
    const QBTAppDelegate* application = QBTAppDelegate::sharedAppDelegate();
    if (application == nullptr) return false;
    const auto root = platform::dynamicRefCast<QBTMainViewController>(application->mainViewController());
    return root && root->portraitMidiMode();
}

// Reads the model's userInfo dictionary. The hardware audio flags live there, whereas the split
// output setting is read from the defaults.
bool userInfoFlag(const std::string& key)
{
    return DJModel::sharedDJModel().userInfo()->objectForKey(key).toBool();
}

/// A row of a title at the left and a slider (tag 1) over the rest of the row.
class DJTSettingsSliderCell final : public platform::TableViewCell {
public:
    // The empty reuse identifier keeps these cells out of the table's recycling: the panel holds
    // them as members and binds their sliders, so a cell must not turn up in another row.
    explicit DJTSettingsSliderCell(const std::string& title) : platform::TableViewCell(platform::CellStyle::defaultStyle, {})
    {
        setSelectionStyle(platform::CellSelectionStyle::none);
        textLabel()->setText(title);
        auto slider = platform::make<platform::Slider>(platform::Rect{0.0, 0.0, 200.0, 31.0});
        slider->setTag(DJTSettingsPanelController::kSliderTag);
        contentView()->addSubview(slider);
    }
    // Finds the slider as the content view's last subview, so nothing may be added to the content
    // view after it; otherwise the cast gives null and the callers dereference it.
    platform::Ref<platform::Slider> slider() const
    {
        return platform::dynamicRefCast<platform::Slider>(contentView()->subviews().back());
    }
    // The base class lays out first, since it would otherwise overwrite these frames. In a row 400
    // wide and 44 high the title spans 15 to 105 and the slider starts at 110, is 275 wide and
    // stands at y 6.5. The max keeps the slider's width from going negative in a row narrower than
    // 125.
    void layoutSubviews() override
    {
        platform::TableViewCell::layoutSubviews();
        const platform::Rect box = bounds();
        textLabel()->setFrame({15.0, 0.0, kTitleWidth - 20.0, box.height});
        slider()->setFrame({kTitleWidth, box.midY() - 15.5, std::max(0.0, box.width - kTitleWidth - 15.0), 31.0});
    }
};

}  // namespace

// The description is built on the first call and shared from then on; it names the table view
// controller as parent, which class lookups and casts up the chain can follow.
const platform::ClassInfo& DJTSettingsPanelController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTSettingsPanelController>("DJTSettingsPanelController",
                                                                                       platform::TableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTSettingsPanelController);

DJTSettingsPanelController::DJTSettingsPanelController() : platform::TableViewController(platform::TableViewStyle::grouped)
{
    // Follows changes to the key detector setting for the panel's whole life, because the switch
    // for it sits on a pushed page, while the panel itself is off screen and its visible observers
    // are gone. The weak reference lets a late notification find the panel gone and return.
    _settingChanged = platform::NotificationCenter::defaultCenter().addObserver(
        platform::SettingsStore::kSettingChangedNotification, nullptr,
        [self = platform::Weak<DJTSettingsPanelController>(this)](const platform::Notification& notification) {
            const auto panel = self.lock();
            const auto key = notification.userInfo.find(std::string(platform::SettingsStore::kKeyInfo));
            // Other settings pass through this notification too, so a missing key or any key but
            // kKeyDetectorSetting is ignored.
            if (!panel || key == notification.userInfo.end() || key->second.toString() != kKeyDetectorSetting) return;
            if (QBTAppSettingsViewController* screen = panel->topSettingsScreen())
                panel->updateHiddenKeysForSettingsViewController(*screen, true);
        });
    // A login or logout changes which entries need hiding, so the page on top is updated at once.
    // Without a session manager there is nothing to follow, and keysToHideInSettings treats that
    // as not logged in.
    if (const auto session = QBCSpotifySessionManager::sharedManager()) {
        _lifeObservations.push_back(session->observe(QBCSpotifySessionManager::kSessionValid.name(), platform::Observe::none,
                                                     [this](const platform::Change&) {
                                                         if (QBTAppSettingsViewController* screen = topSettingsScreen())
                                                             updateHiddenKeysForSettingsViewController(*screen, true);
                                                     }));
    }
}

// The observers' callbacks hold a plain this, so they are dropped first, before the members they
// would use are destroyed.
DJTSettingsPanelController::~DJTSettingsPanelController()
{
    _lifeObservations.clear();
    _visibleObservations.clear();
}

// MARK: the hidden entries

const platform::Ref<platform::SettingsReader>& DJTSettingsPanelController::settingsReader()
{
    // The root page's reader is made on first use and kept. Its hidden keys are worked out at that
    // moment, and the row count and the row lookups all go through this one reader, so their row
    // numbers match.
    if (!_settingsReader) {
        _settingsReader = platform::make<platform::SettingsReader>(kRootPage);
        _settingsReader->setHiddenKeys(keysOfSpecifiersWithPropertiesInSettingsReader(keysToHideInSettings(), *_settingsReader));
    }
    return _settingsReader;
}

// Gives names of properties, not keys of entries: an entry marked with one of them is to be
// hidden. On a dual-core device outside portrait MIDI mode and with no valid session, the set is
// just RequiresSpotify. keysOfSpecifiersWithPropertiesInSettingsReader turns the names into keys
// for a given page.
std::set<std::string> DJTSettingsPanelController::keysToHideInSettings() const
{
    std::set<std::string> properties;
    if (!QBDeviceInfo::isDualCoreOrBetter()) properties.insert("DualCoreOrBetter");
    if (portraitMidiMode()) properties.insert("HideInPortraitMidiMode");
    const auto session = QBCSpotifySessionManager::sharedManager();
    if (!session || !session->isSessionValid()) properties.insert("RequiresSpotify");
    return properties;
}

// Collects the key of each entry that has at least one of the properties set. Entries are hidden
// by key, so a marked entry with an empty key is left out and stays visible. An empty property set
// gives an empty result.
std::set<std::string> DJTSettingsPanelController::keysOfSpecifiersWithPropertiesInSettingsReader(
    const std::set<std::string>& properties, const platform::SettingsReader& reader)
{
    std::set<std::string> keys;
    for (const platform::Ref<platform::SettingsSpecifier>& entry : reader.allSpecifiers()) {
        const bool marked = std::any_of(properties.begin(), properties.end(), [&](const std::string& name) { return entry->flag(name); });
        if (marked && !entry->key().empty()) keys.insert(entry->key());
    }
    return keys;
}

// Builds the complete set anew and replaces the page's old one, so entries whose reason for hiding
// has gone come back. A page without a reader can still get the two key detector entries below.
void DJTSettingsPanelController::updateHiddenKeysForSettingsViewController(QBTAppSettingsViewController& screen, bool animated)
{
    const platform::Ref<platform::SettingsReader>& reader = screen.settingsReader();
    std::set<std::string> hidden = reader ? keysOfSpecifiersWithPropertiesInSettingsReader(keysToHideInSettings(), *reader)
                                          : std::set<std::string>{};
    // These two depend on a setting the user can change, not on a property in the page, so they
    // are added by key: with the key detector off, its section and the minor/major choice have no
    // use.
    if (!platform::Defaults::standard().boolForKey(kKeyDetectorSetting)) {
        hidden.insert("DJMakeMinorMajorKeyDistinction");
        hidden.insert("KeyDetectorSettingsSection");
    }
    screen.setHiddenKeys(std::move(hidden), animated);
}

// Null when the panel is in no navigation controller or when something other than a settings page
// is on top, the panel itself included. The pointer owns nothing and relies on the navigation
// stack keeping the page, so use it at once and do not store it.
QBTAppSettingsViewController* DJTSettingsPanelController::topSettingsScreen() const
{
    const platform::Ref<platform::NavigationController> navigation = navigationController();
    if (!navigation) return nullptr;
    return platform::dynamicRefCast<QBTAppSettingsViewController>(navigation->topViewController()).get();
}

// MARK: switches

bool DJTSettingsPanelController::splitOutputEnabled() const
{
    return platform::Defaults::standard().boolForKey(kSplitOutputSetting);
}

// Needs both flags: with the switch not offered, hardware audio counts as off whatever
// kHardwareAudioDisabled says.
bool DJTSettingsPanelController::hardwareAudioEnabled() const
{
    return userInfoFlag(kHardwareAudioShowSwitch) && !userInfoFlag(kHardwareAudioDisabled);
}

// Sets the pre-cue mix to 0 before the setting changes, in both directions, so the new output mode
// starts from a known mix. The rows are left alone here; the observer that viewWillAppear puts on
// the same setting reloads them. The sender must be a switch, as the cast is unchecked.
void DJTSettingsPanelController::a_toggleSplitOutput(platform::Control& sender)
{
    if (const platform::Ref<Mixer> mixer = DJModel::sharedDJModel().mixer()) mixer->setPreCueMix(0.0f);
    platform::SettingsStore::standard().setObjectForKey(platform::Value(static_cast<platform::Switch&>(sender).isOn()),
                                                        kSplitOutputSetting);
}

// The stored flag is the opposite of the switch: turning the switch on stores false under
// kHardwareAudioDisabled. The observers on that key then reload both audio sections, since both
// lose rows.
void DJTSettingsPanelController::a_toggleHardwareAudio(platform::Control& sender)
{
    DJModel::sharedDJModel().userInfo()->setObjectForKey(platform::Value(!static_cast<platform::Switch&>(sender).isOn()),
                                                         kHardwareAudioDisabled);
}

void DJTSettingsPanelController::systemVolumeChanged(platform::Control& sender)
{
    if (_systemVolume) _systemVolume->setVolume(static_cast<platform::Slider&>(sender).value());
}

// MARK: view life

platform::Ref<platform::TableViewCell> DJTSettingsPanelController::sliderCell(const std::string& title)
{
    auto cell = platform::make<DJTSettingsSliderCell>(title);
    cell->setBackgroundColor(platform::Color::whiteColor());
    return cell;
}

// The device volume takes the first row only if it can be controlled and the output is plain
// stereo; in all other cases the master level stands there.
bool DJTSettingsPanelController::showsSystemVolume() const
{
    return _systemVolume && _systemVolume->isAvailable() && !hasMultiChannelOutput();
}

// Makes the cells, headers and labels that viewDidLoad and viewWillAppear dereference without a
// check, so it must run before both. The table has no sections yet at this point, because
// _settingsSections is filled in viewDidLoad.
void DJTSettingsPanelController::loadView()
{
    platform::TableViewController::loadView();
    _systemVolume = platform::make<platform::SystemVolume>();
    _systemVolumeCell = sliderCell(text("Volume"));
    _systemVolumeCell->setBackgroundColor(platform::Color::hsb(2.0 / 3.0, 0.08, 0.8, 0.3));
    // The system volume is not part of the mixer, so this slider gets a direct action in place of
    // the model binding that viewWillAppear gives the other three.
    const auto systemSlider = static_cast<DJTSettingsSliderCell&>(*_systemVolumeCell).slider();
    systemSlider->addTarget(*this, &DJTSettingsPanelController::systemVolumeChanged, platform::ControlEvent::valueChanged);
    _masterVolumeCell = sliderCell(text("Master"));
    _preCueingVolumeCell = sliderCell(text("Pre-Cue"));
    _cueMixCell = sliderCell(text("Cue Mix"));
    _masterVolumeSectionHeader = DJTAudioDevicesPanelViewController::sectionHeaderWithTitle(text("Output Volume"), kPanelWidth);
    _splitOutputSectionHeader = DJTAudioDevicesPanelViewController::sectionHeaderWithTitle(text("Headphones"), kPanelWidth);
    _versionLabel = platform::make<platform::Label>(platform::Rect{0.0, 8.0, kPanelWidth, 18.0});
    // Only the format for now; viewDidLoad reads it back from the label and puts the version in.
    _versionLabel->setText(text("settingsVersionFormat"));
    _copyrightLabel = platform::make<platform::Label>(platform::Rect{0.0, 26.0, kPanelWidth, 18.0});
    for (const platform::Ref<platform::Label>& label : {_versionLabel, _copyrightLabel}) {
        label->setFont(platform::Font::systemFont(12.0));
        label->setTextColor(platform::Color::white(0.5));
        label->setTextAlignment(platform::TextAlignment::center);
    }
}

void DJTSettingsPanelController::viewDidLoad()
{
    platform::TableViewController::viewDidLoad();
    setTitle(text("Settings"));
    // The order here is the order on screen. The rest of the code asks for a section's kind and
    // does not rely on its index, so sections can be moved or left out in this one line.
    _settingsSections = {kVolumeSection, kSplitOutputSection, kSettingsSection};
    view()->setBackgroundColor(platform::Color::hsb(2.0 / 3.0, 0.02, 0.96, 1.0));
    // Uses the label's own text as the format, so it works once per loadView: after that the
    // placeholder is gone.
    _versionLabel->setText(platform::format(_versionLabel->text(), QBAppUtilities::version()));
    _copyrightLabel->setText(text("settingsCopyright"));
    // The cue mix has no filled side: both ends are a full signal.
    const auto cueMix = static_cast<DJTSettingsSliderCell&>(*_cueMixCell).slider();
    cueMix->setMinimumTrackImage(cueMix->maximumTrackImageForState(platform::ControlState::normal), platform::ControlState::normal);
    tableView()->reloadData();   // the sections are known only now
    updatePopoverContentSize();
}

// Binds the sliders, starts the observers and only then reloads the table. Nothing was observed
// while the panel was hidden, so the full reload picks up whatever changed in the meantime.
void DJTSettingsPanelController::viewWillAppear(bool animated)
{
    platform::TableViewController::viewWillAppear(animated);
    const std::pair<const platform::Ref<platform::TableViewCell>*, const char*> bound[] = {
        {&_masterVolumeCell, "mixer.masterLevel"}, {&_preCueingVolumeCell, "mixer.monitorLevel"}, {&_cueMixCell, "mixer.monitorMix"}};
    for (const auto& [cell, path] : bound)
        QBMidiModelBinding::bindKey(*static_cast<DJTSettingsSliderCell&>(**cell).slider(), std::string("value"), path, true, {});
    // The system slider has no binding, so its position is read afresh each time the panel
    // appears.
    if (_systemVolume && _systemVolume->isAvailable())
        static_cast<DJTSettingsSliderCell&>(*_systemVolumeCell).slider()->setValue(_systemVolume->volume());

    // Clearing first keeps a second appearance without a disappearance between from leaving two
    // sets of observers, which would reload everything twice.
    _visibleObservations.clear();
    const auto splitSection = [this](const platform::Change&) {
        reloadSections({kSplitOutputSection});
        updatePopoverContentSize();
    };
    _visibleObservations.push_back(platform::Defaults::standard().observe(kSplitOutputSetting, platform::Observe::none, splitSection));
    if (const platform::Ref<Mixer> mixer = DJModel::sharedDJModel().mixer())
        _visibleObservations.push_back(mixer->observe(Mixer::kPreCueingPossible.name(), platform::Observe::none, splitSection));
    // Hardware audio affects the row count of both audio sections. Turning it on takes the volume
    // section from two rows to one and, where pre-cueing is possible, the headphone section from
    // three to one, so the popover's height must follow.
    const auto bothSections = [this](const platform::Change&) {
        reloadSections({kVolumeSection, kSplitOutputSection});
        updatePopoverContentSize();
    };
    const platform::Ref<platform::MutableDictionary> userInfo = DJModel::sharedDJModel().userInfo();
    for (const std::string& key : {kHardwareAudioShowSwitch, kHardwareAudioDisabled})
        _visibleObservations.push_back(userInfo->observe(key, platform::Observe::none, bothSections));
    tableView()->reloadData();
    updatePopoverContentSize();
}

// Undoes viewWillAppear: the three mixer sliders lose their binding and the observers go, so a
// hidden panel does no table work. What has to work behind a pushed page is kept in
// _lifeObservations and _settingChanged.
void DJTSettingsPanelController::viewWillDisappear(bool animated)
{
    for (const platform::Ref<platform::TableViewCell>* cell : {&_masterVolumeCell, &_preCueingVolumeCell, &_cueMixCell})
        QBMidiModelBinding::unbindFromMidiModelWithKey(*static_cast<DJTSettingsSliderCell&>(**cell).slider(), std::string("value"));
    _visibleObservations.clear();
    platform::TableViewController::viewWillDisappear(animated);
}

// Fits the popover to the table with 20 to spare and stops at 720: a table 500 high gives 520, one
// of 700 or more gives 720 and scrolls. An empty table changes nothing, so the last size stays.
void DJTSettingsPanelController::updatePopoverContentSize()
{
    if (!isViewLoaded()) return;
    const double bottom = tableView()->contentHeight();
    if (bottom <= 0.0) return;
    setPreferredContentSize({kPanelWidth, std::min(720.0, bottom + 20.0)});
}

// Takes kinds and turns them into the table's current indexes. Kinds the table does not have are
// dropped, so callers need not check for them first.
void DJTSettingsPanelController::reloadSections(std::initializer_list<std::int64_t> kinds)
{
    if (!isViewLoaded()) return;
    std::vector<std::int64_t> sections;
    for (const std::int64_t kind : kinds)
        if (const std::int64_t section = sectionOfKind(kind); section >= 0) sections.push_back(section);
    tableView()->reloadSections(sections, false);
}

// MARK: the table

std::int64_t DJTSettingsPanelController::sectionKind(std::int64_t section) const
{
    return section >= 0 && section < static_cast<std::int64_t>(_settingsSections.size()) ? _settingsSections[static_cast<std::size_t>(section)]
                                                                                          : -1;
}

// The reverse of sectionKind, with -1 for a kind that is not in the table.
std::int64_t DJTSettingsPanelController::sectionOfKind(std::int64_t kind) const
{
    const auto found = std::find(_settingsSections.begin(), _settingsSections.end(), kind);
    return found == _settingsSections.end() ? -1 : static_cast<std::int64_t>(found - _settingsSections.begin());
}

std::int64_t DJTSettingsPanelController::numberOfSectionsInTableView(platform::TableView&)
{
    return static_cast<std::int64_t>(_settingsSections.size());
}

std::int64_t DJTSettingsPanelController::numberOfRowsInSection(platform::TableView&, std::int64_t section)
{
    switch (sectionKind(section)) {
    case kVolumeSection:
        // Two rows, volume and switch, when the switch is offered but off. Otherwise one: the
        // volume alone if the switch is not offered, the switch alone if hardware audio is on.
        // cellForRowAtIndexPath relies on these same cases.
        return userInfoFlag(kHardwareAudioShowSwitch) && !hardwareAudioEnabled() ? 2 : 1;
    case kSplitOutputSection: {
        const platform::Ref<Mixer> mixer = DJModel::sharedDJModel().mixer();
        // Pre-cue level and cue mix make sense only with pre-cueing possible and hardware audio
        // off. The third row is the split output switch on stereo output and the audio device row
        // on multi-channel output.
        return mixer && mixer->preCueingPossible() && !hardwareAudioEnabled() ? 3 : 1;
    }
    case kSettingsSection:
        // Shows section 0 of the root page only; the lookups for cells and selection use the same
        // fixed 0.
        return settingsReader()->numberOfRowsForSection(0);
    default:
        return 0;
    }
}

// Title and action are set only when the cell is made, so a reuse identifier must stay with one
// title and one action. The switch's state is set on each call, as a recycled cell still shows its
// old one.
platform::Ref<platform::TableViewCell> DJTSettingsPanelController::switchCell(platform::TableView& table, const std::string& title,
                                                                               void (DJTSettingsPanelController::*action)(platform::Control&),
                                                                               bool on, const std::string& reuseIdentifier)
{
    platform::Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(reuseIdentifier);
    if (!cell) {
        cell = platform::make<platform::TableViewCell>(platform::CellStyle::defaultStyle, reuseIdentifier);
        cell->setBackgroundColor(platform::Color::whiteColor());
        cell->setSelectionStyle(platform::CellSelectionStyle::none);
        cell->textLabel()->setText(title);
        auto control = platform::make<platform::Switch>();
        control->addTarget(*this, action, platform::ControlEvent::valueChanged);
        cell->setAccessoryView(control);
    }
    platform::dynamicRefCast<platform::Switch>(cell->accessoryView())->setOn(on);
    return cell;
}

// These cells are shared by the settings entries and the audio device row, so title, image and
// accessory are all reset here. Callers set their image afterwards; without the reset a recycled
// cell would keep another row's icon.
platform::Ref<platform::TableViewCell> DJTSettingsPanelController::plainCell(platform::TableView& table, const std::string& title,
                                                                              platform::CellAccessory accessory)
{
    platform::Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kDisclosureIndicatorCell);
    if (!cell) {
        cell = platform::make<platform::TableViewCell>(platform::CellStyle::defaultStyle, kDisclosureIndicatorCell);
        cell->setBackgroundColor(platform::Color::whiteColor());
    }
    cell->textLabel()->setText(title);
    cell->imageView()->setImage(nullptr);
    cell->setAccessoryType(accessory);
    return cell;
}

platform::Ref<platform::TableViewCell> DJTSettingsPanelController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                          const platform::IndexPath& indexPath)
{
    const std::int64_t row = indexPath.row;
    switch (sectionKind(indexPath.section)) {
    case kVolumeSection: {
        // Shifts the row by one when hardware audio is on, so that 1 means the switch. On: row 0 +
        // 1 gives the switch as the only row. Off: row 0 is the volume, and row 1, present only if
        // the switch is offered, is the switch.
        const std::int64_t h = hardwareAudioEnabled() ? 1 : 0;
        if (row + h == 1)
            return switchCell(table, text("Hardware Audio"), &DJTSettingsPanelController::a_toggleHardwareAudio, hardwareAudioEnabled(),
                              kHardwareAudioCell);
        if (!showsSystemVolume()) {
            _masterVolumeCell->setBackgroundColor(platform::Color::whiteColor());
            return _masterVolumeCell;
        }
        return _systemVolumeCell;
    }
    case kSplitOutputSection: {
        // Maps the row to a fixed list: 0 split switch, 1 pre-cue, 2 cue mix, 3 audio devices.
        // Stereo rows 0 to 2 map straight across; multi-channel output has no split switch, so its
        // rows 0 to 2 become 1 to 3.
        std::int64_t i = row + (hasMultiChannelOutput() ? 1 : 0);
        // Hardware audio takes away the two sliders, so anything past the split switch skips them:
        // on multi-channel output the only row goes from 0 to 1 and then to 3, the audio device
        // row. On stereo it stays 0, the split switch.
        if (i > 0 && hardwareAudioEnabled()) i += 2;
        switch (i) {
        case 0:
            return switchCell(table, text("Split Output"), &DJTSettingsPanelController::a_toggleSplitOutput, splitOutputEnabled(),
                              kSplitAudioCell);
        case 1:
            _preCueingVolumeCell->setBackgroundColor(platform::Color::whiteColor());
            return _preCueingVolumeCell;
        case 2:
            _cueMixCell->setBackgroundColor(platform::Color::whiteColor());
            return _cueMixCell;
        default: {
            platform::Ref<platform::TableViewCell> cell =
                plainCell(table, text("Audio Device Setup"), platform::CellAccessory::disclosureIndicator);
            cell->imageView()->setImage(platform::Image::named("icon-audiosettings"));
            return cell;
        }
        }
    }
    case kSettingsSection: {
        const platform::Ref<platform::SettingsSpecifier> entry = settingsReader()->specifierForIndexPath({0, row});
        // A row the reader does not know gets a blank cell without an arrow, and
        // didSelectRowAtIndexPath ignores a tap on it.
        if (!entry) return plainCell(table, {}, platform::CellAccessory::none);
        platform::Ref<platform::TableViewCell> cell =
            plainCell(table, settingsReader()->localizedStringForKey(entry->title()), platform::CellAccessory::disclosureIndicator);
        const std::string image = entry->cellImageName();
        cell->imageView()->setImage(image.empty() ? nullptr : platform::Image::named(image));
        return cell;
    }
    default:
        return platform::make<platform::TableViewCell>();
    }
}

std::optional<std::string> DJTSettingsPanelController::titleForHeaderInSection(platform::TableView&, std::int64_t section)
{
    if (sectionKind(section) == kSettingsSection) return text("Settings");
    return std::nullopt;
}

platform::Ref<platform::View> DJTSettingsPanelController::viewForHeaderInSection(platform::TableView&, std::int64_t section)
{
    switch (sectionKind(section)) {
    case kVolumeSection:
        return _masterVolumeSectionHeader;
    case kSplitOutputSection:
        return _splitOutputSectionHeader;
    default:
        return nullptr;
    }
}

// A header view brings its own height and a text header gets 40. With neither, no value is
// returned and the choice is left to the table.
std::optional<double> DJTSettingsPanelController::heightForHeaderInSection(platform::TableView& table, std::int64_t section)
{
    if (const platform::Ref<platform::View> header = viewForHeaderInSection(table, section)) return header->frame().height;
    if (titleForHeaderInSection(table, section)) return 40.0;
    return std::nullopt;
}

// Measures the text first and sizes the views to it. At a table width of 400 the label is 380
// wide; text 53.2 high is rounded up to 54 and the container becomes 64 high, leaving 10 below the
// text. Without a link only the hint is shown.
platform::Ref<platform::View> DJTSettingsPanelController::footerViewWithText(const std::string& hint,
                                                                             const std::optional<std::string>& learnMoreLink,
                                                                             bool warning)
{
    const double width = isViewLoaded() && tableView()->bounds().width > 0.0 ? tableView()->bounds().width : kPanelWidth;
    auto label = platform::make<platform::LinkLabel>(platform::Rect{10.0, 0.0, width - 20.0, 50.0});
    // Zero lines means no limit, so a long translation wraps instead of being cut off.
    label->setNumberOfLines(0);
    label->setTextAlignment(platform::TextAlignment::center);
    const platform::ValueDictionary attributes{
        {platform::AttributedString::kFontAttribute, platform::Value(platform::Font::systemFont(15.0))},
        {platform::AttributedString::kForegroundColorAttribute,
         platform::Value(warning ? platform::Color::rgb(0.8, 0.1, 0.1) : platform::Color::rgb(0.3, 0.34, 0.42))}};
    platform::Ref<platform::AttributedString> shown = platform::make<platform::AttributedString>(hint, attributes);
    if (learnMoreLink) {
        std::string more = text("Learn more");
        // No-break spaces keep the link's words on one line. In UTF-8 each is two bytes, neither
        // of them a plain space, so searching on from the same position does not find it again and
        // the loop ends.
        for (std::size_t at = more.find(' '); at != std::string::npos; at = more.find(' ', at)) more.replace(at, 1, "\u00a0");
        platform::ValueDictionary linkAttributes = attributes;
        // The link stands out by its colour: the text layout draws no underline.
        linkAttributes[platform::AttributedString::kForegroundColorAttribute] = platform::Value(platform::Color::rgb(0.0, 0.42, 0.85));
        // The plain space before the mark is where the line may break; the no-break space after it
        // keeps the mark together with the link.
        shown = shown->appending(platform::AttributedString(" \u00bb\u00a0", attributes))
                    ->appending(platform::AttributedString(more, linkAttributes));
        label->setLink(platform::URL::fromString(*learnMoreLink));
    }
    label->setAttributedText(shown);
    const double height = std::ceil(label->sizeThatFits({width - 20.0, 1000.0}).height);
    label->setFrame({10.0, 0.0, width - 20.0, height});
    auto container = platform::make<platform::View>(platform::Rect{0.0, 0.0, width, height + 10.0});
    container->setOpaque(false);
    container->addSubview(label);
    return container;
}

platform::Ref<platform::View> DJTSettingsPanelController::viewForFooterInSection(platform::TableView&, std::int64_t section)
{
    const std::int64_t kind = sectionKind(section);
    if (kind == kSettingsSection) {
        // Only the container is new on each call; the two labels are the panel's own. They end at
        // 26 and 44, which leaves 8 above and below them in the height of 52.
        auto footer = platform::make<platform::View>(platform::Rect{0.0, 0.0, kPanelWidth, 52.0});
        footer->setOpaque(false);
        footer->addSubview(_versionLabel);
        footer->addSubview(_copyrightLabel);
        return footer;
    }
    // The hint explains split output, so it appears only under that section, and not on
    // multi-channel output, where the switch is missing, nor in portrait MIDI mode.
    if (kind != kSplitOutputSection || hasMultiChannelOutput() || portraitMidiMode()) return nullptr;
    // The desktop offers no mono-audio setting of its own, so the plain hint with its link shows.
    const bool monoAudio = false;
    const std::string name = splitOutputEnabled() && monoAudio ? "SplitOutputMonoAudio" : "SplitOutput";
    // A reference into the map, so the assignment below also stores the view. Each name's footer
    // is built once and then reused with the text and width it had at that time.
    platform::Ref<platform::View>& footer = _footerViews[name];
    if (!footer) {
        footer = name == "SplitOutputMonoAudio"
                     ? footerViewWithText(text("splitOutputMonoAudioHint"), std::nullopt, true)
                     : footerViewWithText(text("enableSplitOutputHint"),
                                          QBAppUtilities::taggedURLForURLCampaign(QBAppUtilities::makerWebSite() + "/split-output",
                                                                                  "splitoutput"),
                                          false);
    }
    return footer;
}

void DJTSettingsPanelController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const platform::Ref<platform::NavigationController> navigation = navigationController();
    switch (sectionKind(indexPath.section)) {
    case kSplitOutputSection:
        // On multi-channel output the audio device row is the last one: row 2 of three with
        // pre-cueing, row 0 when hardware audio leaves just one. Taps on the other headphone rows
        // do nothing beyond the deselection.
        if (hasMultiChannelOutput() && indexPath.row == table.numberOfRowsInSection(indexPath.section) - 1 && navigation)
            navigation->pushViewController(platform::make<DJTAudioDevicesPanelViewController>(), true);
        return;
    case kSettingsSection: {
        const platform::Ref<platform::SettingsSpecifier> entry = settingsReader()->specifierForIndexPath({0, indexPath.row});
        if (!entry || !navigation) return;
        auto screen = platform::make<QBTAppSettingsViewController>();
        screen->setShowDoneButton(false);
        screen->setShowCreditsFooter(false);
        // Makes the delegate methods below answer for the pushed page, which is how it gets its
        // hidden entries, MIDI footer and button rows.
        screen->setAppDelegate(this);
        screen->setFile(entry->file());
        screen->setTitle(settingsReader()->localizedStringForKey(entry->title()));
        navigation->pushViewController(screen, true);
        return;
    }
    default:
        return;
    }
}

// MARK: the settings screens' delegate

void DJTSettingsPanelController::settingsViewControllerWillShow(QBTAppSettingsViewController& screen)
{
    updateHiddenKeysForSettingsViewController(screen, false);
}

// Replaces only the MIDI restart footer, which it recognises by its localized text; any other
// footer, or none, is passed on unchanged. No devices and one device have wordings of their own,
// and from two up the count is put into the general text: three devices format it with 3.
std::optional<std::string> DJTSettingsPanelController::settingsViewControllerTitleForFooterInSection(QBTAppSettingsViewController& screen,
                                                                                                    platform::TableView&,
                                                                                                    std::int64_t section)
{
    const platform::Ref<platform::SettingsReader>& reader = screen.settingsReader();
    if (!reader) return std::nullopt;
    const std::optional<std::string> footer = reader->footerTextForSection(section);
    if (!footer || *footer != reader->localizedStringForKey(kMidiRestartFooter)) return footer;
    const std::size_t devices = QBMidiController::sharedMidiController().devices().size();
    if (devices == 0) return reader->localizedStringForKey(kMidiRestartFooterNone);
    if (devices == 1) return reader->localizedStringForKey(kMidiRestartFooterOne);
    return platform::format(*footer, static_cast<std::int64_t>(devices));
}

// Custom entries are as high as the table's ordinary rows.
std::optional<double> DJTSettingsPanelController::heightForCustomSpecifier(platform::TableView& table, const platform::SettingsSpecifier&)
{
    return table.rowHeight();
}

platform::Ref<platform::TableViewCell> DJTSettingsPanelController::cellForCustomSpecifier(platform::TableView& table,
                                                                                           const platform::SettingsSpecifier& entry)
{
    // The entry's key serves as reuse identifier, so a recycled cell already carries the right
    // title and needs no further setup.
    if (platform::Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(entry.key())) return cell;
    const std::string& key = entry.key();
    // Only keys ending in Button get a cell; others return null. The length test comes first
    // because size() - 6 would wrap around for a shorter key. For MidiRestartButton, 17 characters
    // long, the comparison starts at 11.
    if (key.size() < 6 || key.compare(key.size() - 6, 6, "Button") != 0) return nullptr;
    auto cell = platform::make<platform::TableViewCell>(platform::CellStyle::defaultStyle, key);
    cell->setBackgroundColor(platform::Color::whiteColor());
    // The title is looked up in the application's main strings, unlike the MIDI footers, which
    // come from the page's own table.
    cell->textLabel()->setText(platform::LocalizedStrings::main().localizedString(entry.title()));
    cell->textLabel()->setTextAlignment(platform::TextAlignment::center);
    cell->textLabel()->setTextColor(platform::Color::rgb(0.0, 0.48, 1.0));
    return cell;
}

// Runs the action that belongs to the tapped button's key; an unknown key does nothing but lose
// its selection. Logging out changes no rows here: the constructor's observer on the session's
// validity updates the hidden entries.
void DJTSettingsPanelController::didSelectCustomSpecifier(platform::SettingsViewController& screen, platform::TableView& table,
                                                          const platform::SettingsSpecifier& entry)
{
    const std::string& key = entry.key();
    if (key == "MidiWebsiteLinkButton") {
        QBAppUtilities::openWebSite(QBAppUtilities::taggedURLForURLCampaign(QBAppUtilities::makerWebSite() + "/midi", "settings"));
    } else if (key == "MidiRestartButton") {
        // The rescan comes before the reload, because the footer text is made from the device
        // count at the moment the table asks for it.
        QBMidiController::sharedMidiController().rescanDevices();
        const std::int64_t last = table.numberOfSections() - 1;
        if (last >= 0) table.reloadSections({last}, false);
    } else if (key == "SpotifyLogoutButton") {
        // The session manager forgets its session: logged out.
        if (const auto session = QBCSpotifySessionManager::sharedManager()) session->setSession(nullptr);
    }
    // Done for every key and after any reload, so the row does not stay highlighted; there may be
    // no selected row left by then.
    if (const std::optional<platform::IndexPath> selected = table.indexPathForSelectedRow()) table.deselectRowAtIndexPath(*selected, true);
    (void)screen;
}
