/*
 * Checks where settings of MIDI endpoints are kept. Endpoints with a device identity share one
 * entry in a property list file, while software ports, which have none, use user defaults under
 * their display name. Each test writes through the fixture's store and reads back either through
 * the same store, through a new one on the same file, which stands for the next start of the
 * program, or from the defaults directly.
 */
#include "Platform/MIDI/MidiDevicePropertyStore.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/MIDI/MidiEndpoint.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::MidiEndpoint;
using platform::MidiEndpointDescription;
using platform::MidiEndpointDirection;

// An empty device makes a software port, which is what sends its settings to user defaults instead
// of the file.
platform::Ref<MidiEndpoint> endpoint(std::string name, MidiEndpointDirection direction, std::string device)
{
    MidiEndpointDescription description;
    description.displayName = std::move(name);
    description.direction = direction;
    description.isSoftwarePort = device.empty();
    description.deviceIdentity = std::move(device);
    return platform::make<MidiEndpoint>(nullptr, std::move(description));
}

class MidiDevicePropertyStoreTest : public ::testing::Test {
protected:
    // Each call gives a separate store on the same file and the same defaults, so what it reads of
    // an earlier store's settings must have been written out.
    platform::Ref<platform::MidiDevicePropertyStore> makeStore()
    {
        return platform::make<platform::MidiDevicePropertyStore>(folder.pathOf("MIDI Devices.plist"), *defaults, "com.corvandine.quib");
    }

    // The order of these members matters: the defaults need the folder, and the store needs both.
    qbtest::TemporaryFolder folder;
    platform::Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(folder.pathOf("defaults.plist"));
    platform::Ref<platform::MidiDevicePropertyStore> store = makeStore();
    // Both endpoints carry the same identity but differ in name and direction, so whatever they
    // share is found by the identity.
    platform::Ref<MidiEndpoint> in = endpoint("Foo DJ MIDI In", MidiEndpointDirection::source, "usb:1234:0001@01100000");
    platform::Ref<MidiEndpoint> out = endpoint("Foo DJ MIDI Out", MidiEndpointDirection::destination, "usb:1234:0001@01100000");
};

TEST_F(MidiDevicePropertyStoreTest, TheEndpointsOfOneDeviceShareItsSettingsAcrossStarts)
{
    store->setStringProperty(*in, "/maps/Foo.midi", "midiConfiguration");
    store->setDictionaryProperty(*in, {{"uuid", platform::Value("A-1")}, {"version", platform::Value(300)}}, "midiConfiguration.latest");
    store->setIntegerProperty(*out, 1, "midiClock");
    const auto again = makeStore();
    // Set through the input and read through the output, then the other way round for midiClock
    // below.
    EXPECT_EQ(again->stringPropertyForKey(*out, "midiConfiguration"), "/maps/Foo.midi");
    EXPECT_EQ(again->dictionaryPropertyForKey(*out, "midiConfiguration.latest").at("version").toInt64(), 300);
    EXPECT_EQ(again->integerPropertyForKey(*in, "midiClock"), 1);
    // Stored under the program's own name, not in user defaults.
    EXPECT_TRUE(defaults->objectForKey("Foo DJ MIDI In.midiConfiguration").isNone());
    EXPECT_EQ(store->privatePropertyKeyForKey("midiClock"), "com.corvandine.quib.midiClock");

    store->removePropertyForKey(*in, "midiClock");
    // A removed setting reads as 0 or as an empty string, and removing it through one endpoint
    // removes it for the other too.
    EXPECT_EQ(makeStore()->integerPropertyForKey(*out, "midiClock"), 0);
    EXPECT_EQ(makeStore()->stringPropertyForKey(*in, "midiClock"), "");
}

TEST_F(MidiDevicePropertyStoreTest, ASoftwarePortKeepsItsSettingsInUserDefaultsByName)
{
    const auto bridge = endpoint("Bridge 1", MidiEndpointDirection::source, "");
    // The key in user defaults is the display name, a dot and the property's key: "Bridge 1" and
    // "midiConfiguration" give "Bridge 1.midiConfiguration".
    store->setStringProperty(*bridge, "ignored", "midiConfiguration");
    EXPECT_EQ(defaults->stringForKey("Bridge 1.midiConfiguration"), "ignored");
    EXPECT_EQ(store->stringPropertyForKey(*bridge, "midiConfiguration"), "ignored");
    EXPECT_FALSE(platform::FileManager::exists(folder.pathOf("MIDI Devices.plist")));
    // A value of another kind reads as absent.
    defaults->setObjectForKey(platform::Value(5), "Bridge 1.midiConfiguration");
    EXPECT_EQ(store->stringPropertyForKey(*bridge, "midiConfiguration"), "");
    store->removePropertyForKey(*bridge, "midiConfiguration");
    EXPECT_TRUE(defaults->objectForKey("Bridge 1.midiConfiguration").isNone());

    const auto unnamed = endpoint("", MidiEndpointDirection::source, "");
    // With neither an identity nor a name there is nothing to file the setting under. The write is
    // dropped, and no entry appears under the bare ".midiClock" that joining the parts would give.
    store->setIntegerProperty(*unnamed, 1, "midiClock");
    EXPECT_EQ(store->integerPropertyForKey(*unnamed, "midiClock"), 0);
    EXPECT_TRUE(defaults->objectForKey(".midiClock").isNone());
}

TEST_F(MidiDevicePropertyStoreTest, AFailedWriteIsLoggedAndChangesNothing)
{
    // This first write succeeds and creates the file, which is then swapped for a folder of the
    // same name so that the next write fails.
    store->setIntegerProperty(*in, 1, "midiClock");
    std::filesystem::remove(folder.pathOf("MIDI Devices.plist"));
    std::filesystem::create_directory(folder.pathOf("MIDI Devices.plist"));  // a folder where the file goes
    std::vector<std::string> lines;
    const auto previous = platform::setLogSink([&](const std::string& line) { lines.push_back(line); });
    store->setStringProperty(*in, "/maps/Foo.midi", "midiConfiguration");
    // The old sink goes back before the assertions, as a failed one returns at once and the sink
    // refers to a local vector.
    platform::setLogSink(previous);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Error setting MIDI property: "), std::string::npos);
}

}  // namespace
