#pragma once
// Inside the platform layer only: the process's EGL display and the framebuffer-object entry
// points of OpenGL ES 1.1, which Mesa's library gives only by name.
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <string_view>

namespace platform::detail {

/// Whether the space-separated extension `list` (may be null) names `name`.
bool hasExtension(const char* list, std::string_view name);

/// The entry points of the framebuffer-object extension, looked up once.
struct FramebufferFunctions {
    PFNGLGENFRAMEBUFFERSOESPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC bindFramebuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatus = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC framebufferTexture2D = nullptr;
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVOESPROC getFramebufferAttachmentParameter = nullptr;
    PFNGLGENRENDERBUFFERSOESPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFEROESPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorage = nullptr;
    PFNGLGETRENDERBUFFERPARAMETERIVOESPROC getRenderbufferParameter = nullptr;

    /// Whether every entry point was found.
    bool complete() const noexcept;
};

/// The EGL display that OpenGL ES contexts are made on: Mesa's surfaceless platform, or, where
/// that is missing, GBM on the first render node; made on first use and kept for the process.
/// Main thread.
struct EglDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    /// A configuration for OpenGL ES 1 contexts, or none where the display takes contexts
    /// without one.
    EGLConfig config = nullptr;
    FramebufferFunctions framebuffers;

    /// Whether contexts can be made on it.
    bool usable() const noexcept { return display != EGL_NO_DISPLAY && framebuffers.complete(); }

    /// The process's display; unusable (after one log line) when none could be opened.
    static const EglDisplay& shared();
};

}  // namespace platform::detail
