#pragma once
#include "Platform/Audio/AudioProcessor.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"

#include <cstdint>
#include <string_view>

/// Typed access to the properties the engine touches on one unit of the graph: reset,
/// bypass, render quality, maximum frames per slice and the formats of input and output
/// element 0. Failing calls are logged and kept in `err`; setters answer true on success,
/// getters the value read or 0 / the all-zero format. It does not own the unit: the graph
/// that made the unit keeps it, and the wrapper's owner must not outlive that graph.
/// Main thread.
class DJAudioUnit : public platform::Object {
    QB_OBJECT(DJAudioUnit)
public:
    /// A wrapper of `unit`; null without a unit.
    static platform::Ref<DJAudioUnit> audioUnitWithAudioUnit(platform::AudioProcessor* unit);

    /// Wraps `unit`; use `audioUnitWithAudioUnit`, which refuses a null unit.
    explicit DJAudioUnit(platform::AudioProcessor* unit) : m_AU(unit) {}

    platform::AudioProcessor* audioUnit() const noexcept { return m_AU; }
    /// Takes another unit to act on (the matrix wrapper checks its dimensions).
    virtual void setAudioUnit(platform::AudioProcessor* unit) { m_AU = unit; }

    /// Clears the unit's rendering state.
    bool reset();
    bool setBypass(bool bypass);
    bool isBypass();
    /// 0 (lowest) to 127 (highest).
    bool setRenderQuality(std::uint32_t quality);
    std::uint32_t renderQuality();
    /// "Maximum" 127, "High" 96, "Medium" 64, "Low" 32, any other text 0 (case matters).
    bool setRenderQualityString(std::string_view quality);
    bool setMaximumFramesPerSlice(std::uint32_t frames);
    std::uint32_t maximumFramesPerSlice();
    /// The format of output element 0.
    bool setOutputFormat(const platform::StreamFormat& format);
    platform::StreamFormat outputFormat();
    /// The format of input element 0.
    bool setInputFormat(const platform::StreamFormat& format);
    platform::StreamFormat inputFormat();

    /// Status of the last platform call (0 = success).
    std::int32_t err = 0;

protected:
    /// Records a call that found no unit to act on.
    bool noUnit();

private:
    platform::StreamFormat formatOf(platform::AudioScope scope);

    platform::AudioProcessor* m_AU;
};
