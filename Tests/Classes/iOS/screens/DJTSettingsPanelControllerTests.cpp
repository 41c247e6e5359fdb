// The settings panel and the audio device setup in a window of the test's own, over the shared
// model and an audio controller on fake sound cards: the rows of each kind of output, the
// controller audio switch, the split-output switch and its footer, the settings pages it opens
// with their hiding rules and the MIDI restart footer, and the channel pairs of a four-channel
// interface chosen for the master and the monitor.
#include "Classes/iOS/screens/DJTSettingsPanelController.h"

#include "Classes/core/Mixer.h"
#include "Classes/DJAudioUnits/DJGraph.h"
#include "Classes/iOS/app/QBTAppSettingsViewController.h"
#include "Classes/iOS/screens/DJTAudioDevicesPanelViewController.h"
#include "Classes/midi/QBMidiController.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/DJTAudioController.h"

#include "Support/ControlModelRig.h"
#include "Support/FactorySettingsScope.h"
#include "Support/FakeAudioBackend.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/MainLoopWaiter.h"
#include "Support/MidiDeviceRig.h"
#include "Support/SharedDecks.h"

#include "Platform/Audio/OutputProcessor.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LinkLabel.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::AudioPortInfo;
using platform::AudioPortType;
using platform::make;
using platform::Ref;

// Leaving out the third argument takes the default channel count. The 4 given to the interface
// below is what yields two stereo pairs to choose between.
const AudioPortInfo kSpeaker = qbtest::port(AudioPortType::builtInSpeaker, "speaker");
const AudioPortInfo kInterface4 = qbtest::port(AudioPortType::usbAudio, "usb4", 4);

// Deriving from QBAudioController is the way to its sharedSlot(), so a test can put its own
// controller in the shared place. The fixture's destructor sets the slot to null again before it
// drops the controller.
struct PanelAudioSlot : QBAudioController {
    static void set(Ref<QBAudioController> controller) { sharedSlot() = std::move(controller); }
};

// Shows the panel as the root of a navigation controller in a window of the fixture's own. The
// panel exists from construction, but the sound cards and the audio controller come only with
// start(), so a test calls that first. The model, its mixer and its user info are shared with
// other tests, which is why the destructor clears up by hand.
class DJTSettingsPanelTest : public qbtest::GuiApplicationSuite {
protected:
    void start(std::vector<AudioPortInfo> ports)
    {
        // The order matters: the fake cards are in place before the controller is created, and the
        // controller is in the shared slot before init() runs. The view then gets the window's own
        // 400 by 760 size, so points converted for touches fall inside the window.
        cards = std::make_unique<qbtest::FakeAudioSessionScope>(std::move(ports));
        controller = make<DJTAudioController>(DJModel::sharedDJModel());
        PanelAudioSlot::set(controller);
        controller->init();
        platform::NotificationCenter::defaultCenter().post(std::string(QBApplicationDidShowMainWindow), nullptr);
        navigation->view()->setFrame({0, 0, 400, 760});
        window->addSubview(navigation->view());
        navigation->viewWillAppear(false);
        window->drawFrame();
    }
    ~DJTSettingsPanelTest() override
    {
        // The panel leaves the window and hears that it disappears while the controller is still
        // alive. The decks are emptied before the graph stops, and the shared graph is disposed of
        // only after the fixture has let go of its controller.
        navigation->view()->removeFromSuperview();
        panel->viewWillDisappear(false);
        PanelAudioSlot::set(nullptr);
        // Null when start() was not reached, in which case there are no decks or graph of this
        // test to take down.
        if (controller) {
            qbtest::emptySharedDecks();
            controller->stopGraph();
            controller = nullptr;
            DJGraph::disposeSharedDJGraph();
        }
        // The user info belongs to the shared model and outlives the test. A leftover key would
        // add the hardware audio switch to the rows the next test counts.
        for (const std::string& key : {DJTSettingsPanelController::kHardwareAudioShowSwitch, DJTSettingsPanelController::kHardwareAudioDisabled})
            DJModel::sharedDJModel().userInfo()->removeObjectForKey(key);
    }

    // The helpers below read whichever table is on top, so after a page is pushed they address
    // that page and not the panel. The result is null if the top controller is not a table view
    // controller.
    Ref<platform::TableViewController> top() const
    {
        return platform::dynamicRefCast<platform::TableViewController>(navigation->topViewController());
    }
    // Scrolls the row into reach before asking for its cell, since a touch has to land on it
    // inside the window. A row at y 300 gives offset 260 and so stands 40 points below the table's
    // top edge. The second layout is needed for the cells to follow the new offset.
    Ref<platform::TableViewCell> cell(std::int64_t section, std::int64_t row) const
    {
        const auto table = top()->tableView();
        table->layoutIfNeeded();
        const platform::Rect rect = table->rectForRowAtIndexPath({section, row});
        table->setContentOffset(rect.y - 40);
        table->layoutIfNeeded();
        return table->cellForRowAtIndexPath({section, row});
    }
    // Each event moves the clock on by 0.05, so timestamps rise across taps as well: the first tap
    // begins at 20.05 and ends at 20.10, the second begins at 20.15.
    void tap(platform::Point at)
    {
        window->injectTouch(0, platform::TouchPhase::began, at, time += 0.05);
        window->injectTouch(0, platform::TouchPhase::ended, at, time += 0.05);
        window->drawFrame();
    }
    // Touches are injected in window coordinates, hence the conversion with a null target view.
    // The point lies 60 from the cell's left edge at half its height, away from an accessory on
    // the right.
    void tapRow(std::int64_t section, std::int64_t row)
    {
        const Ref<platform::TableViewCell> shown = cell(section, row);
        ASSERT_TRUE(shown);
        tap(shown->convertPointToView({60, shown->bounds().midY()}, nullptr));
    }
    // Aims at a point inside the switch itself and not at the row, so the touch reaches the
    // control. The row must carry a switch as its accessory view, or the helper fails.
    void tapSwitch(std::int64_t section, std::int64_t row)
    {
        const auto toggle = platform::dynamicRefCast<platform::Switch>(cell(section, row)->accessoryView());
        ASSERT_TRUE(toggle);
        tap(toggle->convertPointToView({25, 15}, nullptr));
    }
    // The section is a position in the table, which is not the same as the numbers in
    // settingsSections(): with sections 0, 1 and 6 shown, position 2 is section 6.
    std::int64_t rows(std::int64_t section) const { return top()->tableView()->numberOfRowsInSection(section); }
    /// Opens the entry titled `title` of the panel's "Settings" section.
    Ref<QBTAppSettingsViewController> openPage(const std::string& title)
    {
        // The count comes from the panel but cell() reads the top table, so the panel must be on
        // top when this is called. A test that opens a second page pops the first one before it.
        // Without a matching title the result is null.
        for (std::int64_t row = 0; row < panel->tableView()->numberOfRowsInSection(2); ++row) {
            if (cell(2, row)->textLabel()->text() != title) continue;
            tapRow(2, row);
            return platform::dynamicRefCast<QBTAppSettingsViewController>(navigation->topViewController());
        }
        return nullptr;
    }
    // Gives an empty string both when there is no footer and when the footer is not a plain label.
    std::string footer(std::int64_t section) const
    {
        const auto label = platform::dynamicRefCast<platform::Label>(top()->tableView()->footerViewForSection(section));
        return label ? label->text() : std::string();
    }

    // The settings the panel and its pages write, as the program has them.
    qbtest::FactorySettingsScope settings{qbtest::FactorySettingsScope::keysOfSettingsPages()};
    // Members are destroyed in reverse order, so the two settings scopes, declared first, end
    // after the panel, the controller and the cards are gone.
    qbtest::FactorySettingsScope splitOutput{{"DJTSplitOutput"}};
    std::unique_ptr<qbtest::FakeAudioSessionScope> cards;
    Ref<DJTAudioController> controller;
    Ref<platform::Window> window = make<platform::Window>(platform::Rect{0, 0, 400, 760});
    Ref<DJTSettingsPanelController> panel = make<DJTSettingsPanelController>();
    // Takes the panel as its root, so it has to be declared after it.
    Ref<platform::NavigationController> navigation = make<platform::NavigationController>(panel);
    double time = 20.0;
};

TEST_F(DJTSettingsPanelTest, AStereoOutputShowsTheVolumeTheSplitOutputSwitchWithItsHintAndTheSettingsPages)
{
    // A fatal failure returns only from the function it happens in. The macro carries it over to
    // the test, which then stops here.
    ASSERT_NO_FATAL_FAILURE(start({kSpeaker}));
    EXPECT_EQ(panel->title(), "Settings");
    ASSERT_EQ(panel->settingsSections(), (std::vector<std::int64_t>{0, 1, 6}));
    ASSERT_EQ(rows(0), 1);
    // Follows the panel's own answer on which volume it shows, so the check holds for either cell.
    EXPECT_EQ(cell(0, 0), panel->showsSystemVolume() ? panel->systemVolumeCell() : panel->masterVolumeCell());
    ASSERT_EQ(rows(1), 1);
    EXPECT_EQ(cell(1, 0)->textLabel()->text(), "Split Output");
    // The hint under the switch ends in its link.
    const Ref<platform::View> hint = panel->tableView()->footerViewForSection(1);
    ASSERT_TRUE(hint);
    const auto link = platform::dynamicRefCast<platform::LinkLabel>(hint->subviews().front());
    ASSERT_TRUE(link && link->link());
    EXPECT_NE(link->link()->absoluteString().find("splitoutput"), std::string::npos);
    EXPECT_EQ(rows(2), 9);
    EXPECT_EQ(cell(2, 0)->textLabel()->text(), "Decks");
    EXPECT_EQ(cell(2, 0)->accessoryType(), platform::CellAccessory::disclosureIndicator);

    // Split output on: a cue output exists, so the pre-cue level and the cue mix come in.
    DJModel::sharedDJModel().mixer()->setPreCueMix(0.7f);
    tapSwitch(1, 0);
    EXPECT_TRUE(platform::Defaults::standard().boolForKey("DJTSplitOutput"));
    // The 0.7 set before the tap gives this check its force: a level already at zero would pass
    // without any reset.
    EXPECT_FLOAT_EQ(DJModel::sharedDJModel().mixer()->preCueMix(), 0.0f);
    // The table catches up on a later turn of the main loop, when the section grows from one row
    // to three.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return rows(1) == 3; }));
    EXPECT_EQ(cell(1, 1), panel->preCueingVolumeCell());
    EXPECT_EQ(cell(1, 2), panel->cueMixCell());
}

TEST_F(DJTSettingsPanelTest, AControllerWithItsOwnAudioAddsTheHardwareAudioSwitch)
{
    ASSERT_NO_FATAL_FAILURE(start({kSpeaker}));
    // Written straight to the defaults, without a tap, so the wait below also shows that the panel
    // follows a change made elsewhere.
    platform::Defaults::standard().setBoolForKey(true, "DJTSplitOutput");
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return rows(1) == 3; }));
    const auto userInfo = DJModel::sharedDJModel().userInfo();
    userInfo->setObjectForKey(platform::Value(true), DJTSettingsPanelController::kHardwareAudioShowSwitch);
    // In use: only the switch, on; the headphones give way to the controller's.
    ASSERT_EQ(rows(0), 1);
    EXPECT_EQ(cell(0, 0)->textLabel()->text(), "Hardware Audio");
    EXPECT_TRUE(platform::dynamicRefCast<platform::Switch>(cell(0, 0)->accessoryView())->isOn());
    EXPECT_EQ(rows(1), 1);
    // Switched off: the volume comes back above the switch, and the headphone sliders.
    tapSwitch(0, 0);
    // The key holds the opposite of the switch: off on screen is true here.
    EXPECT_TRUE(userInfo->objectForKey(DJTSettingsPanelController::kHardwareAudioDisabled).toBool());
    // With the volume back in row 0 the switch moves down to row 1, so the checks below look for
    // it there.
    ASSERT_EQ(rows(0), 2);
    EXPECT_EQ(cell(0, 1)->textLabel()->text(), "Hardware Audio");
    EXPECT_FALSE(platform::dynamicRefCast<platform::Switch>(cell(0, 1)->accessoryView())->isOn());
    EXPECT_EQ(rows(1), 3);
}

TEST_F(DJTSettingsPanelTest, SettingsPagesHideEntriesByTheRulesOfTheMoment)
{
    ASSERT_NO_FATAL_FAILURE(start({kSpeaker}));
    const Ref<QBTAppSettingsViewController> key = openPage("Key");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->title(), "Key");
    EXPECT_FALSE(key->showDoneButton());
    const auto reader = key->settingsReader();
    ASSERT_EQ(reader->numberOfSections(), 2);
    // Key detection switched off in the page: the key display's section goes at once.
    tapSwitch(0, 0);
    EXPECT_FALSE(platform::Defaults::standard().boolForKey("DJKeyDetectorEnabled"));
    EXPECT_EQ(reader->numberOfSections(), 1);
    // A hidden entry has no index path at all, and the sections are renumbered around it.
    EXPECT_FALSE(reader->indexPathForKey("DJMakeMinorMajorKeyDistinction"));
    // Section 0 holds the switch itself and stays, so the same row can be tapped to bring the
    // other section back.
    tapSwitch(0, 0);
    EXPECT_EQ(reader->numberOfSections(), 2);

    // Without a streaming session the streaming entries are not shown.
    navigation->popViewController(false);
    const Ref<QBTAppSettingsViewController> library = openPage("Library");
    ASSERT_TRUE(library);
    EXPECT_FALSE(library->settingsReader()->indexPathForKey("SpotifyLogoutButton"));
    EXPECT_EQ(library->settingsReader()->numberOfSections(), 1);
}

TEST_F(DJTSettingsPanelTest, TheMidiRestartFooterCountsTheConnectedDevices)
{
    ASSERT_NO_FATAL_FAILURE(start({kSpeaker}));
    const Ref<QBTAppSettingsViewController> midi = openPage("MIDI");
    ASSERT_TRUE(midi);
    // The restart button is expected in the last section. Its key is checked next, since the
    // footer is read by this number.
    const std::int64_t restart = midi->settingsReader()->numberOfSections() - 1;
    ASSERT_EQ(midi->settingsReader()->specifierForIndexPath({restart, 0})->key(), "MidiRestartButton");
    QBMidiController& registry = QBMidiController::sharedMidiController();
    // The registry is shared, and the counts below are absolute, so a device left by another test
    // would spoil them.
    ASSERT_TRUE(registry.devices().empty());
    EXPECT_EQ(footer(restart), midi->settingsReader()->localizedStringForKey("MidiRestartFooterNone"));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the footer begins with this text.
    EXPECT_EQ(footer(restart).rfind("No MIDI device", 0), 0u);

    std::vector<std::unique_ptr<qbtest::MidiDeviceRig>> rigs;
    const std::pair<std::size_t, const char*> expected[] = {{1, "One MIDI device is connected."}, {2, "2 MIDI devices are connected."}};
    for (const auto& [count, text] : expected) {
        rigs.push_back(std::make_unique<qbtest::MidiDeviceRig>());
        registry.addMidiDevice(rigs.back()->device);
        ASSERT_EQ(registry.devices().size(), count);
        // The footer is read after an explicit reload, so this covers its wording and not whether
        // the page refreshes by itself when a device connects.
        midi->tableView()->reloadData();
        EXPECT_EQ(footer(restart).rfind(text, 0), 0u) << footer(restart);
    }
    // The devices leave the shared registry while the local rigs that hold them still exist.
    for (const auto& rig : rigs) registry.removeMidiDevice(*rig->device);
}

TEST_F(DJTSettingsPanelTest, AFourChannelInterfaceOpensTheAudioDeviceSetupWhereOutputsAreChosen)
{
    ASSERT_NO_FATAL_FAILURE(start({kInterface4}));
    ASSERT_TRUE(controller->hasMultiChannelOutput());
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return rows(1) == 3; }));
    EXPECT_EQ(cell(1, 0), panel->preCueingVolumeCell());
    EXPECT_EQ(cell(1, 1), panel->cueMixCell());
    EXPECT_EQ(cell(1, 2)->textLabel()->text(), "Audio Device Setup");
    EXPECT_FALSE(panel->tableView()->footerViewForSection(1));   // no split-output hint
    EXPECT_EQ(cell(0, 0), panel->masterVolumeCell());

    tapRow(1, 2);
    const auto devices = platform::dynamicRefCast<DJTAudioDevicesPanelViewController>(navigation->topViewController());
    ASSERT_TRUE(devices);
    devices->viewDidAppear(false);
    EXPECT_EQ(devices->title(), "Audio Device Setup");
    // Four channels make two pairs, listed once for the master in section 0 and once for the
    // monitor in section 1. The audio device page is on top now, so rows() and cell() read its
    // table.
    ASSERT_EQ(rows(0), 2);
    ASSERT_EQ(rows(1), 2);
    EXPECT_EQ(cell(0, 0)->textLabel()->text(), kInterface4.name);
    EXPECT_EQ(cell(0, 0)->detailTextLabel()->text(), "ch 1-2");
    EXPECT_EQ(cell(0, 1)->detailTextLabel()->text(), "ch 3-4");
    // The default map: the mix on channels 1-2, the cue on 3-4; the master's pair greyed out below.
    EXPECT_EQ(cell(0, 0)->accessoryType(), platform::CellAccessory::checkmark);
    EXPECT_EQ(cell(1, 1)->accessoryType(), platform::CellAccessory::checkmark);
    EXPECT_FALSE(cell(1, 0)->isUserInteractionEnabled());
    EXPECT_NEAR(cell(1, 0)->textLabel()->alpha(), DJTAudioDevicesPanelViewController::kUnavailableAlpha, 1e-6);

    // The mix moved to 3-4: the monitor, which met it there, moves to the other pair.
    tapRow(0, 1);
    // Channels count from zero and a pair is named by its first one: "ch 3-4" is 2 and "ch 1-2" is
    // 0.
    EXPECT_EQ(controller->channelMapMasterPortChannel(), 2u);
    EXPECT_EQ(controller->channelMapMonitorPortChannel(), 0u);
    // With the master at 2 and the monitor at 0 the map reads 2, 3, 0, 1: the pairs change places
    // while the two channels within each keep their order.
    EXPECT_EQ(controller->outputAudioUnit()->channelMap(), (std::vector<std::int32_t>{2, 3, 0, 1}));
    EXPECT_EQ(cell(0, 1)->accessoryType(), platform::CellAccessory::checkmark);
    EXPECT_EQ(cell(1, 0)->accessoryType(), platform::CellAccessory::checkmark);
    EXPECT_FALSE(cell(1, 1)->isUserInteractionEnabled());

    // With split output on, a monitor choice does not hold: the map clears it.
    platform::Defaults::standard().setBoolForKey(true, "DJTSplitOutput");
    // Row 0 is the enabled one, as the master holds 3-4, so the missing checkmark cannot be put
    // down to a greyed-out row.
    tapRow(1, 0);
    EXPECT_TRUE(controller->channelMapMonitorPortUID().empty());
    EXPECT_NE(cell(1, 0)->accessoryType(), platform::CellAccessory::checkmark);
}

}  // namespace
