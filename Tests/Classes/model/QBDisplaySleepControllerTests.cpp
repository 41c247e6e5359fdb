/*
 * Checks when the display is kept awake: while a deck plays and a device is active, or while the
 * library is being analysed. The tests change these conditions through the model, the midiActive
 * flag and the application's user info, and then call updateSystemActivity. That call acts when
 * the combined condition changes, so a switch set by hand survives until then. The last test
 * leaves the updates to the controller's own timer and watches the calls that arrive on a private
 * session bus.
 */
#include "Classes/model/QBDisplaySleepController.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Platform/Services/DisplaySleepInhibitor.h"

#include "Support/FakeBusService.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/MainLoopWaiter.h"
#include "Support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class QBDisplaySleepControllerTest : public qbtest::GuiApplicationSuite {
protected:
    QBDisplaySleepControllerTest()
    {
        model->init();
        model->turntableNumber(1)->song()->setLoadingSuccess(true);
        // The function reads midiActive each time it is called, so a test can change the flag
        // after the controller is built. The controller is created here because the model must be
        // initialised first.
        controller = platform::make<QBDisplaySleepController>(*model, inhibitor, [this] { return midiActive; });
    }
    ~QBDisplaySleepControllerTest() override
    {
        // The user info is shared by the whole process; a value of true left behind would keep the
        // display awake in later tests.
        DJTApplicationStateController::applicationUserInfo()->setObjectForKey(
            platform::Value(false), DJTApplicationStateController::kAnalyzeLibraryActiveKey);
    }
    void play(bool playing) { model->turntableNumber(1)->setIsPlaying(playing); }

    qbtest::PrivateSessionBus bus;   // the inhibitor talks to this bus only
    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::DisplaySleepInhibitor inhibitor;
    bool midiActive = false;
    // Declared last and so destroyed first, while the inhibitor and the flag it uses still exist.
    platform::Ref<QBDisplaySleepController> controller;
};

TEST_F(QBDisplaySleepControllerTest, AwakeWhileADeckPlaysWithAnActiveDeviceOrTheLibraryIsAnalysed)
{
    controller->updateSystemActivity();
    EXPECT_FALSE(controller->preventDisplaySleep());
    play(true);
    controller->updateSystemActivity();
    EXPECT_FALSE(controller->preventDisplaySleep());   // no active device: the user is at the screen
    midiActive = true;
    controller->updateSystemActivity();
    EXPECT_TRUE(controller->preventDisplaySleep());
    play(false);
    controller->updateSystemActivity();
    EXPECT_FALSE(controller->preventDisplaySleep());

    // The deck is stopped at this point, so the analysis alone has to be enough.
    DJTApplicationStateController::applicationUserInfo()->setObjectForKey(
        platform::Value(true), DJTApplicationStateController::kAnalyzeLibraryActiveKey);
    controller->updateSystemActivity();
    EXPECT_TRUE(controller->preventDisplaySleep());
}

TEST_F(QBDisplaySleepControllerTest, ASwitchSetElsewhereStaysUntilTheConditionChanges)
{
    controller->setPreventDisplaySleep(true);
    // The condition is false in both updates, so neither may undo the switch set by hand.
    controller->updateSystemActivity();
    controller->updateSystemActivity();
    EXPECT_TRUE(controller->preventDisplaySleep());
    midiActive = true;
    play(true);
    controller->updateSystemActivity();
    // The condition became true in the update before and turns false now. This change, unlike the
    // unchanged false above, does switch the prevention off.
    play(false);
    controller->updateSystemActivity();
    EXPECT_FALSE(controller->preventDisplaySleep());
}

TEST_F(QBDisplaySleepControllerTest, TheTimerInhibitsTheScreenSaverAfterPlayStartsAndReleasesItAfterItStops)
{
    ASSERT_TRUE(bus.started());
    // The service stands in for the desktop's screen saver. Inhibit has to answer with an unsigned
    // 32-bit cookie, hence the explicit quint32; other calls get an empty reply.
    qbtest::FakeBusService screenSaver(bus.address(), "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                       [](const QString& member, const QVariantList&) -> std::optional<QVariantList> {
                                           if (member == "Inhibit") return QVariantList{QVariant::fromValue(quint32(5))};
                                           return QVariantList{};
                                       });
    ASSERT_TRUE(screenSaver.registered());
    midiActive = true;
    play(true);
    // Looks through the recorded calls anew each time, as it is polled while the main loop runs.
    const auto seen = [&](const char* member) {
        for (const auto& call : screenSaver.calls())
            if (call.first == member) return true;
        return false;
    };
    // Bounds against a hang only: the timer checks every five seconds.
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return seen("Inhibit"); }, std::chrono::seconds(30)));
    // The deck stops only after Inhibit was seen; without a held inhibition there would be nothing
    // to release.
    play(false);
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return seen("UnInhibit"); }, std::chrono::seconds(30)));
}

}  // namespace
