#pragma once
#include "Platform/Foundation/Export.h"

#include <cstdint>

namespace platform {

/// Framebuffer objects and renderbuffers of the current OpenGL ES context, by GL name: the
/// operations that OpenGL ES 1.1 has only as an extension, for the GL views that draw off
/// screen. Every operation acts on the current context (a `GLContext` made current); with
/// none, or without the extension, the names are 0 and nothing happens. Main thread.
class PLATFORM_API GLFramebuffers {
public:
    GLFramebuffers() = delete;

    /// The status of a framebuffer that can be drawn into.
    static constexpr std::uint32_t kComplete = 0x8CD5;

    /// A new framebuffer object's name; 0 when none can be made.
    static std::uint32_t generateFramebuffer();
    /// A new renderbuffer's name; 0 when none can be made.
    static std::uint32_t generateRenderbuffer();
    /// Draws into `framebuffer` from now on (0: none).
    static void bindFramebuffer(std::uint32_t framebuffer);
    static void bindRenderbuffer(std::uint32_t renderbuffer);
    /// Makes `renderbuffer` the bound framebuffer's colour attachment 0.
    static void attachColorRenderbuffer(std::uint32_t renderbuffer);
    /// Makes level 0 of the 2D texture `texture` the bound framebuffer's colour attachment 0.
    static void attachColorTexture(std::uint32_t texture);
    /// The framebuffer drawn into now (0: none).
    static std::uint32_t boundFramebuffer();
    /// The bound framebuffer's status: `kComplete`, or why it cannot be drawn into.
    static std::uint32_t status();
    /// The bound renderbuffer's size in pixels.
    static int renderbufferWidth();
    static int renderbufferHeight();
    static void deleteFramebuffer(std::uint32_t framebuffer);
    static void deleteRenderbuffer(std::uint32_t renderbuffer);
};

}  // namespace platform
