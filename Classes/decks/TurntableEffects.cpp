/*
 * Builds a deck's controls and keeps them in step with loading, locking and the settings. The
 * controls are Effect objects in a table by key, next to slots that hold FX units. m_tempo refers
 * to the same object as the table's tempo entry, so resets and locks that walk the table reach it
 * too. The tempo limits follow a setting and are applied again after a full reset, which also ends
 * a range widened for a speed outside it.
 */
#include "Classes/decks/TurntableEffects.h"

#include "Classes/core/Effect.h"
#include "Classes/effects/FX.h"

#include "Platform/Foundation/Defaults.h"

#include <algorithm>
#include <string_view>

namespace {

using platform::Value;

// The table of the deck's controls: key, name, default, min, max, current, enabled, locked,
// locked value, wet/dry. The tempo's range comes from the settings.
struct EffectEntry {
    // The key finds the entry in the table, while resetForLoad tells the entries apart by name.
    const char* key;
    const char* name;
    float defaultValue, minValue, maxValue, currentValue;
    bool enabled, locked;
    float lockedValue, wetDry;
};
constexpr std::array<EffectEntry, 12> kEffectTable{{
    {"pan", "Pan", 0, -1, 1, 0, true, false, 0, 0},
    {"gain", "Gain", 0, -12, 12, 0, true, false, 0, 0},
    {"lowEQ", "Bass", 0, -24, 6, 0, true, false, 0, 0},
    {"midEQ", "Mid", 0, -24, 6, 0, true, false, 0, 0},
    {"highEQ", "Treble", 0, -24, 6, 0, true, false, 0, 0},
    {"pitch", "Pitch", 0, -12, 12, 0, false, false, 0, 100},
    {"overlap", "Blend", 100, 0, 100, 100, true, false, 100, 0},
    {"tempo", "Tempo", 1, 1, 1, 1, true, false, 1, 0},
    {"delay", "Delay", 0.13f, 0, 4, 0.13f, false, false, 0.13f, 35},
    {"reverb", "Reverb", 4, 0, 12, 4, false, false, 0, 100},
    {"generic", "", 0, 0, 0, 0, true, false, 0, 0},
    {"filter", "Filter", 0.5f, 0, 1, 0.5f, false, false, 0.5f, 1},
}};

// The largest deviation of the tempo from 1: the setting capped at 0.99, or 0.75 without one.
double tempoRangeFromSettings()
{
    // The cap keeps the lower limit at 1 - 0.99 = 0.01, above zero. A setting of 0.08 gives a
    // tempo from 0.92 to 1.08.
    const Value range = platform::Defaults::standard().objectForKey("DJTempoSliderRange");
    return range.isNoneOrNull() ? 0.75 : std::min(range.toDouble(), 0.99);
}

bool boolSetting(std::string_view key, bool fallback)
{
    const Value value = platform::Defaults::standard().objectForKey(key);
    return value.isNoneOrNull() ? fallback : value.toBool();
}

}  // namespace

TurntableEffects::TurntableEffects() : m_table(platform::make<platform::MutableDictionary>())
{
    const auto range = static_cast<float>(tempoRangeFromSettings());
    for (const EffectEntry& e : kEffectTable) {
        // The limits of 1 in the tempo row are replaced here by those from the settings.
        const bool isTempo = std::string_view(e.key) == "tempo";
        const float minValue = isTempo ? 1.0f - range : e.minValue;
        const float maxValue = isTempo ? 1.0f + range : e.maxValue;
        auto entry = Effect::effectWithName(e.name, Effect::Values{e.defaultValue, minValue, maxValue, e.currentValue,
                                                                   e.enabled, e.locked, e.lockedValue, e.wetDry});
        if (isTempo) m_tempo = entry;
        m_table->setObjectForKey(Value(entry), e.key);
    }
    for (auto& slot : m_slots) slot = platform::make<FX>();
    m_slots[0]->setType("BCDelay");
    m_slots[1]->setType("BCFlanger");
    m_slots[2]->setType("SVTempoGate");
}

// The resets call through the result without a test, so the pitch and gain rows must stay in the
// table.
platform::Ref<Effect> TurntableEffects::effect(const std::string& key) const
{
    return platform::Ref<Effect>(m_table->objectForKey(key).as<Effect>());
}

float TurntableEffects::tempo() const { return m_tempo->currentValue(); }

bool TurntableEffects::anySlotEnabled() const
{
    return std::any_of(m_slots.begin(), m_slots.end(), [](const auto& slot) { return slot->enabled(); });
}

void TurntableEffects::switchSlotsOff()
{
    for (const auto& slot : m_slots) {
        slot->setEnabled(false);
        if (slot->wetDryValue() != 1.0f) slot->setWetDryValue(1.0f);
    }
}

// With resetBlocked, just pitch and gain are reset, and slots, tempo and the rest stay as they
// are. Otherwise the slots go off and the table is reset, except that equalizer and gain keep
// their values when DJAutoReset is off.
void TurntableEffects::resetForLoad(bool resetBlocked)
{
    const bool autoReset = boolSetting("DJAutoReset", true);
    if (resetBlocked || !autoReset) effect("pitch")->reset();
    if (resetBlocked) {
        effect("gain")->reset();
        return;
    }
    switchSlotsOff();
    for (const auto& [key, value] : m_table->dictionary()) {
        auto* entry = value.as<Effect>();
        if (!entry) continue;
        const std::string name = entry->name();
        // Renaming one of these rows in the table would end its exemption.
        const bool keepsUserValue = name == "Bass" || name == "Mid" || name == "Treble" || name == "Gain";
        if (!autoReset && keepsUserValue) continue;
        entry->reset();
    }
    adjustTempoRangeToSettings();
}

// Unlike resetForLoad, this does not ask DJAutoReset and spares no entry.
void TurntableEffects::resetAll()
{
    switchSlotsOff();
    for (const auto& [key, value] : m_table->dictionary())
        if (auto* entry = value.as<Effect>()) entry->reset();
    adjustTempoRangeToSettings();
}

void TurntableEffects::setLocked(bool locked)
{
    for (const auto& [key, value] : m_table->dictionary())
        if (auto* entry = value.as<Effect>()) entry->setIsLocked(locked);
}

void TurntableEffects::adjustTempoRangeToSettings()
{
    const double range = tempoRangeFromSettings();
    m_tempo->setMinValue(static_cast<float>(1.0 - range));
    m_tempo->setMaxValue(static_cast<float>(1.0 + range));
}

void TurntableEffects::setTempoWideningRangeIfNeeded(float speed)
{
    // The limits change before the value, so that a speed of 1.2 under limits of 0.92 to 1.08 is
    // already in range when it is set. A speed within the limits leaves them alone.
    if (speed < m_tempo->minValue() || speed > m_tempo->maxValue()) {
        m_tempo->setMinValue(0.25f);
        m_tempo->setMaxValue(1.75f);
    }
    m_tempo->setCurrentValue(speed);
}

void TurntableEffects::setRelativeTempo(float delta)
{
    // The base is taken once, and later deltas count from it instead of adding up: from 1.0,
    // deltas of 0.02 and then 0.05 give 1.05, not 1.07.
    if (!m_relativeBaseSet) {
        m_relativeBase = tempo();
        m_relativeBaseSet = true;
    }
    m_tempo->setCurrentValue(m_relativeBase + delta);
}

void TurntableEffects::resetRelativeBase()
{
    // Clearing the flag makes the next setRelativeTempo start from the tempo at that moment.
    m_relativeBaseSet = false;
    m_relativeBase = tempo();
}
