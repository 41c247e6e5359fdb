#pragma once
#include "Platform/Foundation/Export.h"

#include <cstdint>

namespace platform {

/// Blending of the current OpenGL ES context that keeps a framebuffer's alpha as the coverage
/// of what was drawn into it: colours blend by the factors given, alpha always as premultiplied
/// "over" (one, one minus source alpha). So a framebuffer cleared to transparent ends up as
/// the drawing in premultiplied form, and composing it over a backdrop later gives what drawing
/// it onto that backdrop would have given. Where the GL cannot blend alpha apart (no separate
/// blend factors), both blend by the factors given, as plain `glBlendFunc` does. Main thread.
class PLATFORM_API GLBlending {
public:
    GLBlending() = delete;

    /// Whether alpha blends apart from colour here; false where the fallback is taken.
    static bool blendsAlphaApart();
    /// Sets the blend factors for colour, alpha as above; blending must be enabled apart.
    static void setFactors(std::uint32_t source, std::uint32_t destination);
};

}  // namespace platform
