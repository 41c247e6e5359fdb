/*
 * Polls, on a repeating timer, whether the screen should stay awake and passes a changed answer to
 * the platform's inhibitor. The timer calls updateSystemActivity, which gets the wish from
 * wantsScreenAwake and compares it with the previous one kept in m_lastWish. The switch itself
 * lives in the inhibitor, so no copy of its state is held here.
 */
#include "Classes/model/QBDisplaySleepController.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Services/DisplaySleepInhibitor.h"

#include <chrono>

const platform::ClassInfo& QBDisplaySleepController::staticClassInfo()
{
    // A value set by key goes through the setter to the inhibitor and leaves m_lastWish as it was.
    static const auto info = platform::ClassInfo::describe<QBDisplaySleepController>("QBDisplaySleepController",
                                                                                    platform::Object::staticClassInfo())
                                 .property("preventDisplaySleep", &QBDisplaySleepController::preventDisplaySleep,
                                           &QBDisplaySleepController::setPreventDisplaySleep);
    return info;
}

QB_REGISTER_CLASS(QBDisplaySleepController);

QBDisplaySleepController::QBDisplaySleepController()
    : QBDisplaySleepController(DJModel::sharedDJModel(), platform::DisplaySleepInhibitor::shared(), [] {
          // The MIDI layer stands above this one: asked by name through the registry.
          const auto midi = QBSingletonController::sharedInstanceForClassWithName("QBMidiController");
          // Looked up anew at each question; with no such controller the answer is false.
          return midi && midi->valueForKey(platform::Key("midiActive")).toBool();
      })
{
}

QBDisplaySleepController::QBDisplaySleepController(DJModel& model, platform::DisplaySleepInhibitor& inhibitor,
                                                   std::function<bool()> midiActive)
    : m_model(model), m_inhibitor(inhibitor), m_midiActive(std::move(midiActive))
{
    m_timer = platform::Timer::schedule<QBDisplaySleepController>(
        *this, std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(kUpdateInterval)),
        platform::Repeats::yes, [](QBDisplaySleepController& controller, platform::Timer&) { controller.updateSystemActivity(); });
}

QBDisplaySleepController::~QBDisplaySleepController()
{
    // The timer's handler works on this object, so the timer ends with it.
    if (m_timer) m_timer->invalidate();
}

QBDisplaySleepController& QBDisplaySleepController::sharedInstance()
{
    const auto instance = QBSingletonController::sharedInstanceForClass(staticClassInfo());
    return *static_cast<QBDisplaySleepController*>(instance.get());   // the registry keeps it
}

bool QBDisplaySleepController::wantsScreenAwake() const
{
    const bool analysing = DJTApplicationStateController::applicationUserInfo()
                               ->objectForKey(DJTApplicationStateController::kAnalyzeLibraryActiveKey)
                               .toBool();
    // Playing alone is not enough: it takes an active MIDI device as well, while analysing
    // suffices by itself. An empty m_midiActive counts as no device, as calling it would throw.
    return (m_model.isAnyTurntablePlaying() && m_midiActive && m_midiActive()) || analysing;
}

void QBDisplaySleepController::updateSystemActivity()
{
    // Compared with the last wish rather than the switch, so that a switch set elsewhere
    // stays until the condition changes.
    const bool wish = wantsScreenAwake();
    // Example: a deck starts with MIDI active, so the wish goes from false to true and the switch
    // is set. If other code then clears it, later checks find true equal to true and leave it
    // cleared; when the deck stops, the wish turns false and is written once.
    if (wish == m_lastWish) return;
    m_lastWish = wish;
    setPreventDisplaySleep(wish);
}

bool QBDisplaySleepController::preventDisplaySleep() const
{
    // Read from the inhibitor, so a switch set elsewhere shows here too.
    return m_inhibitor.isIdleTimerDisabled();
}

void QBDisplaySleepController::setPreventDisplaySleep(bool prevent)
{
    m_inhibitor.setIdleTimerDisabled(prevent);
}
