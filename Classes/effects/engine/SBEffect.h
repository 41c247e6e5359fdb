#pragma once
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SBChunk;
class SBSystemInfo;

/// The base of every engine effect and of the two modulators: display name, parameter table
/// (names, defaults, current values 0..1), equal-power wet/dry gains, effect type id and the
/// host's timing block. Its virtual operations are the fixed interface through which the knob
/// engine drives an effect; each has a default here. Made by the knob engine's factory and
/// owned by the knob engine; every call comes from the thread that drives the host (the deck's
/// render thread while playing), one at a time. The operations marked QB_REALTIME (processing,
/// control ticks, parameters, start, stop, reset, tempo changes, the wet/dry mix) and every
/// override of them neither allocate nor block.
class SBEffect {
public:
    static constexpr std::size_t kNameSize = 36;
    static constexpr std::size_t kParameterNameSize = 32;
    using ParameterName = std::array<char, kParameterNameSize>;

    SBEffect(std::int32_t typeId, std::int32_t parameterCount, SBSystemInfo& timing);
    virtual ~SBEffect() = default;
    SBEffect(const SBEffect&) = delete;
    SBEffect& operator=(const SBEffect&) = delete;

    /// Looks at a block without changing it.
    QB_REALTIME virtual void analyse(float* left, float* right, std::uint32_t frames) {}
    /// Writes the effect's wet signal over the block, in place.
    QB_REALTIME virtual void process(float* left, float* right, std::uint32_t frames) {}
    /// Stores `value` as the current value of `index`; an index past the parameters is ignored.
    QB_REALTIME virtual void setParameter(std::uint32_t index, float value);
    virtual void setOption(std::uint32_t index, std::int32_t value) {}
    virtual std::int32_t getOption(std::uint32_t index) const { return 0; }
    /// Appends the display texts of every value of option `index`, in value order.
    virtual void optionText(std::uint32_t index, std::vector<std::string>& texts) const {}
    /// The parameter's name; "unused" for an index past the parameters.
    virtual void parameterName(std::uint32_t index, char* buffer, std::size_t size) const;
    /// Clears the effect's state.
    QB_REALTIME virtual void reset() {}
    /// Once per control period.
    QB_REALTIME virtual void controlTick() {}
    /// Recomputes tempo-dependent sizes from the timing block.
    QB_REALTIME virtual void tempoChanged() {}
    /// The effect is switched on; answers 1.
    QB_REALTIME virtual std::int32_t start() { return 1; }
    /// The effect has faded out.
    QB_REALTIME virtual void stop() {}
    virtual std::int32_t effectFlag() const { return 0; }
    /// Wet gain sqrt(mix), dry gain sqrt(1 - mix).
    QB_REALTIME virtual void setWetDry(float mix);
    /// The default of `index`; 0 for an index past the parameters.
    virtual float parameterDefault(std::uint32_t index) const;
    virtual std::int32_t readChunk(SBChunk& chunk) { return 1; }
    virtual void writeChunk(SBChunk& chunk) const {}
    /// Writes `value` as text ("%f" by default).
    virtual void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const;
    virtual std::int32_t parameterFlag(std::uint32_t index) const { return 0; }
    /// Keeps `tag` and sends every current value through setParameter() again, in index order.
    virtual void refreshParameters(std::int32_t tag);
    /// Appends the labels of a stepped parameter's steps.
    virtual void parameterLabels(std::uint32_t index, std::vector<std::string>& labels) const {}
    /// The number of steps of a stepped parameter; 0 for a continuous one.
    virtual float parameterStepCount(std::uint32_t index) const { return 0.0f; }

    std::int32_t typeId() const noexcept { return m_typeId; }
    std::int32_t parameterCount() const noexcept { return m_parameterCount; }
    /// The current value of `index`; 0 for an index past the parameters.
    QB_REALTIME float value(std::uint32_t index) const noexcept;
    const char* displayName() const noexcept { return m_displayName.data(); }
    float dryGain() const noexcept { return m_dryGain; }
    float wetGain() const noexcept { return m_wetGain; }
    float mix() const noexcept { return m_mix; }
    std::int32_t refreshTag() const noexcept { return m_refreshTag; }

protected:
    /// Constructors only.
    void setDisplayName(const char* name) noexcept;
    void setParameterNameAt(std::uint32_t index, const char* name) noexcept;
    void setDefaultAt(std::uint32_t index, float value) noexcept;
    bool hasParameter(std::uint32_t index) const noexcept { return index < m_values.size(); }

    std::vector<float> m_values;
    float m_dryGain = 0.70710677f;
    float m_wetGain = 0.70710677f;
    float m_mix = 0.5f;
    std::array<char, kNameSize> m_displayName{};
    std::vector<ParameterName> m_parameterNames;
    std::vector<float> m_defaults;
    std::int32_t m_typeId;
    std::int32_t m_parameterCount;
    SBSystemInfo& m_timing;
    std::int32_t m_refreshTag = 0;
};
