#pragma once
#include "Classes/effects/SBAbstractFX.h"

#include <cstdint>
#include <span>
#include <string_view>

/// One preset class of the engine effects: an effect type a slot can hold, naming an FX index,
/// a preset file of the bundle and its own defaults.
struct SBPresetClass {
    const char* className;
    const char* shownName;   ///< the English name the interface translates; null: "Unknown"
    std::int32_t fxIndex;
    const char* presetName;  ///< null: the host's own settings
    float parameterDefault;
    float wetDryDefault;
    bool recapture;   ///< switches on the Slicearranger's recapture
    float knobScale;  ///< the share of the slot's knob the host receives
};

/// The wrapper of a preset class: an SBAbstractFX built for its class's FX index and preset.
/// All 68 classes are registered by name from one table when the program's library loads; a
/// class whose engine effect is not built yet cannot initialise, so its slot stays empty.
/// Main thread to make; render thread to process, like every wrapper.
class SBPresetFX final : public SBAbstractFX {
public:
    explicit SBPresetFX(const SBPresetClass& presetClass) noexcept : m_class(presetClass) {}

    /// The table of preset classes, in the order of their FX indexes.
    static std::span<const SBPresetClass> presetClasses() noexcept;
    /// The preset class named `className`, or null.
    static const SBPresetClass* presetClassNamed(std::string_view className) noexcept;

    const platform::ClassInfo& classInfo() const override;
    bool initWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender) override;
    bool recaptureEnabled() const noexcept override { return m_class.recapture; }
    const SBPresetClass& presetClass() const noexcept { return m_class; }

protected:
    QB_REALTIME float knobForHost(float knob) const noexcept override { return m_class.knobScale * knob; }

private:
    const SBPresetClass& m_class;
};
