#pragma once
#include "Classes/effects/BCAbstractFX.h"

#include <cstdint>
#include <utility>

/// A wrapper that owns one filter of the kit and hands it the base's kit steps (prepare,
/// reset, process); the subclass sets the kit's starting values and maps the knob to it.
/// Owned by an effect slot or the deck filter knob; set up on the main thread, processed on
/// the render thread.
template <typename Kit>
class BCKitFX : public BCAbstractFX {
public:
    /// Render thread, or a test's thread: runs the kit alone on a stereo block in place.
    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) noexcept override
    {
        m_kit.process(left, right, frames);
    }

protected:
    /// Switched off, the kit made from `kitArguments`.
    template <typename... KitArguments>
    explicit BCKitFX(KitArguments&&... kitArguments) : m_kit(std::forward<KitArguments>(kitArguments)...)
    {
    }

    void prepareKit(double sampleRateHz) override { m_kit.prepare(sampleRateHz); }
    QB_REALTIME void resetKit() noexcept override { m_kit.reset(); }

    Kit m_kit;
};
