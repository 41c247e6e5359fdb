/*
 * Watches the hands on decks 1 and 2 and taps when a touched, inaudible deck passes a beat. A
 * change of the observed hand property leads to handsChanged, which starts one repeating timer for
 * both decks or stops it once no hand is left. The timer calls update, which picks the decks that
 * qualify, and updateTurntable compares the nearest beat with the signed beat kept in
 * m_nextBeatTime. Force touch notifications take a separate path straight to the haptic sink.
 */
#include "Classes/iOS/decks/DJTHapticFeedbackController.h"

#include "Classes/core/Mixer.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/decks/QBSyncUtilities.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongBeatGrid.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBTMidiModelBindingInfo.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/HapticSink.h"

#include <chrono>
#include <cmath>

namespace {

// Zero counts as positive, so a position exactly on a beat is still on the side before it.
float signOf(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}

}  // namespace

const platform::ClassInfo& DJTHapticFeedbackController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTHapticFeedbackController>("DJTHapticFeedbackController",
                                                                                        platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTHapticFeedbackController);

DJTHapticFeedbackController::DJTHapticFeedbackController()
    : DJTHapticFeedbackController(DJModel::sharedDJModel(), platform::DeviceProfile::current().hasHapticFeedback)
{
}

DJTHapticFeedbackController::DJTHapticFeedbackController(DJModel& model, bool deviceHasHapticFeedback)
    : m_model(model), m_deviceHasHapticFeedback(deviceHasHapticFeedback)
{
    platform::NotificationCenter::defaultCenter().addObserver(
        *this, [this](const platform::Notification&) { triggerForceTouchFeedback(); }, QBTMidiModelBindingInfo::kForceTouchTriggered);
    for (const std::int32_t number : {1, 2}) {
        const auto deck = m_model.turntableNumber(number);
        // A deck the model does not have is left out of m_turntables, so the destructor removes
        // the observer from exactly the decks that got one.
        if (!deck) continue;
        deck->addObserver(*this, platform::KeyPath(std::string(Turntable::kIsHandOnTurntableIgnoringSpinning.name())),
                          platform::Observe::newValue, nullptr);
        m_turntables.push_back(deck);
    }
}

DJTHapticFeedbackController::~DJTHapticFeedbackController()
{
    // The timer and both kinds of registration call into this object, so all of them end here
    // before the members go.
    if (m_updateTimer) m_updateTimer->invalidate();
    platform::NotificationCenter::defaultCenter().removeObserver(*this);
    for (const auto& deck : m_turntables)
        deck->removeObserver(*this, platform::KeyPath(std::string(Turntable::kIsHandOnTurntableIgnoringSpinning.name())), nullptr);
}

DJTHapticFeedbackController& DJTHapticFeedbackController::sharedInstance()
{
    const auto instance = QBSingletonController::sharedInstanceForClass(staticClassInfo());
    return *static_cast<DJTHapticFeedbackController*>(instance.get());   // the registry keeps it
}

void DJTHapticFeedbackController::triggerForceTouchFeedback()
{
    if (m_deviceHasHapticFeedback) platform::HapticSink::shared().impactOccurred(platform::HapticSink::Impact::heavy);
    else platform::HapticSink::shared().playSystemSound(kForceTouchSound);
}

void DJTHapticFeedbackController::observeValueForKeyPath(const platform::KeyPath& path, platform::Object* object,
                                                         const platform::Change& change, void* context)
{
    if (path.string() == Turntable::kIsHandOnTurntableIgnoringSpinning.name()) handsChanged();
    else platform::Object::observeValueForKeyPath(path, object, change, context);
}

// Runs on a change of either deck's hand state and looks at both decks again, because lifting one
// hand must not stop the timer while the other deck is still held.
void DJTHapticFeedbackController::handsChanged()
{
    bool anyHand = false;
    for (const auto& deck : m_turntables) anyHand = anyHand || deck->isHandOnTurntableIgnoringSpinning();
    if (!anyHand) {
        if (m_updateTimer) m_updateTimer->invalidate();
        m_updateTimer = nullptr;
        // Beats from an earlier touch are dropped; otherwise the first check of the next touch
        // could take a move made in between for a crossing.
        m_nextBeatTime.clear();
        return;
    }
    // A second hand joins the running timer, and the beat stored for the first deck stays valid.
    if (m_updateTimer) return;
    m_nextBeatTime.clear();
    m_updateTimer = platform::Timer::schedule<DJTHapticFeedbackController>(
        *this, std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(kUpdateInterval)), platform::Repeats::yes,
        [](DJTHapticFeedbackController& controller, platform::Timer&) { controller.update(); });
}

void DJTHapticFeedbackController::update()
{
    const auto mixer = m_model.mixer();
    for (const auto& deck : m_turntables) {
        if (!deck->isHandOnTurntableIgnoringSpinning()) continue;
        // A deck the audience hears gives no taps.
        if (mixer && mixer->audibleVolumeForChannel(deck->turntableNumber()) != 0.0f) continue;
        updateTurntable(*deck);
    }
}

// Taps when the sign of (beat - position) flips while the same beat stays nearest. With beats at
// 10.0 and 10.5, position 9.9 stores +10.0 without a tap; at 10.01 the distance is negative, so it
// taps once and stores -10.0; going back to 9.99 taps again.
void DJTHapticFeedbackController::updateTurntable(Turntable& turntable)
{
    const auto song = turntable.song();
    if (!song) return;
    const std::shared_ptr<const SongBeatGrid> grid = song->beatGrid();
    const std::vector<double>& beats = grid->beats();
    const double position = turntable.currentAudioTime();
    const std::int64_t index =
        QBSyncUtilities::indexOfNearestTimeInArray(QBSyncUtilities::TimeList(beats), QBSyncUtilities::Flag::nearest, position);
    // A negative index means that no beat was found, so there is nothing to compare.
    if (index < 0) return;
    const auto beat = static_cast<float>(beats[static_cast<std::size_t>(index)]);
    const auto distance = static_cast<float>(beat - position);
    const auto stored = m_nextBeatTime.find(&turntable);
    const float last = stored == m_nextBeatTime.end() ? 0.0f : stored->second;
    // Exact comparison works here because both sides are the same entry of the beat list cast to
    // float.
    if (beat != std::fabs(last)) {
        // Another beat is nearest now: remember it, without a tap.
        m_nextBeatTime[&turntable] = beat * signOf(distance);
        return;
    }
    if (signOf(last) != signOf(distance)) {
        // The position crossed the beat since it was stored, in either direction.
        platform::HapticSink::shared().impactOccurred(platform::HapticSink::Impact::light);
        m_nextBeatTime[&turntable] = beat * signOf(distance);
    }
}
