/*
 * Turns a song's measured loudness into a gain and moves the deck's gain control there. The
 * constructor hooks applyAutoGain to the success of the loudness analysis; it asks
 * gainForTurntable for the target, posts a notification and starts an animation. The controller
 * keeps the running animations so that its destructor can stop them. The older loudness measure
 * has its own calculation, which does not feed the animation.
 */
#include "Classes/model/DJAutoGainController.h"

#include "Classes/core/DJAnimation.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/AnalysisSuccessObservation.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>
#include <cmath>

namespace {

using platform::Ref;

const platform::KeyPath kGainPath{"effects.gain.currentValue"};
/// The loudness of the older measure that the reference volume counts from, dB.
constexpr float kOldReferenceBase = 89.0f;

}  // namespace

const platform::ClassInfo& DJAutoGainController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJAutoGainController>("DJAutoGainController", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJAutoGainController);

DJAutoGainController::DJAutoGainController() : DJAutoGainController(DJModel::sharedDJModel(), platform::Defaults::standard()) {}

DJAutoGainController::DJAutoGainController(DJModel& model, platform::Defaults& defaults) : m_model(&model), m_defaults(defaults)
{
    QB_ASSERT_MAIN_THREAD();
    m_observations = observeAnalysisSuccess(model, "song.processors.newGainInfo.processingSuccess", defaults,
                                            "DJAutoGainEnabled", [this](Turntable& deck) { applyAutoGain(deck); });
}

DJAutoGainController::~DJAutoGainController()
{
    for (const Ref<DJAnimation>& animation : m_animations) animation->stopAnimation();
}

// Before the limit, a track at -9 dB gets -12 - (-9) = -3, and one at -15 dB gets +3.
std::optional<float> DJAutoGainController::gainForTurntable(Turntable& deck) const
{
    const platform::Value loudness = deck.song()->newAutoGainValue();
    if (!loudness.isNumber() || !std::isfinite(loudness.toDouble())) return std::nullopt;
    const float gain = kTargetLevel - loudness.toFloat();
    const float minimum = deck.valueForKeyPath("effects.gain.minValue").toFloat();
    const float maximum = deck.valueForKeyPath("effects.gain.maxValue").toFloat();
    // std::clamp needs a lower bound that is not above the upper one, so an empty or reversed
    // range leaves the gain unlimited.
    return minimum < maximum ? std::clamp(gain, minimum, maximum) : gain;
}

void DJAutoGainController::applyAutoGain(Turntable& deck)
{
    const std::optional<float> gain = gainForTurntable(deck);
    if (!gain) return;
    platform::NotificationCenter::defaultCenter().post(kDidApplyNotification, &deck);
    // Finished animations are dropped here, when the next one is about to be added; those still
    // running stay for the destructor to stop.
    std::erase_if(m_animations, [](const Ref<DJAnimation>& animation) { return !animation->isAnimating(); });
    const Ref<DJAnimation> animation = DJAnimation::animationWithDuration(kAnimationSeconds);
    animation->addObject(&deck, kGainPath, 0.0f, *gain);
    m_animations.push_back(animation);
    animation->startAnimation();
}

float DJAutoGainController::calculatedReferenceDBValueForGain(float gain) const
{
    // With a reference volume of 92 the shift is 92 - 89 = 3, so a gain of -4 becomes -1.
    return gain + (m_defaults.floatForKey("DJAutoGainReferenceVolume") - kOldReferenceBase);
}

std::optional<float> DJAutoGainController::oldAutoGainValueForTurntable(Turntable& deck) const
{
    const platform::Value value = deck.song()->autoGainValue();
    if (!value.isNumber()) return std::nullopt;
    return calculatedReferenceDBValueForGain(value.toFloat());
}
