// The MIDI device screens in a window of the test's own, over controllers on an in-process
// MIDI service: the devices list by name with its support page, the configuration screen
// learning the controls touched on the hardware (a new row appended and selected, a swipe
// deleting one, the file written when the screen leaves), the mapping editor of a button and
// its pickers, and the offer to configure a controller the scan finds without a mapping.
#include "Classes/iOS/screens/QBTMidiConfigurationController.h"
#include "Classes/iOS/screens/QBTMidiDevicesViewController.h"
#include "Classes/iOS/screens/QBTMidiMappingViewController.h"
#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiControlMapping.h"
#include "Classes/midi/QBMidiController.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/midi/QBMidiPacketProcessor.h"

#include "Support/AlertViewRecorder.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/MidiDeviceRig.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/MIDI/MidiEndpointManager.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/UI/ActionSheetStringPicker.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::make;
using platform::Ref;
using platform::Value;

// Expected texts are looked up by key in the "MidiConfiguration" table, so the tests don't depend
// on the language they run in.
std::string text(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key, "MidiConfiguration");
}

// Each test gets a rig with one device and a navigation controller whose root is the devices list.
// The device is not registered at first; openConfiguration() does that. The registry is shared by
// the whole process, so whatever a test adds to it is taken out again at the end.
class QBTMidiScreensTest : public qbtest::GuiApplicationSuite {
protected:
    QBTMidiScreensTest()
    {
        // Sorts after the "Alpha Controller" that the list test adds.
        rig.device->setDisplayName("Zeta Controller");
        navigation->view()->setFrame({0, 0, 400, 760});
        window->addSubview(navigation->view());
        // The navigation view is put straight into a window, so the test itself makes the two
        // calls that tell the controller it appears.
        navigation->viewWillAppear(false);
        navigation->viewDidAppear(false);
        settle();
    }
    ~QBTMidiScreensTest() override
    {
        // The screen still on top is told that it leaves, as a pop would tell it, while its device
        // is still registered.
        if (const auto shown = top()) shown->viewWillDisappear(false);
        navigation->view()->removeFromSuperview();
        // Walks a copy, because each removal changes the registry's own list.
        for (const auto& device : std::vector<Ref<QBMidiDevice>>(registry().devices())) registry().removeMidiDevice(*device);
    }
    static QBMidiController& registry() { return QBMidiController::sharedMidiController(); }
    /// Lets pushes and pops finish.
    void settle()
    {
        // 0.6 s of the rig's time covers a transition; the draw then brings the window up to date.
        rig.advance(0.6);
        window->drawFrame();
    }
    // Null when the top screen is not a table view controller.
    Ref<platform::TableViewController> top() const
    {
        return platform::dynamicRefCast<platform::TableViewController>(navigation->topViewController());
    }
    // Scrolls the row to 40 points below the table's top before asking for its cell, as a row out
    // of view may have none. The first layout gives the row its place, the second makes the cells
    // for the new offset. The scrolling stays, so a point taken from a cell holds only until the
    // next call.
    Ref<platform::TableViewCell> cell(std::int64_t section, std::int64_t row) const
    {
        const auto table = top()->tableView();
        table->layoutIfNeeded();
        table->setContentOffset(table->rectForRowAtIndexPath({section, row}).y - 40);
        table->layoutIfNeeded();
        return table->cellForRowAtIndexPath({section, row});
    }
    // Each touch is stamped 0.05 s after the one before, so the times keep rising through a whole
    // test.
    void touch(platform::TouchPhase phase, platform::Point at) { window->injectTouch(0, phase, at, time += 0.05); }
    void tap(platform::Point at)
    {
        touch(platform::TouchPhase::began, at);
        touch(platform::TouchPhase::ended, at);
        window->drawFrame();
    }
    /// Taps a row and lets what it pushes come in (not with a second rig, whose loop is another's).
    void tapRow(std::int64_t section, std::int64_t row, bool thenSettle = true)
    {
        // Fetching the cell scrolls it into view, so the point computed from it next lies on the
        // row as it is now.
        const Ref<platform::TableViewCell> shown = cell(section, row);
        ASSERT_TRUE(shown);
        tap(shown->convertPointToView({60, shown->bounds().midY()}, nullptr));
        if (thenSettle) settle();
    }
    std::int64_t rows(std::int64_t section) const { return top()->tableView()->numberOfRowsInSection(section); }
    // A section without a footer label gives an empty string, the same as a label without text.
    std::string footer(std::int64_t section) const
    {
        const auto label = platform::dynamicRefCast<platform::Label>(top()->tableView()->footerViewForSection(section));
        return label ? label->text() : std::string();
    }
    // Taps the first row of the first section, so it needs the rig's device to be the only one
    // registered. The result is null if another kind of screen came up, which callers check.
    Ref<QBTMidiConfigurationController> openConfiguration()
    {
        registry().addMidiDevice(rig.device);
        tapRow(0, 0);
        return platform::dynamicRefCast<QBTMidiConfigurationController>(top());
    }
    // Reads the file on disk and not the mappings in memory, so it shows what was really written.
    // A file that can't be read as a dictionary gives an empty list.
    platform::ValueArray savedControls() const
    {
        const auto file = platform::PropertyList::readFile(*rig.device->configuration()->storedConfigFile());
        return file && file->isDictionary() ? file->asDictionary().at("controls").asArray() : platform::ValueArray{};
    }

    // One mapped button: the 11 is note 0x0B, which the tests send as {0x90, 0x0B, 0x7F}.
    qbtest::MidiDeviceRig rig{{qbtest::controlEntry(0, 1, 11, "turntable1.playPause")}};
    Ref<platform::Window> window = make<platform::Window>(platform::Rect{0, 0, 400, 760});
    // Declared before the navigation controller, which is built on it.
    Ref<QBTMidiDevicesViewController> list = make<QBTMidiDevicesViewController>();
    Ref<platform::NavigationController> navigation = make<platform::NavigationController>(list);
    double time = 20.0;
};

TEST_F(QBTMidiScreensTest, TheDevicesAreListedByNameWithTheirSupportPageAndFollowTheRegistryWhileShown)
{
    // With no devices there is still one section, without rows, to carry the footer that says so.
    EXPECT_EQ(top()->tableView()->numberOfSections(), 1);
    EXPECT_EQ(rows(0), 0);
    EXPECT_EQ(footer(0), text("midiNoDevicesFound"));

    qbtest::MidiDeviceRig other;
    other.device->setDisplayName("Alpha Controller");
    // Gives the second device a mapping file with a support page; the rig's own mapping has none,
    // so the two differ in their number of rows.
    const std::string path = other.folder.pathOf("Supported.quibMidiMapping");
    platform::PropertyList::writeFile(Value(platform::ValueDictionary{{"name", Value("Supported")},
                                                                      {"supportWebsite", Value("https://example.com/alpha")}}),
                                      path, platform::PropertyList::Format::xml);
    other.device->setConfiguration(QBMidiConfiguration::withConfigFile(path));
    // Registered in the order Zeta, Alpha, so finding Alpha first shows that the list sorts by
    // name.
    registry().addMidiDevice(rig.device);
    registry().addMidiDevice(other.device);
    window->drawFrame();
    ASSERT_EQ(top()->tableView()->numberOfSections(), 2) << "the list follows the registry at once";
    EXPECT_EQ(cell(0, 0)->textLabel()->text(), "Alpha Controller");
    EXPECT_EQ(cell(1, 0)->textLabel()->text(), "Zeta Controller");
    EXPECT_EQ(rows(0), 2);
    EXPECT_EQ(rows(1), 1) << "a mapping without a support page has no second row";
    EXPECT_EQ(footer(0), "");

    std::vector<std::string> opened;
    // Catches the address instead of opening it, and reports success to the caller.
    const auto previous = platform::URLOpener::setLauncher([&](const platform::URL& url) {
        opened.push_back(url.absoluteString());
        return true;
    });
    EXPECT_EQ(cell(0, 1)->textLabel()->text(), text("midiDeviceSupportMenuItemTitle"));
    tapRow(0, 1, false);
    // Put back at once, as the replacement refers to the local list of opened addresses.
    platform::URLOpener::setLauncher(previous);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/alpha"});

    // The list is still on screen here, so it must drop the section without being opened again.
    registry().removeMidiDevice(*other.device);
    window->drawFrame();
    EXPECT_EQ(top()->tableView()->numberOfSections(), 1);
    EXPECT_EQ(cell(0, 0)->textLabel()->text(), "Zeta Controller");
}

TEST_F(QBTMidiScreensTest, LearningAppendsAndSelectsTheTouchedControlAndTheFileKeepsItWhenTheScreenLeaves)
{
    const Ref<QBTMidiConfigurationController> screen = openConfiguration();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "Zeta Controller");
    // Opening the screen is what puts the device into learning.
    EXPECT_TRUE(rig.device->midiLearn());
    ASSERT_EQ(rows(0), 1);
    EXPECT_EQ(footer(0), text("midiLearnExplanation"));

    rig.send({0xB0, 0x30, 0x40});  // a knob without a mapping
    window->drawFrame();
    // The unknown knob is appended as row 1, after the mapped button in row 0, and selected.
    ASSERT_EQ(rows(0), 2);
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), (platform::IndexPath{0, 1}));
    // Controller number 0x30 is 48, which names a control that has no mapping yet.
    EXPECT_EQ(cell(0, 1)->textLabel()->text(), "CC 48");
    EXPECT_EQ(cell(0, 1)->detailTextLabel()->text(), text("Unconfigured"));
    // A control already in the list only moves the selection; no row is added.
    rig.send({0x90, 0x0B, 0x7F});  // the mapped button
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), (platform::IndexPath{0, 0}));
    rig.send({0xB0, 0x30, 0x00});  // a value of 0 selects nothing
    rig.send({0x80, 0x0B, 0x00});  // nor does a note-off
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), (platform::IndexPath{0, 0}));
    EXPECT_EQ(rows(0), 2) << "a control learned once matches from then on";

    // A third control, 0x31, is learned only to be deleted.
    rig.send({0xB0, 0x31, 0x40});
    ASSERT_EQ(rows(0), 3);
    // A swipe to the left over the row offers Delete; a tap on it deletes the mapping.
    const Ref<platform::TableViewCell> third = cell(0, 2);
    // The swipe starts 300 points into the row and goes left by 20 and then 80 points, in window
    // coordinates. The finger is lifted well away from where it went down, so this can't pass for
    // a tap.
    const platform::Point start = third->convertPointToView({300, third->bounds().midY()}, nullptr);
    touch(platform::TouchPhase::began, start);
    touch(platform::TouchPhase::moved, {start.x - 20, start.y});
    touch(platform::TouchPhase::moved, {start.x - 80, start.y});
    touch(platform::TouchPhase::ended, {start.x - 80, start.y});
    window->drawFrame();
    ASSERT_EQ(screen->editableTableView()->deleteConfirmationRow(), (platform::IndexPath{0, 2}));
    const auto button = screen->editableTableView()->deleteConfirmationButton();
    tap(button->convertPointToView({button->bounds().midX(), button->bounds().midY()}, nullptr));
    EXPECT_EQ(rows(0), 2);
    // The confirmation must go with its row, or it would point at row 2, which no longer exists.
    EXPECT_FALSE(screen->editableTableView()->deleteConfirmationRow());

    // Leaving the screen ends learning and writes the file, so the file is read only after this.
    navigation->popViewController(false);
    settle();
    EXPECT_FALSE(rig.device->midiLearn());
    const platform::ValueArray saved = savedControls();
    // The first button and knob 0x30 remain; the deleted 0x31 must not be in the file.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].asDictionary().at("midiData").toInt64(), 0x30);
}

TEST_F(QBTMidiScreensTest, AControlThatSuppressesAutoSelectNeverMovesTheSelection)
{
    // A controller class marks its button so (as it would a jog wheel's touch); the working
    // copies learning makes keep the mark.
    ASSERT_TRUE(rig.device->packetProcessor());
    // Set before the screen opens, since learning then copies the mappings and the copy has to
    // carry the mark.
    rig.device->packetProcessor()->controlMappings().front()->setSuppressAutoSelect(true);
    const Ref<QBTMidiConfigurationController> screen = openConfiguration();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(rig.device->midiLearn());
    // Read again from the processor, which by now holds the working copies.
    EXPECT_TRUE(rig.device->packetProcessor()->controlMappings().front()->suppressAutoSelect());

    rig.send({0x90, 0x0B, 0x7F});
    window->drawFrame();
    EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow()) << "the marked button selects nothing";
    // Gives the selection a place, row 1, so that the marked button sent next has something it
    // could wrongly move or clear.
    rig.send({0xB0, 0x30, 0x40});  // a knob without a mapping is learned and selected
    window->drawFrame();
    ASSERT_EQ(rows(0), 2);
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), (platform::IndexPath{0, 1}));
    rig.send({0x90, 0x0B, 0x7F});
    window->drawFrame();
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), (platform::IndexPath{0, 1})) << "nor does it clear the selection";
    EXPECT_FALSE(rig.device->packetProcessor()->controlMappings().back()->suppressAutoSelect()) << "a learned control is not marked";
}

TEST_F(QBTMidiScreensTest, TheEditorOfAButtonShowsThreeSectionsAndTakesItsChoicesIntoTheFile)
{
    ASSERT_TRUE(openConfiguration());
    // Row 0 of the configuration screen is the mapped button, and a tap on it pushes its editor.
    tapRow(0, 0);
    const auto editor = platform::dynamicRefCast<QBTMidiMappingViewController>(top());
    ASSERT_TRUE(editor);
    EXPECT_FALSE(rig.device->midiLearn()) << "the device does not learn while the editor shows";
    ASSERT_EQ(editor->sections().size(), 3u);
    EXPECT_EQ(editor->sections()[1].header, text("Advanced Configuration"));
    EXPECT_EQ(cell(1, 0)->textLabel()->text(), text("Control Type"));
    EXPECT_EQ(cell(1, 0)->detailTextLabel()->text(), text("midiControlType-button"));
    EXPECT_EQ(cell(1, 1)->textLabel()->text(), text("Button Mode"));
    EXPECT_EQ(editor->sections()[2].header, text("MIDI Out"));
    EXPECT_EQ(rows(2), 1) << "without an output only its switch";

    const auto outputSwitch = platform::dynamicRefCast<platform::Switch>(cell(2, 0)->accessoryView());
    ASSERT_TRUE(outputSwitch);
    // The point lies inside the switch. Turning the output on adds five rows below it, from 1 to
    // 6.
    tap(outputSwitch->convertPointToView({25, 15}, nullptr));
    ASSERT_EQ(rows(2), 6);
    EXPECT_EQ(cell(2, 1)->detailTextLabel()->text(), "1") << "channels show from 1";
    EXPECT_EQ(cell(2, 2)->detailTextLabel()->text(), text("midiMessageTypeNoteOnOff"));

    tapRow(1, 0);  // the control type
    const auto picker = platform::ActionSheetStringPicker::current();
    ASSERT_TRUE(picker);
    // Five control types are offered, and the button's own, row 0, is selected at first.
    EXPECT_EQ(picker->rows().size(), 5u);
    EXPECT_EQ(picker->selectedRow(), 0);
    // Selecting only moves the picker's row; done() hands the choice over and closes the picker.
    picker->selectRow(2);
    picker->done();
    EXPECT_FALSE(platform::ActionSheetStringPicker::current());
    ASSERT_EQ(editor->sections().size(), 4u) << "an encoder has its sensitivity";
    // Sensitivity comes in at index 1, so the control type's section moves from 1 to 2 and its
    // first row is now (2, 0).
    EXPECT_EQ(editor->sections()[1].header, text("Sensitivity"));
    EXPECT_EQ(cell(2, 0)->detailTextLabel()->text(), text("midiControlType-rotary"));
    // Goes through the whole section, so the button's row would be found wherever it stood.
    for (std::int64_t row = 0; row < rows(2); ++row) EXPECT_NE(cell(2, row)->textLabel()->text(), text("Button Mode"));

    // This goes back one step, to the configuration screen; leaving the editor is already enough
    // for the file to hold the choices.
    navigation->popViewController(false);
    settle();
    const platform::ValueArray saved = savedControls();
    ASSERT_EQ(saved.size(), 1u);
    const auto& entry = saved[0].asDictionary();
    EXPECT_EQ(entry.at("controlType").asString(), "rotary");
    // Written because the output switch was turned on above.
    EXPECT_TRUE(entry.contains("output"));
}

TEST_F(QBTMidiScreensTest, AnEditMadeElsewhereShowsAtOnceInTheListAndTheEditorWithTheControlTypesPicture)
{
    ASSERT_TRUE(openConfiguration());
    // The image is kept so that it can be compared with the one shown after the type changes.
    const auto button = cell(0, 0)->imageView()->image();
    ASSERT_TRUE(button) << "a row shows its control type's picture";
    EXPECT_GT(button->size().width, 0.0);
    // Fetched after the screen has opened, because learning replaces the mappings with working
    // copies and an earlier reference would not be to the one shown.
    QBMidiControlMapping& mapping = *rig.processor().controlMappings().front();
    mapping.setKeyPath("turntable2.playPause");  // the working copy, edited outside the screen
    window->drawFrame();
    EXPECT_EQ(cell(0, 0)->detailTextLabel()->text(), mapping.targetTitle() + ": " + mapping.actionTitle());
    // Shows that the title really follows the new key path and is no longer that of turntable 1.
    EXPECT_NE(mapping.targetTitle(), QBMidiControlMapping::titleForMidiModelKeyPath("turntable1"));
    mapping.setControlType("rotary");
    window->drawFrame();
    const auto knob = cell(0, 0)->imageView()->image();
    ASSERT_TRUE(knob);
    EXPECT_NE(knob, button) << "the picture follows the type";

    tapRow(0, 0);
    const auto editor = platform::dynamicRefCast<QBTMidiMappingViewController>(top());
    ASSERT_TRUE(editor);
    // The type was changed before the editor opened, so it starts with the encoder's four
    // sections.
    ASSERT_EQ(editor->sections().size(), 4u);
    EXPECT_EQ(editor->sections()[1].header, text("Sensitivity"));
    editor->mapping().setControlType("button");  // an edit the editor did not make
    window->drawFrame();
    // The open editor must rebuild itself: Sensitivity goes, and the control type is back in
    // section 1.
    ASSERT_EQ(editor->sections().size(), 3u);
    EXPECT_EQ(editor->sections()[1].header, text("Advanced Configuration")) << "a button has no sensitivity";
    EXPECT_EQ(cell(1, 0)->detailTextLabel()->text(), text("midiControlType-button"));
}

TEST_F(QBTMidiScreensTest, AControllerTheScanFindsWithoutAMappingIsOfferedItsConfigurationScreen)
{
    const auto alerts = make<qbtest::AlertViewRecorder>();
    // From here alerts go to the recorder, so the test can read them and press their buttons. Only
    // a plain pointer is installed, so it must be reset before the recorder goes.
    platform::AlertPresenter::installed() = alerts.get();
    const auto backend = std::make_shared<platform::LoopbackMidiBackend>();
    const auto manager = make<platform::MidiEndpointManager>(backend);
    // The scan goes through the shared manager, so the in-process backend is put there before any
    // device is added.
    platform::MidiEndpointManager::setSharedManager(manager);
    manager->start();
    // Plugs in one controller as two endpoints, first the source and then a destination with the
    // same device identity; the scan makes a single device of them. It returns the source, which
    // is what the test later removes to unplug it.
    const auto add = [&](const std::string& name) {
        platform::MidiEndpointDescription in;
        in.displayName = name;
        in.isSoftwarePort = false;
        in.deviceIdentity = "card:" + name;
        const auto source = backend->addEndpoint(in);
        in.direction = platform::MidiEndpointDirection::destination;
        backend->addEndpoint(in);
        // Moves no time, only lets the rig deal with what is pending, so the change is known
        // before the scan.
        rig.advance(0.0);
        return source;
    };
    std::vector<Ref<platform::Object>> shown;
    // The configuration screen arrives as the notification's object; it is collected here and not
    // pushed anywhere.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QBMidiConfigurationController::kShowNotification, nullptr,
        [&](const platform::Notification& notification) { shown.push_back(notification.object); });
    // A registry of the test's own, so its list of devices holds just what this test plugs in.
    const auto scanRegistry = make<QBMidiController>();
    scanRegistry->setDJModel(rig.rig.model.get());
    QBMidiController& scanner = *scanRegistry;
    // The offers made for a device (the shared registry, when an earlier test launched it, scans too).
    const auto offersFor = [&](const QBMidiDevice& device) {
        std::vector<Ref<platform::AlertView>> found;
        for (const auto& alert : alerts->shown)
            if (alert->associatedValue("device").objectRef().get() == &device) found.push_back(alert);
        return found;
    };

    const auto mystery = add("Mystery DJ");
    scanner.midiSetupChanged();
    ASSERT_EQ(scanner.devices().size(), 1u);
    QBMidiDevice& device = *scanner.devices().front();
    EXPECT_EQ(device.configuration()->name(), "Generic MIDI") << "it plays the general mapping meanwhile";
    const auto mysteryOffers = offersFor(device);
    ASSERT_EQ(mysteryOffers.size(), 1u);
    EXPECT_EQ(mysteryOffers[0]->title(), "New MIDI controller: Mystery DJ");
    // Accepting makes the screen and posts it within the click, so it can be checked right away.
    mysteryOffers[0]->clickButtonAtIndex(mysteryOffers[0]->firstOtherButtonIndex());  // "OK"
    ASSERT_EQ(shown.size(), 1u);
    const auto screen = platform::dynamicRefCast<QBTMidiConfigurationController>(shown[0]);
    ASSERT_TRUE(screen);
    EXPECT_EQ(&screen->device(), &device);
    // The registry keeps the screen it made for the device, and it is the very one that was
    // posted.
    EXPECT_EQ(scanner.configurationControllerForDevice(device), screen.get());

    // Only the source is taken out, and that is enough for the next scan to drop the device.
    backend->removeEndpoint(mystery);  // unplugged: its screen is closed and forgotten
    rig.advance(0.0);
    scanner.midiSetupChanged();
    EXPECT_TRUE(scanner.devices().empty());

    const auto other = add("Other DJ");
    scanner.midiSetupChanged();
    const auto otherOffers = offersFor(*scanner.devices().front());
    ASSERT_EQ(otherOffers.size(), 1u);
    // Declining marks the device as ignored and posts no screen.
    otherOffers[0]->clickButtonAtIndex(otherOffers[0]->cancelButtonIndex());
    EXPECT_TRUE(scanner.devices().front()->isIgnored());
    backend->removeEndpoint(other);
    rig.advance(0.0);
    scanner.midiSetupChanged();
    // The same name is plugged in again and gives a new device, so the refusal has to be
    // remembered beyond the old device object.
    add("Other DJ");
    scanner.midiSetupChanged();
    ASSERT_EQ(scanner.devices().size(), 1u);
    EXPECT_TRUE(offersFor(*scanner.devices().front()).empty()) << "a declined controller is not asked again";
    EXPECT_EQ(scanner.devices().front()->configuration()->name(), "Generic MIDI");
    // Still only the screen of the first controller.
    EXPECT_EQ(shown.size(), 1u);

    // Both globals are cleared before the local recorder and manager are released, so later tests
    // don't meet them.
    platform::AlertPresenter::installed() = nullptr;
    platform::MidiEndpointManager::setSharedManager(nullptr);
}

}  // namespace
