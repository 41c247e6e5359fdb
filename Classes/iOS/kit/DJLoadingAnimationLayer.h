#pragma once

#include "Platform/Foundation/Value.h"
#include "Platform/UI/Layer.h"

#include <cstdint>
#include <memory>

namespace platform {
class Timer;
}

/// The spinning loading indicator: 24 spokes fading from black to light grey, drawn once and
/// then turned a spoke further every 0.04 s while the layer is shown. Main thread.
class DJLoadingAnimationLayer : public platform::Layer {
    QB_OBJECT(DJLoadingAnimationLayer)
public:
    static constexpr int kSteps = 24;
    static constexpr double kStepSeconds = 0.04;

    DJLoadingAnimationLayer();
    ~DJLoadingAnimationLayer() override;

    /// Showing starts the turning at the step after 12, hiding stops it; only a change acts.
    void setHidden(bool hidden) override;
    /// Whether it is turning.
    bool isRunning() const;
    /// The timer's step: one spoke further.
    void advancePosition(platform::Timer& timer, const platform::Value& userInfo);
    /// The spoke step shown now, 0 to 23.
    std::int32_t position() const noexcept { return m_position; }

    bool drawsContent() const override { return true; }
    void drawInContext(platform::GraphicsContext& context) override;

private:
    void stopTimer();

    std::shared_ptr<platform::Timer> m_animationTimer;
    std::int32_t m_position = 0;
    bool m_viewInitialized = false;
};
