/*
 * Runs a MIDI device against a fake HID backend, from a report coming in to the deck, mixer or
 * light it affects. The fixture plugs in two interfaces and registers a small HID definition;
 * configure() writes a mapping file and sets it on the device, which opens the matching interface.
 * Reports then enter through the backend, and the main loop has to turn before their effects show,
 * so the tests wait on conditions. The tests cover mapped controls, unknown element keys,
 * learning, unplugging and an interface that refuses to open.
 */
#include "Classes/midi/QBMidiDevice.h"

#include "Classes/core/Effect.h"
#include "Classes/core/Mixer.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiControlMapping.h"
#include "Classes/midi/QBMidiHIDDefinition.h"
#include "Classes/midi/QBMidiHIDInputElement.h"
#include "Classes/midi/QBMidiHIDOutputElement.h"
#include "Classes/midi/QBMidiHIDReportDescriptor.h"
#include "Classes/midi/QBMidiPacketProcessor.h"
#include "Support/MainLoopWaiter.h"
#include "Support/MidiDeviceRig.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/MIDI/FakeHidBackend.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;
using Bytes = std::vector<std::uint8_t>;

// Vendor ID in the upper 16 bits, product ID in the lower: 0x1234 and 0x5678, the pair the rig's
// interface is plugged in with.
constexpr std::uint32_t kUsbID = 0x12345678;
const std::string kPath = "/dev/hidraw-rig";

/// A controller of one input report (ID 1: play and pad buttons in byte 1, a fader in byte 2)
/// and one output report (ID 2: the play light in byte 1).
class RigHIDDefinition : public QBMidiHIDDefinition {
public:
    using QBMidiHIDDefinition::QBMidiHIDDefinition;
    // The play button and its light use the same key, "play", which is what pairs them once both
    // descriptor lists are set. Sizes count the leading ID byte: 3 for the input report, 2 for the
    // output report.
    void load() override
    {
        using Input = QBMidiHIDInputElement;
        auto play = QBMidiHIDElement::elementWithKey<Input>("play", "Play", 1, QBMidiHIDBitIndex{0});
        auto pad = QBMidiHIDElement::elementWithKey<Input>("pad", "Pad", 1, QBMidiHIDBitIndex{1});
        auto fader = QBMidiHIDElement::elementWithKey<Input>("fader", "Fader", 2, QBMidiHIDByteCount{1});
        auto light = QBMidiHIDElement::elementWithKey<QBMidiHIDOutputElement>("play", "Play", 1, QBMidiHIDBitIndex{0});
        setInputReportDescriptors({QBMidiHIDReportDescriptor::reportDescriptorWithID(1, 3, {play, pad, fader})});
        setOutputReportDescriptors({QBMidiHIDReportDescriptor::reportDescriptorWithID(2, 2, {light})});
    }
};

// Builds one entry of the mapping's control list. The two named keys replace entries of the same
// name in the extra properties, which are taken by value so they can be moved into the result.
Value hidEntry(const std::string& key, const std::string& keyPath, ValueDictionary more = {})
{
    more["hidElementKey"] = Value(key);
    more["keyPath"] = Value(keyPath);
    return Value(std::move(more));
}

class QBMidiHIDDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake has to be the shared backend before a configuration is set, since that is when
        // the device looks for its interface.
        platform::HidBackend::setShared(&hid);
        // The mapping file names its class as RigHID; the definition is registered under that name
        // followed by HIDDefinition.
        QBMidiConfiguration::registerHIDDefinitionClass(
            "RigHIDHIDDefinition", [](QBMidiDevice& owner) { return platform::Ref<QBMidiHIDDefinition>(platform::make<RigHIDDefinition>(owner)); });
        // A second interface with another vendor and product ID, there to show that the device
        // picks by USB ID and not simply the first one.
        hid.plug({.path = "/dev/hidraw-other", .vendorID = 0x0001, .productID = 0x0002, .product = "Keyboard"});
        hid.plug({.path = kPath, .vendorID = 0x1234, .productID = 0x5678, .product = "Rig HID"});
        rig.device->setUSBID(kUsbID);
        // Known starting points: a stopped deck and a volume at one half, so that a later start or
        // a volume above 0.99 can only come from a report.
        rig.rig.deck(1).setIsPlaying(false);
        rig.rig.model->mixer()->volumeEffectForChannel(1)->setCurrentValue(0.5f);
    }

    void TearDown() override
    {
        // The device goes first, while the fake is still the shared backend, so that closing its
        // interface reaches the fake.
        rig.device->destroy();
        platform::HidBackend::setShared(nullptr);
    }

    /// The mapping of `controls` over the rig's HID controller.
    void configure(const ValueArray& controls)
    {
        const std::string path = rig.folder.pathOf("RigHID.quibMidiMapping");
        platform::PropertyList::writeFile(Value(ValueDictionary{{"customClassName", Value("RigHID")}, {"controls", Value(controls)}}),
                                          path, platform::PropertyList::Format::xml);
        // Setting the configuration opens the interface; running the driver until idle lets the
        // work this queued finish before a test looks at the device.
        rig.device->setConfiguration(QBMidiConfiguration::withConfigFile(path));
        rig.rig.driver.runUntilIdle();
    }

    /// Hands a report in and turns the main loop until `done`.
    bool report(const Bytes& bytes, const std::function<bool()>& done)
    {
        // If the backend does not take the report, the result is false at once, without waiting
        // for a condition that could not come true.
        return hid.sendReport(kPath, bytes) && qbtest::MainLoopWaiter::runUntil(rig.rig.driver, done);
    }

    // Declared before the rig and therefore destroyed after it, so the backend outlives the device
    // that uses it.
    platform::FakeHidBackend hid;
    qbtest::MidiDeviceRig rig;
};

TEST_F(QBMidiHIDDeviceTest, ReportsDriveTheMappedKeysAndTheLightGoesOutAsAnOutputReport)
{
    // The empty output dictionary is enough to give the play mapping a light; the fader entry has
    // none.
    const ValueArray controls = {hidEntry("play", "turntable1.playPause", {{"output", Value(ValueDictionary{})}}),
                                 hidEntry("fader", "mixer.lineVolume1")};
    configure(controls);
    ASSERT_TRUE(rig.device->isHIDOpen());
    EXPECT_EQ(rig.device->hidDeviceInfo()->path, kPath);
    EXPECT_EQ(hid.openCount("/dev/hidraw-other"), 0) << "only the interface of the device's own USB ID";
    // The mappings found their elements, and write them back by key.
    EXPECT_EQ(Value(rig.processor().propertyList()), Value(controls));
    ASSERT_TRUE(rig.processor().controlMappings().front()->isHID());
    EXPECT_EQ(rig.processor().controlMappings().front()->controlDescription(), "Play");

    Effect& volume = *rig.rig.model->mixer()->volumeEffectForChannel(1);
    // Byte 1 stays 0, so only the fader changes, from 0 to 0xFF. The next report keeps the fader
    // and sets bit 0 of byte 1, which starts the deck.
    ASSERT_TRUE(report({1, 0, 0xFF}, [&] { return volume.currentValue() > 0.99f; }));
    ASSERT_TRUE(report({1, 0x01, 0xFF}, [&] { return rig.rig.deck(1).isPlaying(); }));
    EXPECT_GT(volume.currentValue(), 0.99f) << "a field that did not change sends nothing";
    Bytes buffer(8);
    // The buffer is larger than the report; the return value 3 tells how many of its bytes belong
    // to the latest report.
    EXPECT_EQ(rig.device->readHIDData(buffer), 3);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 3), (Bytes{1, 0x01, 0xFF}));

    std::vector<Bytes> written;
    // Written reports are gathered over several turns of the loop, and just the last one has to be
    // ID 2 with bit 0 set, so earlier light states may come before it.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil(rig.rig.driver, [&] {
        for (auto& one : hid.takeWritten(kPath)) written.push_back(std::move(one));
        return !written.empty() && written.back() == Bytes{2, 0x01};
    })) << "the play light follows the deck";
}

TEST_F(QBMidiHIDDeviceTest, AnUnknownElementKeyIsKeptInTheEntryAndTheMappingStaysWithoutAnElement)
{
    const ValueArray controls = {hidEntry("nothing", "mixer.lineVolume1"), hidEntry("fader", "mixer.lineVolume2")};
    configure(controls);
    const auto& mappings = rig.processor().controlMappings();
    ASSERT_EQ(mappings.size(), 2u);
    // The entry is neither dropped nor repaired: its unknown key moves to the undefined
    // properties, from where it is written back unchanged.
    EXPECT_FALSE(mappings[0]->isHID());
    EXPECT_EQ(mappings[0]->undefinedProperties().at("hidElementKey"), Value("nothing"));
    EXPECT_EQ(Value(rig.processor().propertyList()), Value(controls));
}

TEST_F(QBMidiHIDDeviceTest, LearningMakesAMappingOfTheTouchedElement)
{
    configure({hidEntry("fader", "mixer.lineVolume1")});
    rig.device->setMidiLearn(true);
    // 0x02 is bit 1 of byte 1, the pad. The fader moves to 0x40 in the same report but already has
    // a mapping, so the count goes from one to two and the new mapping is the pad's.
    ASSERT_TRUE(report({1, 0x02, 0x40}, [&] { return rig.processor().controlMappings().size() == 2; }));
    const auto& learned = rig.processor().controlMappings().back();
    ASSERT_TRUE(learned->isHID());
    EXPECT_EQ(learned->hidElement()->key(), "pad");
    EXPECT_EQ(learned->controlType(), "button");
    EXPECT_EQ(learned->propertyList().at("hidElementKey"), Value("pad"));
    // A learned HID mapping is identified by its element key and carries no MIDI channel.
    EXPECT_FALSE(learned->propertyList().contains("midiChannel"));
    rig.device->setMidiLearn(false);
}

TEST_F(QBMidiHIDDeviceTest, AnUnpluggedInterfaceClosesCleanlyAndOpensAgainWhenItIsBack)
{
    configure({hidEntry("fader", "mixer.lineVolume1")});
    ASSERT_TRUE(rig.device->isHIDOpen());
    hid.unplug(kPath);
    // The device notices the unplugging on the main loop, so the test waits for the device info to
    // clear before checking that the handle is closed.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil(rig.rig.driver, [&] { return rig.device->hidDeviceInfo() == nullptr; }));
    EXPECT_FALSE(hid.isOpen(kPath)) << "the handle was closed";
    const Bytes light = {2, 1};
    EXPECT_FALSE(rig.device->writeHIDData(light));
    Bytes buffer(4);
    // -1 marks a device that is not open, as distinct from a count of bytes read.
    EXPECT_EQ(rig.device->readHIDData(buffer), -1);
    EXPECT_FALSE(rig.device->openHIDDevice()) << "nothing to open while it is out";

    hid.plug({.path = kPath, .vendorID = 0x1234, .productID = 0x5678, .product = "Rig HID"});
    EXPECT_TRUE(rig.device->openHIDDevice());
    // The count runs over the whole test: one opening by configure() and one after the interface
    // came back.
    EXPECT_EQ(hid.openCount(kPath), 2);
    Effect& volume = *rig.rig.model->mixer()->volumeEffectForChannel(1);
    EXPECT_TRUE(report({1, 0, 0xFF}, [&] { return volume.currentValue() > 0.99f; }));
}

TEST_F(QBMidiHIDDeviceTest, AnInterfaceThatCannotBeOpenedLeavesTheDeviceOnMidi)
{
    // The error has to be in place before configure(), which is where the device tries to open.
    hid.setOpenError(kPath, "Permission denied");
    configure({hidEntry("fader", "mixer.lineVolume1")});
    EXPECT_FALSE(rig.device->isHIDOpen());
    // The definition is loaded even though opening failed, so once the error is lifted
    // openHIDDevice() works without setting the configuration again.
    EXPECT_TRUE(rig.device->hidDefinition());
    EXPECT_FALSE(rig.device->writeHIDData(Bytes{2, 1}));
    hid.setOpenError(kPath, std::nullopt);
    EXPECT_TRUE(rig.device->openHIDDevice());
}

}  // namespace
