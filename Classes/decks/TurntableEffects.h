#pragma once
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/Foundation/Ref.h"

#include <array>
#include <cstddef>
#include <string>

class Effect;
class FX;

/// A deck's effects table and effect slots: the controls by key ("tempo", "pitch", "filter",
/// …) made from one table, how they reset when a song loads, the tempo's range from the
/// settings and the tempo's relative moves. Owned by its deck; main thread.
class TurntableEffects {
public:
    static constexpr std::size_t kSlotCount = 4;
    using Slots = std::array<platform::Ref<FX>, kSlotCount>;

    /// The table, the tempo's range read from the settings, and the slots with their types.
    TurntableEffects();
    TurntableEffects(const TurntableEffects&) = delete;
    TurntableEffects& operator=(const TurntableEffects&) = delete;

    platform::Ref<platform::MutableDictionary> table() const { return m_table; }
    /// The entry under `key`, or null.
    platform::Ref<Effect> effect(const std::string& key) const;
    Effect& tempoEffect() const noexcept { return *m_tempo; }
    /// The tempo entry's current value.
    float tempo() const;
    const Slots& slots() const noexcept { return m_slots; }
    bool anySlotEnabled() const;

    /// The reset of a load. With the model's reset blocked, only pitch and gain; otherwise the
    /// slots off and every entry reset, but for the pitch, bass, mid, treble and gain that
    /// "DJAutoReset" switched off keeps; then the range re-read.
    void resetForLoad(bool resetBlocked);
    /// Every slot off, every entry reset, the range re-read.
    void resetAll();
    /// Locks or unlocks every entry.
    void setLocked(bool locked);
    /// Re-reads the tempo range from the settings; the tempo itself stays.
    void adjustTempoRangeToSettings();
    /// Sets the tempo, widening the range to 0.25 … 1.75 when `speed` lies outside it.
    void setTempoWideningRangeIfNeeded(float speed);
    /// Moves the tempo by `delta` from the base taken at the first call since the last reset.
    void setRelativeTempo(float delta);
    void resetRelativeBase();

private:
    void switchSlotsOff();

    platform::Ref<platform::MutableDictionary> m_table;
    platform::Ref<Effect> m_tempo;
    Slots m_slots;
    bool m_relativeBaseSet = false;
    float m_relativeBase = 0.0f;
};
