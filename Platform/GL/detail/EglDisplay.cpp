/*
 * Opens one EGL display for OpenGL ES 1 and gathers the framebuffer calls that go with it. The
 * first call to the shared accessor tries the surfaceless platform, then GBM, rejects a display
 * that cannot do without a surface or lacks OpenGL ES, and then picks a configuration and looks
 * the entry points up. When no display is left, a default object is returned and the reason goes
 * into one log line. The result, good or bad, is kept in a static, so nothing is tried twice.
 */
#include "Platform/GL/detail/EglDisplay.h"

#include "Platform/Foundation/Log.h"

#include <EGL/eglext.h>
#include <fcntl.h>
#include <gbm.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace platform::detail {

bool hasExtension(const char* list, std::string_view name)
{
    if (!list) return false;
    const std::string_view extensions(list);
    // Compares whole words, so a name that is only the start of a longer one does not match. In
    // "ab abc" the words are 0 to 2 and 3 to 6; looking for "abc" fails on the first and matches
    // the second.
    for (std::size_t start = 0; start < extensions.size();) {
        std::size_t end = extensions.find(' ', start);
        if (end == std::string_view::npos) end = extensions.size();
        if (extensions.substr(start, end - start) == name) return true;
        start = end + 1;
    }
    return false;
}

namespace {

template <class Function>
void lookUp(Function& function, const char* name)
{
    // Taking the pointer type from the field keeps the cast right for each one. A null result is
    // stored as it is; complete() finds it later.
    function = reinterpret_cast<Function>(eglGetProcAddress(name));
}

FramebufferFunctions lookUpFramebufferFunctions()
{
    FramebufferFunctions functions;
    lookUp(functions.genFramebuffers, "glGenFramebuffersOES");
    lookUp(functions.deleteFramebuffers, "glDeleteFramebuffersOES");
    lookUp(functions.bindFramebuffer, "glBindFramebufferOES");
    lookUp(functions.checkFramebufferStatus, "glCheckFramebufferStatusOES");
    lookUp(functions.framebufferRenderbuffer, "glFramebufferRenderbufferOES");
    lookUp(functions.framebufferTexture2D, "glFramebufferTexture2DOES");
    lookUp(functions.getFramebufferAttachmentParameter, "glGetFramebufferAttachmentParameterivOES");
    lookUp(functions.genRenderbuffers, "glGenRenderbuffersOES");
    lookUp(functions.deleteRenderbuffers, "glDeleteRenderbuffersOES");
    lookUp(functions.bindRenderbuffer, "glBindRenderbufferOES");
    lookUp(functions.renderbufferStorage, "glRenderbufferStorageOES");
    lookUp(functions.getRenderbufferParameter, "glGetRenderbufferParameterivOES");
    return functions;
}

/// The GBM device of the first render node that opens; kept for the process, as its display is.
gbm_device* openRenderNode()
{
    for (int node = 128; node < 136; ++node) {
        const std::string path = "/dev/dri/renderD" + std::to_string(node);
        const int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (descriptor < 0) continue;
        // The device goes on using the descriptor, so it is closed only when no device could be
        // made from it.
        if (gbm_device* device = gbm_create_device(descriptor)) return device;
        ::close(descriptor);
    }
    return nullptr;
}

/// Mesa's surfaceless display, else a GBM display; none when neither initialises.
EGLDisplay openDisplay(std::string& why)
{
    // Without a display this asks for the client extensions. The answer may be null, which
    // hasExtension takes as an empty list.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay || !hasExtension(client, "EGL_EXT_platform_base")) {
        why = "EGL has no platform displays";
        return EGL_NO_DISPLAY;
    }
    if (hasExtension(client, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
        why = "the surfaceless display does not initialise";
    }
    if (hasExtension(client, "EGL_MESA_platform_gbm") || hasExtension(client, "EGL_KHR_platform_gbm")) {
        if (gbm_device* device = openRenderNode()) {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_GBM_MESA, device, nullptr);
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
            why = "the GBM display does not initialise";
        } else if (why.empty()) {
            // An earlier surfaceless failure stays as the reason; this text is used only when that
            // platform was not offered.
            why = "no render node opens for GBM";
        }
    }
    if (why.empty()) why = "EGL offers neither a surfaceless nor a GBM display";
    return EGL_NO_DISPLAY;
}

EglDisplay makeShared()
{
    EglDisplay shared;
    std::string why;
    EGLDisplay display = openDisplay(why);
    if (display != EGL_NO_DISPLAY) {
        // The extension query needs an initialised display. One that fails either check is
        // terminated and handled as if none had opened, so the same log line reports it.
        if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
            why = "the display cannot make contexts current without a surface";
            eglTerminate(display);
            display = EGL_NO_DISPLAY;
        } else if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            why = "the display has no OpenGL ES";
            eglTerminate(display);
            display = EGL_NO_DISPLAY;
        }
    }
    if (display == EGL_NO_DISPLAY) {
        log("Warning: no OpenGL ES display (%@); GL views draw nothing", why);
        return shared;
    }
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_NONE};
    EGLint count = 0;
    EGLConfig config = nullptr;
    // At most one configuration is asked for. Finding none is not an error: config stays null and
    // the display is still used.
    if (eglChooseConfig(display, attributes, &config, 1, &count) && count > 0) shared.config = config;
    shared.display = display;
    shared.framebuffers = lookUpFramebufferFunctions();
    if (!shared.framebuffers.complete())
        log("Warning: OpenGL ES has no framebuffer objects; GL views draw nothing");
    return shared;
}

}  // namespace

bool FramebufferFunctions::complete() const noexcept
{
    // One null pointer is enough to make usable() false, so a pointer added to the struct needs a
    // place here and in the look-up.
    return genFramebuffers && deleteFramebuffers && bindFramebuffer && checkFramebufferStatus && framebufferRenderbuffer && framebufferTexture2D &&
           getFramebufferAttachmentParameter && genRenderbuffers && deleteRenderbuffers && bindRenderbuffer &&
           renderbufferStorage && getRenderbufferParameter;
}

const EglDisplay& EglDisplay::shared()
{
    static const EglDisplay display = makeShared();
    return display;
}

}  // namespace platform::detail
