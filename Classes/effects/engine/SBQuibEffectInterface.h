#pragma once
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// What the program drives an engine effect through: tempo, knob, the one option a slot sets,
/// on/off, the blocks with their beat position, and the preset. Made with its preset on the
/// control thread; afterwards every call comes from the deck's render thread, one at a time.
class SBQuibEffectInterface {
public:
    virtual ~SBQuibEffectInterface() = default;
    QB_REALTIME virtual void setBPM(double bpm) noexcept = 0;
    /// Processes both channels in place; answers whether the effect still sounds.
    QB_REALTIME virtual bool process(float* left, float* right, std::uint32_t frames, double beatPosition) noexcept = 0;
    QB_REALTIME virtual void setKnob(float value) noexcept = 0;
    virtual void setOption(std::int32_t id, std::int32_t value) noexcept = 0;
    QB_REALTIME virtual void setEnabled(bool on) noexcept = 0;
    /// 1 loaded; 2 the file cannot be read or is no preset; 3 a preset of another effect;
    /// 5 a faulty preset. Control thread; a failed load changes nothing.
    virtual std::int32_t loadPreset(const char* path) = 0;

protected:
    SBQuibEffectInterface() = default;
};
