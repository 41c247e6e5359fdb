#pragma once
// Inside the platform layer only.
#include "Platform/UI/Layer.h"
#include "Platform/UI/detail/LayerRenderState.h"

namespace platform::detail {

struct LayerTreeAccess {
    static LayerRenderState& state(const Layer& layer) { return *layer._render; }
    static void markDisplayed(Layer& layer) { layer._needsDisplay = false; }
    /// Drops the animations that have ended at `now`; true when some remain.
    static bool dropEndedAnimations(Layer& layer, MonotonicTime now);
    /// Tells the window that the animated layer looks different now.
    static void animationDidStep(Layer& layer) { layer.noteChange(Layer::Alteration::geometry); }
};

}  // namespace platform::detail
