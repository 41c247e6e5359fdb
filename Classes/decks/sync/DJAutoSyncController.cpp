/*
 * Turns each finished beat-grid analysis into at most one sync request. The constructor subscribes
 * through observeAnalysisSuccess; the callback picks the deck that should follow, tests it against
 * its own tempo limits and hands it to the shared DJSyncController. No choice is remembered
 * between callbacks, so each one rests on the mixer and deck state of that moment.
 */
#include "Classes/decks/sync/DJAutoSyncController.h"

#include "Classes/core/Mixer.h"
#include "Classes/decks/MixingModel.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/AnalysisSuccessObservation.h"
#include "Classes/decks/sync/DJSyncController.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"

namespace {

using platform::Ref;

/// The external mixer mode in which the program cannot tell what is on air.
constexpr std::int32_t kExternalMixerMode = 1;

}  // namespace

const platform::ClassInfo& DJAutoSyncController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJAutoSyncController>("DJAutoSyncController", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJAutoSyncController);

DJAutoSyncController::DJAutoSyncController() : DJAutoSyncController(MixingModel::shared(), platform::Defaults::standard()) {}

DJAutoSyncController::DJAutoSyncController(platform::WeakInterface<MixingModel> model, platform::Defaults& defaults)
    : m_model(model), m_defaults(defaults)
{
    QB_ASSERT_MAIN_THREAD();
    if (const auto root = m_model.lock())
        m_observations =
            observeAnalysisSuccess(*root, "song.processors.beatGridInfo.processingSuccess", defaults,
                                   "DJAutoSyncEnabled", [this](Turntable& deck) { beatGridAnalysed(deck); });
}

DJAutoSyncController::~DJAutoSyncController() = default;

// Starts from the analysed deck and swaps to the other one only when the mixer is not in external
// mode, exactly two decks are visible, the analysed deck is audible and no other is. With deck 1
// on air and deck 2 silent, analysing either deck returns deck 2.
Ref<Turntable> DJAutoSyncController::turntableToSyncAfterAnalysisOf(Turntable& analysed)
{
    const auto model = m_model.lock();
    Ref<Turntable> follower(&analysed);
    if (!model || model->mixer()->mode() == kExternalMixerMode) return follower;
    const bool onAir = model->mixer()->audibleVolumeForChannel(analysed.turntableNumber()) > 0.0f;
    if (model->visibleTurntables().size() != 2 || !onAir) return follower;
    for (const Ref<Turntable>& other : model->otherTurntablesTo(analysed))
        if (model->isTurntableAudible(other.get())) return follower;
    // The silent deck follows the one on air, not the reverse.
    return model->otherTurntableTo(&analysed);
}

void DJAutoSyncController::beatGridAnalysed(Turntable& deck)
{
    const Ref<DJSyncController> sync = DJSyncController::sharedSyncController();
    const Ref<Turntable> follower = turntableToSyncAfterAnalysisOf(deck);
    if (!sync || !follower) return;
    // The follower's current tempo limits decide here. sync() tests again, but with kSyncMinValue
    // to kSyncMaxValue, so without this check an automatic sync could push the deck past its own
    // limits.
    const float minimum = follower->valueForKeyPath("effects.tempo.minValue").toFloat();
    const float maximum = follower->valueForKeyPath("effects.tempo.maxValue").toFloat();
    if (sync->canSyncSlaveToItsMaster(*follower, minimum, maximum)) sync->sync(*follower);
}
