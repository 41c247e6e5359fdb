/*
 * Covers the life of a MIDI mapping file: loading, saving, renaming, deleting and applying it to a
 * device. It also covers the registry of devices and mappings around it. Bundled mappings and
 * metadata are checked against a live control model, while the fixture's tests write small
 * property lists to a temporary folder and load them through withConfigFile. Giving a device a
 * mapping also creates its HID definition and menu controller and may announce a logo. The last
 * tests let QBMidiController offer newer mappings, report devices to analytics and pair the ports
 * of another program.
 */
#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiHIDDefinition.h"

#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/midi/QBMidiController.h"
#include "Classes/midi/QBMidiMenuController.h"
#include "Classes/midi/QBMidiControlMapping.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBMidiModelMetadata.h"
#include "Classes/midi/QBMidiModelNode.h"
#include "Classes/midi/QBMidiPacketProcessor.h"
#include "Classes/midi/QBMidiPacketSender.h"
#include "Classes/midi/QBMidiSoftwarePortSettings.h"
#include "Support/AlertViewRecorder.h"
#include "Support/MidiDeviceRig.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Services/AnalyticsLog.h"
#include "Platform/UI/Image.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;
using platform::ValueDictionary;

// A key a node declares, or one of the jog keys that take scratch events.
bool controlModelHasKeyPath(QBMidiModel& model, const std::string& keyPath)
{
    // The jog keys come first because they count as valid without a node having to declare them.
    if (QBMidiModel::scratchingEventKeyPaths().contains(keyPath)) return true;
    std::string_view key;
    // The lookup returns the node and fills key with the part that the node itself must know; key
    // is read only when a node was found.
    QBMidiModelNode* node = model.nodeForKeyPath(keyPath, &key);
    return node && node->hasControlKey(key);
}

TEST(QBMidiConfigurationTest, EveryBundledMappingParsesRoundTripsAndNamesOnlyControlModelKeys)
{
    qbtest::ControlModelRig rig;
    const auto files = QBMidiConfiguration::bundleConfigFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const auto configuration = QBMidiConfiguration::withConfigFile(file);
        ASSERT_TRUE(configuration);
        EXPECT_TRUE(configuration->isBuiltIn());
        // A user's copy is matched to its built-in mapping by this identifier, so a shipped
        // mapping needs one.
        EXPECT_FALSE(configuration->uuid().empty());
        const auto& controls = configuration->midiConfig().at("controls").asArray();
        ASSERT_FALSE(controls.empty());
        for (const Value& entry : controls) {
            const auto mapping = QBMidiControlMapping::fromPropertyList(entry.asDictionary());
            // Writing the parsed entry back must give the same dictionary, so a field that the
            // parser drops or changes shows up here.
            EXPECT_EQ(Value(mapping->propertyList()), entry) << mapping->keyPath();
            EXPECT_TRUE(controlModelHasKeyPath(*rig.midi, mapping->keyPath())) << mapping->keyPath();
            // An output is optional, but one that exists must name the key path it follows.
            if (mapping->output()) { EXPECT_FALSE(mapping->output()->keyPath().empty()) << "the light of " << mapping->keyPath(); }
        }
    }
}

TEST(QBMidiConfigurationTest, TheMetadataNamesControlModelKeysAndModelKeyPathsThatExist)
{
    qbtest::ControlModelRig rig;
    const auto& all = QBMidiModelMetadata::allMetadata();
    ASSERT_FALSE(all.empty());
    for (const auto& [anonymous, entry] : all) {
        for (const std::string deck : {"1", "2"}) {
            std::string keyPath = anonymous;
            // Metadata names a deck key without its number. "turntable" has nine letters, so the
            // insert turns "turntable.x" into "turntable1.x" or "turntable2.x". Other keys stay as
            // they are and are simply checked in both rounds.
            if (keyPath.starts_with("turntable.")) keyPath.insert(9, deck);
            SCOPED_TRACE(keyPath);
            EXPECT_TRUE(controlModelHasKeyPath(*rig.midi, keyPath));
            const auto metadata = QBMidiModelMetadata::metadataForMidiModelKeyPath(keyPath);
            ASSERT_TRUE(metadata);
            // An empty path means that the entry names no model state or value; the others must
            // yield a value in the model.
            for (const std::string& path : {metadata->modelStateKeyPath(), metadata->modelValueKeyPath()})
                if (!path.empty()) { EXPECT_FALSE(rig.model->valueForKeyPath(path).isNoneOrNull()) << path; }
        }
    }
}

class QBMidiConfigurationFileTest : public ::testing::Test {
protected:
    // Tests choose the extension through the name, since withConfigFile goes by it: a
    // ".quibMidiMapping" file loads and a ".plist" does not.
    std::string write(const std::string& name, ValueDictionary contents)
    {
        const std::string path = device.folder.pathOf(name);
        platform::PropertyList::writeFile(Value(std::move(contents)), path, platform::PropertyList::Format::xml);
        return path;
    }

    // The device starts with a single control, which the saving test finds again in the written
    // file.
    qbtest::MidiDeviceRig device{{qbtest::controlEntry(0, 3, 7, "mixer.lineVolume1")}};
};

TEST_F(QBMidiConfigurationFileTest, ASavedMappingKeepsWhatItDoesNotKnowAndItsWholeVersion)
{
    const auto configuration = QBMidiConfiguration::withConfigFile(
        write("Mine.quibMidiMapping",
              {{"endpointName", Value("Foo")}, {"version", Value(300)}, {"logoImage", Value("FooLogo")}, {"controls", Value(platform::ValueArray{})}}));
    // Saving takes the controls from the device and not from the loaded file, whose list is empty;
    // that is why one control is found below.
    ASSERT_TRUE(configuration->saveWithDevice(*device.device));
    const auto saved = platform::PropertyList::readFile(*configuration->storedConfigFile());
    ASSERT_TRUE(saved);
    const auto& written = saved->asDictionary();
    // 300 does not fit into a byte, so a version squeezed into eight bits would come back as 44.
    EXPECT_EQ(written.at("version"), Value(300));
    EXPECT_EQ(written.at("logoImage"), Value("FooLogo"));
    EXPECT_EQ(written.at("endpointName"), Value("Foo"));
    EXPECT_EQ(written.at("controls").count(), 1u);
    EXPECT_FALSE(written.contains("outputs"));
}

TEST_F(QBMidiConfigurationFileTest, EndpointNamesAsAStringOrAnArrayLoadAlikeAndOtherKindsCountAsAbsent)
{
    const auto single = QBMidiConfiguration::withConfigFile(write("A.quibMidiMapping", {{"endpointName", Value("Foo")}}));
    const auto list = QBMidiConfiguration::withConfigFile(
        write("B.quibMidiMapping", {{"endpointName", Value(platform::ValueArray{Value("Foo")})}, {"USBID", Value(0x12340001)}}));
    const auto odd = QBMidiConfiguration::withConfigFile(write("C.quibMidiMapping", {{"endpointName", Value(3)}}));
    EXPECT_EQ(single->endpointNames(), list->endpointNames());
    EXPECT_EQ(list->usbIDs(), std::vector<std::uint32_t>{0x12340001});
    // A number where a name belongs is treated as if the key were not there; the file still loads.
    EXPECT_TRUE(odd->endpointNames().empty());
    // The wrong extension gives no configuration at all, while the broken XML below still gives
    // one, with nothing in it.
    EXPECT_FALSE(QBMidiConfiguration::withConfigFile(write("D.plist", {})));
    const auto broken = QBMidiConfiguration::withConfigFile(device.folder.writeFile("E.quibMidiMapping", "<plist><dict><key>"));
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->endpointNames().empty());
}

TEST_F(QBMidiConfigurationFileTest, OnlyARegisteredControllerClassIsMadeForItsName)
{
    // Files name the class by its stem: "RigTest" in customClassName finds what is registered as
    // "RigTestProcessor". The registration is not undone here, so the stem should not match a real
    // mapping's.
    QBMidiConfiguration::registerProcessorClass("RigTestProcessor", [](const auto& controls, const auto& disregarded, const auto& info, QBMidiDevice& owner) {
        auto made = platform::make<QBMidiPacketProcessor>(controls, disregarded, info, owner);
        // Marks the object, because its class name would not tell it from the standard processor.
        made->setAssociatedValue("madeBy", Value("RigTest"));
        return made;
    });
    const auto named = QBMidiConfiguration::withConfigFile(write("N.quibMidiMapping", {{"customClassName", Value("RigTest")}}));
    EXPECT_EQ(named->newPacketProcessorForDevice(*device.device)->associatedValue("madeBy"), Value("RigTest"));
    // This is the name of a real class, but it is not registered for processors. The file cannot
    // bring it in, and the standard processor and sender are used.
    const auto unknown = QBMidiConfiguration::withConfigFile(write("U.quibMidiMapping", {{"customClassName", Value("QBMidiController")}}));
    const auto processor = unknown->newPacketProcessorForDevice(*device.device);
    EXPECT_EQ(processor->className(), "QBMidiPacketProcessor");
    EXPECT_TRUE(processor->associatedValue("madeBy").isNone());
    EXPECT_EQ(unknown->newPacketSenderForDevice(*device.device)->className(), "QBMidiPacketSender");
    processor->destroy();
}

TEST_F(QBMidiConfigurationFileTest, ADeviceGetsAHIDDefinitionOnlyFromARegisteredClassAndLoadsIt)
{
    struct CountingDefinition : QBMidiHIDDefinition {
        using QBMidiHIDDefinition::QBMidiHIDDefinition;
        // Counts calls, so that a second load would be noticed as well as a missing one.
        void load() override { ++loads; }
        int loads = 0;
    };
    // As with processors, the suffix belongs to the registered name and not to the one in the
    // file.
    QBMidiConfiguration::registerHIDDefinitionClass("RigTestHIDDefinition", [](QBMidiDevice& owner) {
        return platform::Ref<QBMidiHIDDefinition>(platform::make<CountingDefinition>(owner));
    });
    device.device->setConfiguration(
        QBMidiConfiguration::withConfigFile(write("H.quibMidiMapping", {{"customClassName", Value("RigTest")}})));
    // The device owns the definition, and the cast gives null for none or for one of another
    // class. The pointer is not used after the next setConfiguration, which lets the definition
    // go.
    auto* definition = dynamic_cast<CountingDefinition*>(device.device->hidDefinition());
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->loads, 1);
    EXPECT_EQ(definition->device(), device.device);
    // A name that is no registered definition, "QBMidiHIDDefinition" itself among them: MIDI only.
    device.device->setConfiguration(
        QBMidiConfiguration::withConfigFile(write("M.quibMidiMapping", {{"customClassName", Value("QBMidi")}})));
    EXPECT_EQ(device.device->hidDefinition(), nullptr);
}

TEST_F(QBMidiConfigurationFileTest, ADeviceKeepsTheMenuControllerOfARegisteredClassUntilItsMappingChanges)
{
    // Adds nothing to its base; the distinct type is enough to recognise it through the cast.
    struct RigMenu : QBMidiMenuController {};
    QBMidiConfiguration::registerMenuControllerClass("RigTestMenuController",
                                                     [] { return platform::Ref<QBMidiMenuController>(platform::make<RigMenu>()); });
    EXPECT_EQ(device.device->menuController(), nullptr) << "a mapping without a class name has none";
    device.device->setConfiguration(
        QBMidiConfiguration::withConfigFile(write("H.quibMidiMapping", {{"customClassName", Value("RigTest")}})));
    // Holding a reference keeps the menu alive after the device drops it, so its address stays
    // meaningful for the comparison below.
    const platform::Ref<QBMidiMenuController> menu(device.device->menuController());
    ASSERT_TRUE(dynamic_cast<RigMenu*>(menu.get()));
    // Destroying the device does not clear its menu controller; a new mapping without a registered
    // class does.
    device.device->destroy();
    EXPECT_EQ(device.device->menuController(), menu.get()) << "kept until the device goes";
    device.device->setConfiguration(
        QBMidiConfiguration::withConfigFile(write("M.quibMidiMapping", {{"customClassName", Value("QBMidi")}})));
    EXPECT_EQ(device.device->menuController(), nullptr);
}

TEST_F(QBMidiConfigurationFileTest, OnlyADevicesFirstMappingRunsTheLogoAnimationAndOnlyForAnImageThatExists)
{
    std::vector<platform::Ref<platform::Object>> logos;
    // Listens to any sender, because the devices under test are made later; the object of the
    // notification is the image.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QBMidiDevice::kRunLogoAnimationNotification, nullptr,
        [&](const platform::Notification& notification) { logos.push_back(notification.object); });
    const auto logo = QBMidiConfiguration::withConfigFile(write("Logo.quibMidiMapping", {{"logoImage", Value("now-playing")}}));
    const auto missing = QBMidiConfiguration::withConfigFile(write("None.quibMidiMapping", {{"logoImage", Value("no-such-logo")}}));
    // Whether a mapping is the first is remembered per device, so each case needs a device that
    // has had none.
    const auto fresh = [&] { return platform::make<QBMidiDevice>(device.device->sourceEndpoint(), nullptr, *device.rig.model); };

    const auto first = fresh();
    first->setConfiguration(logo);
    EXPECT_TRUE(logos.empty()) << "posted on the next turn";
    // Runs the pending work without moving the clock, which is enough to deliver the postponed
    // notification.
    device.rig.advance(0.0);
    ASSERT_EQ(logos.size(), 1u);
    EXPECT_TRUE(dynamic_cast<platform::Image*>(logos.front().get()));
    first->setConfiguration(missing);
    // The logo now comes as the third mapping, after one with a missing image, and must still not
    // run again.
    first->setConfiguration(logo);
    device.rig.advance(0.0);
    EXPECT_EQ(logos.size(), 1u) << "a later mapping of the same device runs none";

    const auto second = fresh();
    second->setConfiguration(missing);
    device.rig.advance(0.0);
    EXPECT_EQ(logos.size(), 1u);
    first->destroy();
    second->destroy();
}

TEST_F(QBMidiConfigurationFileTest, RenamingMovesAUserFileOnlyToAFreeNameAndDeletingMakesItNew)
{
    std::size_t changes = 0;
    const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        QBMidiConfiguration::kConfigurationsChangedNotification, nullptr, [&](const platform::Notification&) { ++changes; });
    const auto mine = QBMidiConfiguration::withConfigFile(write("Mine.quibMidiMapping", {{"endpointName", Value("Foo")}}));
    const auto other = QBMidiConfiguration::withConfigFile(write("Other.quibMidiMapping", {}));
    // The file leaves the temporary folder for the place configFileForName gives. This sets up the
    // name clash below and counts as the first change.
    other->setName("Taken");  // now in Documents under that name
    ASSERT_EQ(other->storedConfigFile(), QBMidiConfiguration::configFileForName("Taken"));
    EXPECT_EQ(changes, 1u);

    // validateName returns an error when it refuses a name and nothing when the name may be used.
    ASSERT_TRUE(mine->validateName(""));
    EXPECT_EQ(mine->validateName("")->description(), "Please enter a name for the mapping.");
    EXPECT_EQ(mine->validateName("Taken")->description(), "A mapping with this name already exists.");
    EXPECT_FALSE(mine->validateName("Fresh"));
    // setName applies the same check itself, so a caller that skips validateName cannot replace
    // another mapping's file. No change is posted either, as the count of 2 further down confirms.
    mine->setName("Taken");  // refused: nothing moves
    EXPECT_EQ(mine->storedConfigFile(), device.folder.pathOf("Mine.quibMidiMapping"));
    mine->setName("Fresh");
    EXPECT_EQ(mine->storedConfigFile(), QBMidiConfiguration::configFileForName("Fresh"));
    EXPECT_EQ(mine->name(), "Fresh");
    // The file that already has this name is the mapping's own, which must not count as a clash.
    EXPECT_FALSE(mine->validateName("Fresh"));  // its own name
    EXPECT_FALSE(platform::FileManager::exists(device.folder.pathOf("Mine.quibMidiMapping")));
    EXPECT_EQ(changes, 2u);

    // Both files now lie outside the temporary folder, so deleting them also tidies up. Each
    // deletion posts one change, which takes the count from 2 to 4.
    mine->deleteConfiguration();
    other->deleteConfiguration();
    EXPECT_TRUE(mine->isNew());
    EXPECT_FALSE(platform::FileManager::exists(QBMidiConfiguration::configFileForName("Fresh")));
    EXPECT_EQ(changes, 4u);
    const auto copy = mine->copy();  // a new mapping only takes a name for display
    copy->setName("Shown");
    EXPECT_EQ(copy->name(), "Shown");
    EXPECT_TRUE(copy->isNew());
    // The copy has no file, so neither renaming nor deleting it posts a change.
    copy->deleteConfiguration();
    EXPECT_EQ(changes, 4u);
}

TEST_F(QBMidiConfigurationFileTest, AnOlderUserCopyIsOfferedTheNewerBuiltInOnceWhateverTheAnswer)
{
    const auto alerts = platform::make<qbtest::AlertViewRecorder>();
    // The presenter is installed as a plain pointer for the whole process, so it is reset at the
    // end, before the recorder goes away.
    platform::AlertPresenter::installed() = alerts.get();
    const auto registry = platform::make<QBMidiController>();
    registry->setDJModel(device.rig.model.get());
    const auto builtIn = std::find_if(registry->configurations().begin(), registry->configurations().end(),
                                      [](const auto& configuration) { return configuration->isBuiltIn(); });
    ASSERT_NE(builtIn, registry->configurations().end());
    // The old copy below takes this version minus one, which must not fall below zero.
    ASSERT_GE((*builtIn)->version(), 1);
    // The same identifier with a lower version is what makes the built-in mapping count as newer.
    const auto copy = QBMidiConfiguration::withConfigFile(
        write("Old.quibMidiMapping", {{"uuid", Value((*builtIn)->uuid())}, {"version", Value((*builtIn)->version() - 1)}}));
    // With a different identifier there is nothing to compare it with, so no offer is made.
    const auto unrelated = QBMidiConfiguration::withConfigFile(write("Other.quibMidiMapping", {{"uuid", Value("another")}}));
    device.device->setConfiguration(unrelated);
    EXPECT_FALSE(registry->newerConfigurationForDevice(*device.device));
    device.device->setConfiguration(*builtIn);
    EXPECT_FALSE(registry->newerConfigurationForDevice(*device.device)) << "a built-in mapping is offered nothing";

    device.device->setConfiguration(copy);
    EXPECT_EQ(registry->newerConfigurationForDevice(*device.device), *builtIn);
    registry->checkNewerConfigurationForDevice(*device.device);
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown.front()->title(), "A newer mapping for " + device.device->displayName() + " is available");
    // The registry remembers which device the question is about until it is answered; the click
    // below clears this.
    EXPECT_EQ(registry->deviceShowingSheet(), device.device.get());
    // Accepting switches the device to the built-in mapping and records the identifier and version
    // that were offered.
    alerts->shown.front()->clickButtonAtIndex(alerts->shown.front()->firstOtherButtonIndex());  // "OK"
    EXPECT_EQ(device.device->configuration(), *builtIn);
    EXPECT_EQ(device.device->latestConfigurationUUID(), (*builtIn)->uuid());
    EXPECT_EQ(device.device->latestConfigurationVersion(), (*builtIn)->version());
    EXPECT_EQ(registry->deviceShowingSheet(), nullptr);

    device.device->setConfiguration(copy);  // back on the old copy: the same mapping is not offered again
    // The older copy is in use again, but the recorded identifier and version match the built-in
    // mapping and suppress a second offer.
    EXPECT_FALSE(registry->newerConfigurationForDevice(*device.device));
    registry->checkNewerConfigurationForDevice(*device.device);
    EXPECT_EQ(alerts->shown.size(), 1u);
    platform::AlertPresenter::installed() = nullptr;
}

TEST(QBMidiControllerTest, AnAddedDeviceIsReportedToAnalyticsWithItsNameAndUSBID)
{
    qbtest::MidiDeviceRig rig;
    qbtest::TemporaryFolder folder;
    platform::AnalyticsLog log(folder.pathOf("Analytics.jsonl"));
    log.startSession("");
    // The controller keeps this log in static state, so it is taken away again before the local
    // log is destroyed.
    QBTAnalyticsController::setLog(&log);
    // Set before the device is added, because the event text is composed at that moment and
    // contains the ID.
    rig.device->setUSBID(0x1234ABCD);
    const auto registry = platform::make<QBMidiController>();
    registry->setDJModel(rig.rig.model.get());
    registry->addMidiDevice(rig.device);
    QBTAnalyticsController::setLog(nullptr);
    const auto written = platform::FileManager::readFile(log.path());
    ASSERT_TRUE(written);
    // The file contents come as bytes with a length, so the length is passed instead of relying on
    // a terminator.
    const std::string line(reinterpret_cast<const char*>(written->bytes()), written->length());
    EXPECT_NE(line.find("\"event\":\"MIDI Device Connected\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"MIDI Device\":\"Rig Controller (0x1234ABCD)\""), std::string::npos) << line;
    registry->removeMidiDevice(*rig.device);
}

TEST(QBMidiControllerTest, TwoPortsOfAProgramMakeOneDeviceOnlyOnceTheUserEnabledThem)
{
    qbtest::MidiDeviceRig rig;  // its settings, loop and clock
    const auto backend = std::make_shared<platform::LoopbackMidiBackend>();
    const auto manager = platform::make<platform::MidiEndpointManager>(backend);
    // The registry is not handed a manager, so the one with the loopback backend is shared for the
    // length of the test and removed at the end.
    platform::MidiEndpointManager::setSharedManager(manager);
    manager->start();
    // The direction is left at its default, unlike the destination below, so this port serves as
    // the device's input.
    platform::MidiEndpointDescription in;
    in.displayName = "Foo DJ MIDI In";
    const auto inId = backend->addEndpoint(in);
    platform::MidiEndpointDescription out;
    out.displayName = "Foo DJ MIDI Out";
    out.direction = platform::MidiEndpointDirection::destination;
    backend->addEndpoint(out);
    // Gives the loop a turn, so that the new endpoints are known before the registry looks for
    // them.
    rig.advance(0.0);

    const auto registry = platform::make<QBMidiController>();
    registry->setDJModel(rig.rig.model.get());
    registry->midiSetupChanged();
    EXPECT_TRUE(registry->devices().empty()) << "a software port is not driven until the user enables it";

    // The registry is not given this object; it sees the switches because they are stored
    // settings. For the same reason they are turned off again at the end.
    QBMidiSoftwarePortSettings standard;
    standard.setSoftwarePortEnabled("Foo DJ MIDI In", true);
    standard.setSoftwarePortEnabled("Foo DJ MIDI Out", true);
    registry->midiSetupChanged();
    ASSERT_EQ(registry->devices().size(), 1u);
    const auto& device = *registry->devices().front();
    // "In" and "Out" are dropped from the port names, and what they share names the single device.
    EXPECT_EQ(device.displayName(), "Foo DJ MIDI");
    ASSERT_TRUE(device.destinationEndpoint());
    EXPECT_EQ(device.destinationEndpoint()->displayName(), "Foo DJ MIDI Out");
    // No mapping was chosen for these ports, so the device gets the generic one.
    EXPECT_EQ(device.configuration()->name(), "Generic MIDI");
    EXPECT_TRUE(registry->midiActive());

    // Only the input goes. The output is still there, but it does not keep the device in the list.
    // The reference to the device taken above is not used from here on.
    backend->removeEndpoint(inId);
    rig.advance(0.0);
    registry->midiSetupChanged();
    EXPECT_TRUE(registry->devices().empty());
    EXPECT_FALSE(registry->midiActive());
    standard.setSoftwarePortEnabled("Foo DJ MIDI In", false);
    standard.setSoftwarePortEnabled("Foo DJ MIDI Out", false);
    platform::MidiEndpointManager::setSharedManager(nullptr);
}

}  // namespace
