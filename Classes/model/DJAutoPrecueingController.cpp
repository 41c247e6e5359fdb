/*
 * Keeps headphone cueing in step with the crossfader while a setting is on. The constructor
 * watches the setting, which starts or stops a second observation, and that one passes each new
 * crossfade to crossfadeDidChange. m_enabled tells whether the second observation is live, so
 * repeated starts or stops do nothing. The model is held weakly, and without it neither starting
 * nor following has an effect.
 */
#include "Classes/model/DJAutoPrecueingController.h"

#include "Classes/core/Mixer.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"

namespace {

const platform::KeyPath kMasterCrossfadePath{"mixer.masterCrossfade"};

}  // namespace

const platform::ClassInfo& DJAutoPrecueingController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJAutoPrecueingController>(
        "DJAutoPrecueingController", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJAutoPrecueingController);

DJAutoPrecueingController::DJAutoPrecueingController()
    : DJAutoPrecueingController(DJModel::sharedDJModel(), platform::Defaults::standard())
{
}

DJAutoPrecueingController::DJAutoPrecueingController(DJModel& model, platform::Defaults& defaults) : m_model(&model)
{
    QB_ASSERT_MAIN_THREAD();
    m_settingObservation = defaults.observe(platform::KeyPath(kEnabledSetting), platform::Observe::newValue,
                                            [this](const platform::Change& change) {
                                                if (change.newValue.toBool()) startObserving();
                                                else stopObserving();
                                            });
    // The observation handles later changes; the present value is read here. If both ask to start,
    // m_enabled lets only the first through.
    if (defaults.boolForKey(kEnabledSetting)) startObserving();
}

DJAutoPrecueingController::~DJAutoPrecueingController() = default;

void DJAutoPrecueingController::startObserving()
{
    const platform::Ref<DJModel> model = m_model.lock();
    if (m_enabled || !model) return;
    m_enabled = true;
    Mixer& mixer = *model->mixer();
    // Set once on starting: a crossfade of 0.25 gives 0.75. The channels' choices wait until the
    // crossfader reports an end.
    mixer.setPreCueCrossfade(1.0f - mixer.masterCrossfade());
    m_crossfadeObservation = model->observe(kMasterCrossfadePath, platform::Observe::newValue,
                                            [this](const platform::Change& change) {
                                                crossfadeDidChange(change.newValue.toFloat());
                                            });
}

void DJAutoPrecueingController::stopObserving()
{
    if (!m_enabled) return;
    m_enabled = false;
    m_crossfadeObservation = {};
}

void DJAutoPrecueingController::crossfadeDidChange(float crossfade)
{
    const platform::Ref<DJModel> model = m_model.lock();
    // The comparison is exact, so at 0.99 the choices stay as they are.
    if (!model || (crossfade != 0.0f && crossfade != 1.0f)) return;
    Mixer& mixer = *model->mixer();
    for (std::int32_t channel = 1; channel <= 2; ++channel) {
        const std::int32_t side = mixer.crossfadeAssignmentForChannel(channel);
        // At 1.0 a channel on side 1 goes into the headphones and one on side 2 comes out; at 0.0
        // it is the reverse.
        if (side == 1) mixer.setIsPrecueing(crossfade == 1.0f, channel);
        else if (side == 2) mixer.setIsPrecueing(crossfade == 0.0f, channel);
    }
}
