/*
 * Keeps one shared record of measured capabilities and optional limits, and combines the two
 * afresh on each query. An override touches just the limits, so the measured values show again
 * once it is destroyed.
 */
#include "Platform/GL/GLCapabilities.h"

#include <algorithm>
#include <optional>

namespace platform {

namespace {

struct State {
    GLCapabilities measured;
    std::optional<GLCapabilities> limits;
};

State& state()
{
    static State shared;
    return shared;
}

}  // namespace

GLCapabilities GLCapabilities::current()
{
    const State& shared = state();
    GLCapabilities capabilities = shared.measured;
    // Limits can only take away: a measured side of 4096 under a limit of 1024 gives 1024, under
    // 8192 it stays 4096.
    if (shared.limits) {
        capabilities.bgraTextures = capabilities.bgraTextures && shared.limits->bgraTextures;
        capabilities.npotTextures = capabilities.npotTextures && shared.limits->npotTextures;
        capabilities.bgraReadback = capabilities.bgraReadback && shared.limits->bgraReadback;
        capabilities.separateBlending = capabilities.separateBlending && shared.limits->separateBlending;
        capabilities.maxTextureSize = std::min(capabilities.maxTextureSize, shared.limits->maxTextureSize);
    }
    return capabilities;
}

void GLCapabilities::measured(const GLCapabilities& capabilities)
{
    state().measured = capabilities;
}

GLCapabilitiesOverride::GLCapabilitiesOverride(const GLCapabilities& limits)
{
    // Fields left at their defaults limit too: false flags, and a side of 64.
    state().limits = limits;
}

GLCapabilitiesOverride::~GLCapabilitiesOverride()
{
    state().limits.reset();
}

}  // namespace platform
