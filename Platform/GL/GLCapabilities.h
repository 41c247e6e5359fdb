#pragma once
#include "Platform/Foundation/Export.h"

namespace platform {

/// What the OpenGL ES implementation offers beyond the core of version 1.1, as the GL views
/// need it: textures uploaded as BGRA, textures of any side length, BGRA read-back, separate
/// alpha blending, and the largest texture side. Read from the first context that is made (one
/// log line names what is missing and the fallback taken); until then the conservative core
/// answers. Main thread.
struct PLATFORM_API GLCapabilities {
    /// Textures take BGRA pixels as they are (otherwise they are swizzled to RGBA first).
    bool bgraTextures = false;
    /// Textures may have sides that are not powers of two (otherwise they are padded).
    bool npotTextures = false;
    /// Pixels read back come as BGRA (otherwise as RGBA, swizzled after).
    bool bgraReadback = false;
    /// The largest texture side in pixels.
    int maxTextureSize = 64;
    /// Alpha can be blended by factors of its own (otherwise by the colour's).
    bool separateBlending = false;

    /// The capabilities in force: those measured, cut down by an override while one lives.
    static GLCapabilities current();
    /// Takes the measured capabilities of the implementation; the first context does it.
    static void measured(const GLCapabilities& capabilities);
};

/// Makes the GL views behave, for the length of a scope, as on an implementation that lacks
/// what `limits` lacks (a capability switched off, a smaller largest texture side), so tests
/// reach the fallbacks on any machine. Made and destroyed on the main thread.
class PLATFORM_API GLCapabilitiesOverride {
public:
    explicit GLCapabilitiesOverride(const GLCapabilities& limits);
    ~GLCapabilitiesOverride();
    GLCapabilitiesOverride(const GLCapabilitiesOverride&) = delete;
    GLCapabilitiesOverride& operator=(const GLCapabilitiesOverride&) = delete;
};

}  // namespace platform
