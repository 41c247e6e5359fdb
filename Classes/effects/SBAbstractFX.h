#pragma once
#include "Classes/effects/QBAbstractFX.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class SBQuibEffectInterface;

/// The effect wrapper around one instance of the one-knob effect engine: it makes an effect
/// host for an FX index, loads a preset from the bundle into it, and on the render thread hands
/// it the deck's tempo, the knob, the on/off state and every block with the deck's position in
/// the bar, then mixes the engine's output with the dry signal by the wet/dry value, ramping
/// over 128 frames when the effect is switched on or runs out. Engine effects that play from
/// captured material (loopers) run before the equaliser and are held stopped while the deck
/// stands. Made on the main thread inside the container's lock; processed on the render thread.
/// Created through initWithFormat() it is the Filter effect (FX index 0) without a preset.
class SBAbstractFX : public QBAbstractFX {
    QB_OBJECT(SBAbstractFX)
public:
    static constexpr std::uint32_t kSmallestBlock = 1024;
    static constexpr std::uint32_t kReplacementBlock = 4096;
    static constexpr std::uint32_t kRampFrames = 128;
    /// The bundle folder of the effect presets (files of type "sbt").
    static constexpr std::string_view kPresetFolder = "Effect Presets";

    SBAbstractFX();
    ~SBAbstractFX() override;

    /// FX index 0, no preset. Main thread.
    bool initWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender) override;
    /// Builds the wrapper for the engine effect of `fxType` (0..23) with the bundle's preset
    /// `presetName` (none for the host's own settings); false, logged, when there is no such
    /// effect or no memory. A missing or faulty preset is logged and the effect plays as the
    /// host stands. Main thread; reads the preset file.
    bool initWithFXTypeAndPresetName(std::int32_t fxType, std::optional<std::string_view> presetName,
                                     const platform::StreamFormat& format, std::uint32_t maxFramesToRender);

    /// Whether the effect switches on the Slicearranger's recapture; the base answers false.
    virtual bool recaptureEnabled() const noexcept { return false; }
    bool requiresPreProcess() const noexcept override { return playsCapturedMaterial(); }
    bool ignoresInput() const noexcept override { return playsCapturedMaterial(); }

    /// Render thread. Processes the first two channels in place, any block length; answers 0.
    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t* renderProcessFlags) noexcept override;

    std::int32_t fxType() const noexcept { return m_fxType; }
    /// The engine host, for inspection while no block is processed; null before a successful init.
    const SBQuibEffectInterface* host() const noexcept { return pCHandleVoid.get(); }

protected:
    /// The knob value the host receives for slot knob `knob`; the base passes it as it is.
    QB_REALTIME virtual float knobForHost(float knob) const noexcept { return knob; }

private:
    bool playsCapturedMaterial() const noexcept;
    QB_REALTIME void holdWhileTheDeckStands(bool switchedOn) noexcept;
    QB_REALTIME void processPiece(float* left, float* right, std::uint32_t frames, bool switchedOn) noexcept;

    std::unique_ptr<SBQuibEffectInterface> pCHandleVoid;
    double m_sampleRate = 44100.0;
    std::int64_t m_numFrames = 0;  // frames since the bar's downbeat, modulo the bar
    std::vector<float> m_inputBufferList[2];  // the dry copy
    bool m_needsProcessing = false;
    float m_processBPMValue = 0.0f;
    bool m_tempDisabled = false;
    std::int32_t m_fxType = 0;
};
