#include "Classes/decks/DJTempoRangeController.h"

#include "Classes/decks/MixingModel.h"

#include "Platform/Foundation/Defaults.h"

#include <algorithm>

namespace {

const platform::Key kCurrentValue{"currentValue"};
const platform::Key kMinValue{"minValue"};
const platform::Key kMaxValue{"maxValue"};
const platform::KeyPath kTempoEntry{"effects.tempo"};
const platform::KeyPath kInvertFlag{"userInfo.DJInvertSpeedSliderWhenInvertingScale"};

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

DJTempoRangeController::~DJTempoRangeController() { m_observations.clear(); }

void DJTempoRangeController::awakeFromNib()
{
    if (!m_model.lock()) setModel(MixingModel::shared().lock().object().get());
    auto& defaults = platform::Defaults::standard();
    m_observations.clear();
    m_observations.push_back(defaults.observe("DJTempoSliderRange", platform::Observe::newValue,
                                              [this](const platform::Change& change) { applyTempoRange(change.newValue); }));
    m_observations.push_back(defaults.observe("DJInvertSpeedSliderScale", platform::Observe::none,
                                              [this](const platform::Change&) { applyScaleInversion(); }));
}

std::vector<platform::Ref<platform::Object>> DJTempoRangeController::turntables() const
{
    std::vector<platform::Ref<platform::Object>> decks;
    const platform::Ref<platform::Object> model = m_model.lock();
    if (!model) return decks;
    const platform::Value all = model->valueForKey("turntables");
    for (const platform::Value& deck : all.asArray())
        if (deck.asObject()) decks.push_back(deck.objectRef());
    return decks;
}

void DJTempoRangeController::applyTempoRange(const platform::Value& range)
{
    const double r = range.isNoneOrNull() ? kRangeWithoutSetting : std::min(range.toDouble(), kMaximumRange);
    for (const auto& deck : turntables()) {
        const platform::Ref<platform::Object> tempo = deck->valueForKeyPath(kTempoEntry).objectRef();
        if (!tempo) continue;
        const double current = tempo->valueForKey(kCurrentValue).toDouble();
        tempo->setValueForKey(platform::Value(static_cast<float>(1.0 - r)), kMinValue);
        tempo->setValueForKey(platform::Value(static_cast<float>(1.0 + r)), kMaxValue);
        const double limited = std::clamp(current, 1.0 - r, 1.0 + r);
        tempo->setValueForKey(platform::Value(static_cast<float>(limited)), kCurrentValue);
    }
}

void DJTempoRangeController::applyScaleInversion()
{
    const platform::Ref<platform::Object> model = m_model.lock();
    const bool mirror = model && model->valueForKeyPath(kInvertFlag).toBool();
    for (const auto& deck : turntables()) {
        const platform::Ref<platform::Object> tempo = deck->valueForKeyPath(kTempoEntry).objectRef();
        if (!tempo) continue;
        float current = tempo->valueForKey(kCurrentValue).toFloat();
        if (mirror) current = 2.0f - current;
        tempo->setValueForKey(platform::Value(current), kCurrentValue);
    }
}
