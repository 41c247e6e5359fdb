// Which connected controller gets the controller bar under the landscape decks and which bar,
// the crossfader curve kept while it is there, and the root's notices for controllers: the
// alert for a controller no mapping drives and the page its "Learn more" opens.
#include "Classes/iOS/screens/DJTMidiBarController.h"

#include "Classes/core/Mixer.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTMainViewController.h"
#include "Classes/iOS/screens/DJTMidiBarViewController.h"
#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiController.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/model/DJModel.h"

#include "Support/AlertViewRecorder.h"
#include "Support/FakeDesktop.h"
#include "Support/MidiDeviceRig.h"
#include "Support/RegistrySnapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::make;

TEST(DJTMidiBarControllerTest, OnlyTheControllersOfTheTableHaveABarOfTheirOwn)
{
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x08E401A0, "DJTMidiBar3FXViewController"}, {0x2B730010, "DJTMidiBar3FXViewController"},
        {0x26AD8EB6, "DJTMidiBar3FXViewController"}, {0x26AD8893, "DJTMidiBar2FXViewController"},
        {0x26AD65A2, "DJTMidiBar1FXViewController"}, {0x26AD65A3, ""}, {0x65A226AD, ""}, {0, ""},
    };
    for (const auto& [usbID, name] : cases) EXPECT_EQ(DJTMidiBarController::barClassNameForUSBID(usbID), name) << std::hex << usbID;
}

/// A controller of the rig with a built-in mapping, a user's mapping or none with controls,
/// in the registry of devices, the landscape screen of a main root registered as the program's.
class DJTMidiBarChoiceTest : public ::testing::Test {
protected:
    enum class Mapping { builtIn, user, userWithoutControls };

    void SetUp() override
    {
        root = make<DJTMainViewController>();
        QBSingletonController::registerSharedInstanceForClass(root, root->classInfo());
        mixer().setMasterCrossfadeStyle(2);
    }
    void TearDown() override
    {
        for (const auto& rig : rigs) QBMidiController::sharedMidiController().removeMidiDevice(*rig->device);
        rigs.clear();
        mixer().setMasterCrossfadeStyle(1);
    }
    static Mixer& mixer() { return *DJModel::sharedDJModel().mixer(); }
    QBMidiDevice& connect(std::uint32_t usbID, Mapping mapping)
    {
        const platform::ValueArray controls{qbtest::controlEntry(0, 0xB0, 7, "turntable1.volume")};
        rigs.push_back(std::make_unique<qbtest::MidiDeviceRig>(mapping == Mapping::userWithoutControls ? platform::ValueArray{} : controls));
        QBMidiDevice& device = *rigs.back()->device;
        device.setUSBID(usbID);
        if (mapping == Mapping::builtIn) device.setConfiguration(QBMidiConfiguration::withConfigFile(QBMidiConfiguration::bundleConfigFiles().front()));
        QBMidiController::sharedMidiController().addMidiDevice(rigs.back()->device);
        return device;
    }
    std::string barClass() const
    {
        const auto& bar = root->landscapeViewController()->bottomBarViewController();
        return bar ? bar->classInfo().name() : std::string();
    }

    qbtest::RegistrySnapshot registry;
    platform::Ref<DJTMainViewController> root;
    platform::Ref<DJTMidiBarController> controller = make<DJTMidiBarController>();
    std::vector<std::unique_ptr<qbtest::MidiDeviceRig>> rigs;
};

TEST_F(DJTMidiBarChoiceTest, AControllerDrivenByItsBuiltInMappingGetsItsBarAndTheCurveComesBackWhenItGoes)
{
    QBMidiDevice& device = connect(0x26AD65A2, Mapping::builtIn);
    EXPECT_EQ(controller->activeDevice().get(), &device);
    EXPECT_EQ(barClass(), "DJTMidiBar1FXViewController");
    EXPECT_EQ(static_cast<DJTMidiBarViewController&>(*root->landscapeViewController()->bottomBarViewController()).effectSlots(), 1);
    EXPECT_EQ(controller->originalCrossfadeStyle(), 2);
    // The controller's settings change the curve; its going puts back the one from before.
    mixer().setMasterCrossfadeStyle(3);
    QBMidiController::sharedMidiController().removeMidiDevice(device);
    EXPECT_FALSE(controller->activeDevice());
    EXPECT_EQ(barClass(), "");
    EXPECT_EQ(mixer().masterCrossfadeStyle(), 2);
}

TEST_F(DJTMidiBarChoiceTest, AUserMappingAMappingWithoutControlsAnUnknownOrMissingUSBIDGiveNoBar)
{
    struct Case {
        std::uint32_t usbID;
        Mapping mapping;
        bool active;        ///< whether it is the bar's device
    };
    const Case cases[] = {
        {0x26AD8893, Mapping::user, false},
        {0x26AD8893, Mapping::userWithoutControls, false},
        {0x12345678, Mapping::builtIn, true},
        {0, Mapping::builtIn, true},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::to_string(entry.usbID));
        mixer().setMasterCrossfadeStyle(2);
        QBMidiDevice& device = connect(entry.usbID, entry.mapping);
        EXPECT_EQ(controller->activeDevice().get(), entry.active ? &device : nullptr);
        EXPECT_EQ(barClass(), "");
        QBMidiController::sharedMidiController().removeMidiDevice(device);
        rigs.clear();
    }
}

TEST_F(DJTMidiBarChoiceTest, ADeviceWithoutUSBIDPutsTheCurveBackAndAnotherWithOneSavesItAgain)
{
    connect(0x26AD8EB6, Mapping::builtIn);
    EXPECT_EQ(barClass(), "DJTMidiBar3FXViewController");
    mixer().setMasterCrossfadeStyle(3);
    // The bar's device is replaced by one without USB ID: the curve from before comes back.
    controller->setActiveDevice(platform::retained(&connect(0, Mapping::builtIn)));
    EXPECT_EQ(barClass(), "");
    EXPECT_EQ(mixer().masterCrossfadeStyle(), 2);
    mixer().setMasterCrossfadeStyle(0);
    controller->setActiveDevice(platform::retained(&connect(0x26AD8893, Mapping::builtIn)));
    EXPECT_EQ(barClass(), "DJTMidiBar2FXViewController");
    EXPECT_EQ(controller->originalCrossfadeStyle(), 0);
}

class DJTUnknownMidiDeviceTest : public DJTMidiBarChoiceTest {
protected:
    void SetUp() override
    {
        DJTMidiBarChoiceTest::SetUp();
        platform::AlertPresenter::installed() = platform::WeakInterface<platform::AlertPresenter>(alerts.get());
    }
    void TearDown() override
    {
        platform::AlertPresenter::installed() = nullptr;
        DJTMidiBarChoiceTest::TearDown();
    }
    /// The alerts this test's root showed: a root another test left alive hears the same
    /// device changes.
    std::vector<platform::Ref<platform::AlertView>> rootAlerts() const
    {
        std::vector<platform::Ref<platform::AlertView>> ours;
        const platform::AlertViewDelegate* const delegate = root.get();
        for (const auto& alert : alerts->shown)
            if (alert->delegate().lock().get() == delegate) ours.push_back(alert);
        return ours;
    }
    platform::Ref<qbtest::AlertViewRecorder> alerts = make<qbtest::AlertViewRecorder>();
};

TEST_F(DJTUnknownMidiDeviceTest, OnlyAControllerWithAnOutputAndAUSBIDThatNoMappingDrivesIsAnnounced)
{
    // Driven by a mapping, without a USB ID, or without output: no alert.
    connect(0x26AD8893, Mapping::user);
    connect(0, Mapping::userWithoutControls);
    auto& rig = *rigs.back();
    auto inputOnly = make<QBMidiDevice>(rig.manager->sources().front(), nullptr, *rig.rig.model);
    inputOnly->setUSBID(0x11112222);
    QBMidiController::sharedMidiController().addMidiDevice(inputOnly);
    root->midiDeviceConfigurationChanged();
    EXPECT_TRUE(rootAlerts().empty());

    // Two unknown ones: only the first is announced, again on every change.
    connect(0x0A0B0C0D, Mapping::userWithoutControls);
    rigs.back()->device->setDisplayName("  Rig\tController \n");
    connect(0x01020304, Mapping::userWithoutControls);
    root->midiDeviceConfigurationChanged();
    EXPECT_EQ(rootAlerts().size(), 1u);
    root->midiDeviceConfigurationChanged();
    const auto shown = rootAlerts();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& alert : shown) {
        EXPECT_EQ(alert->associatedValue("name").toString(), "Rig\tController");
        EXPECT_EQ(alert->associatedValue("USBID").toInt64(), 0x0A0B0C0D);
        EXPECT_EQ(alert->title(), "Unknown MIDI Device");
        EXPECT_NE(alert->message().find("“Rig\tController”"), std::string::npos) << alert->message();
        EXPECT_EQ(alert->otherButtonTitles(), std::vector<std::string>{"Learn more"});
    }

    // "Learn more" opens the maker's page about the device; Cancel nothing.
    qbtest::FakeDesktop desktop;
    const platform::Ref<platform::AlertView> alert = shown.back();
    root->alertViewClickedButtonAtIndex(*alert, alert->cancelButtonIndex());
    EXPECT_TRUE(desktop.opened().empty());
    root->alertViewClickedButtonAtIndex(*alert, alert->firstOtherButtonIndex());
    ASSERT_EQ(desktop.opened().size(), 1u);
    EXPECT_EQ(desktop.opened().front().rfind("https://www.corvandine.com/midi?usbid=A0B0C0D&name=Rig%09Controller", 0), 0u)
        << desktop.opened().front();
    EXPECT_NE(desktop.opened().front().find("midi"), std::string::npos);
    QBMidiController::sharedMidiController().removeMidiDevice(*inputOnly);
}

}  // namespace
