/*
 * Keeps the tempo controls of the model's decks in line with two user settings, the slider range
 * and the inverted scale. awakeFromNib finds the model and starts observing; each change then
 * looks the controls up again through tempoControls, so decks are not cached. Both settings treat
 * 1.0 as the centre of the tempo.
 */
#include "Classes/decks/DJTempoRangeController.h"

#include "Classes/core/Effect.h"
#include "Classes/decks/MixingModel.h"
#include "Classes/decks/Turntable.h"

#include "Platform/Foundation/Defaults.h"

#include <algorithm>

namespace {

const platform::KeyPath kInvertFlag{"userInfo.DJInvertSpeedSliderWhenInvertingScale"};

// Keeps the lower limit above zero: 1.0 - 0.99 leaves 0.01.
constexpr double kMaximumRange = 0.99;
constexpr double kRangeWithoutSetting = 0.75;

}  // namespace

const platform::ClassInfo& DJTempoRangeController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTempoRangeController>(
                                 "DJTempoRangeController", platform::Object::staticClassInfo())
                                 .answers({"awakeFromNib"});
    return info;
}

QB_REGISTER_CLASS(DJTempoRangeController);

// The callbacks capture this object, so they are dropped before any member is destroyed.
DJTempoRangeController::~DJTempoRangeController() { m_observations.clear(); }

void DJTempoRangeController::awakeFromNib()
{
    // A model set beforehand is kept; the shared one is only the fallback.
    if (!m_model.lock()) setModel(MixingModel::shared().lock().object().get());
    auto& defaults = platform::Defaults::standard();
    // Waking a second time would otherwise register both callbacks twice.
    m_observations.clear();
    m_observations.push_back(defaults.observe("DJTempoSliderRange", platform::Observe::newValue,
                                              [this](const platform::Change& change) { applyTempoRange(change.newValue); }));
    m_observations.push_back(defaults.observe("DJInvertSpeedSliderScale", platform::Observe::none,
                                              [this](const platform::Change&) { applyScaleInversion(); }));
}

// Empty once the model is gone; entries that are not decks or have no tempo effect are left out.
std::vector<platform::Ref<Effect>> DJTempoRangeController::tempoControls() const
{
    std::vector<platform::Ref<Effect>> tempos;
    const platform::Ref<platform::Object> model = m_model.lock();
    if (!model) return tempos;
    const platform::Value all = model->valueForKey("turntables");
    for (const platform::Value& deck : all.asArray())
        if (const Turntable* turntable = deck.as<Turntable>())
            if (platform::Ref<Effect> tempo = turntable->effect("tempo")) tempos.push_back(std::move(tempo));
    return tempos;
}

void DJTempoRangeController::applyTempoRange(const platform::Value& range)
{
    // With no setting the limits become 0.25 and 1.75.
    const double r = range.isNoneOrNull() ? kRangeWithoutSetting : std::min(range.toDouble(), kMaximumRange);
    for (const platform::Ref<Effect>& tempo : tempoControls()) {
        // Read before the limits change, so the clamp starts from the user's tempo. With a range
        // of 0.08, a tempo of 1.2 gets the limits 0.92 and 1.08 and ends at 1.08.
        const double current = tempo->currentValue();
        tempo->setMinValue(static_cast<float>(1.0 - r));
        tempo->setMaxValue(static_cast<float>(1.0 + r));
        const double limited = std::clamp(current, 1.0 - r, 1.0 + r);
        tempo->setCurrentValue(static_cast<float>(limited));
    }
}

void DJTempoRangeController::applyScaleInversion()
{
    const platform::Ref<platform::Object> model = m_model.lock();
    const bool mirror = model && model->valueForKeyPath(kInvertFlag).toBool();
    for (const platform::Ref<Effect>& tempo : tempoControls()) {
        float current = tempo->currentValue();
        // Mirrors around 1.0, so 1.05 becomes 0.95. Limits of 1.0 - r and 1.0 + r swap places, so
        // a tempo within them stays within them.
        if (mirror) current = 2.0f - current;
        tempo->setCurrentValue(current);
    }
}
