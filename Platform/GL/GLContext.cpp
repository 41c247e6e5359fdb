#include "Platform/GL/GLContext.h"

#include "Platform/Foundation/Log.h"
#include "Platform/GL/GLCapabilities.h"
#include "Platform/GL/GLLayer.h"
#include "Platform/GL/detail/EglDisplay.h"
#include "Platform/UI/detail/QtBridge.h"

#include <QImage>
#include <QPainter>

#include <array>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

const ClassInfo& GLContext::staticClassInfo()
{
    static const auto info = ClassInfo::describe<GLContext>("GLContext", Object::staticClassInfo());
    return info;
}

/// A renderbuffer that took its storage from a layer: the layer, and the pictures kept for
/// presenting into it, so that a frame allocates none.
struct RenderbufferPresentation {
    Weak<GLLayer> layer;
    /// The pixels read back, when they are composed over a backdrop before they are shown.
    QImage read;
    /// The pictures shown, in turn: one may still be the layer's contents while the other is
    /// written.
    std::array<QImage, 2> shown;
};

struct GLContext::Impl {
    EGLContext context = EGL_NO_CONTEXT;
    /// By renderbuffer name.
    std::unordered_map<GLuint, RenderbufferPresentation> presentations;
};

namespace {

thread_local GLContext* currentContext = nullptr;

/// The capabilities of the implementation behind the current context, with one log line for
/// what the views must do without.
GLCapabilities measureCurrentCapabilities()
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    GLCapabilities capabilities;
    capabilities.bgraTextures = detail::hasExtension(extensions, "GL_EXT_texture_format_BGRA8888") ||
                                detail::hasExtension(extensions, "GL_APPLE_texture_format_BGRA8888");
    capabilities.npotTextures = detail::hasExtension(extensions, "GL_OES_texture_npot") ||
                                detail::hasExtension(extensions, "GL_ARB_texture_non_power_of_two") ||
                                detail::hasExtension(extensions, "GL_APPLE_texture_2D_limited_npot");
    capabilities.bgraReadback = detail::hasExtension(extensions, "GL_EXT_read_format_bgra");
    capabilities.separateBlending = detail::hasExtension(extensions, "GL_OES_blend_func_separate");
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    capabilities.maxTextureSize = side > 0 ? side : 64;
    if (!capabilities.bgraTextures || !capabilities.npotTextures) {
        std::string missing;
        if (!capabilities.bgraTextures) missing = "BGRA textures (their pixels are swizzled to RGBA)";
        if (!capabilities.npotTextures) {
            if (!missing.empty()) missing += " and ";
            missing += "textures of any side (they are padded to powers of two)";
        }
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        log("Warning: OpenGL ES on %@ has no %@", std::string(renderer ? renderer : "an unknown renderer"), missing);
    }
    return capabilities;
}

EGLContext createContext(const detail::EglDisplay& display)
{
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display.display, display.config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT && display.config) {
        // A display that chose a configuration may still take a context without one.
        context = eglCreateContext(display.display, nullptr, EGL_NO_CONTEXT, attributes);
    }
    return context;
}

/// The current renderbuffer's size in pixels.
bool boundRenderbufferSize(const detail::FramebufferFunctions& gl, GLint& width, GLint& height)
{
    gl.getRenderbufferParameter(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
    gl.getRenderbufferParameter(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
    return width > 0 && height > 0;
}

/// `kept` made ready to be written as a `width` × `height` picture in `format` that nothing
/// else shares: as it is when it is free and of that size (the same bytes taken as `format`),
/// else a new picture in its place. Null when no picture of that size can be had.
QImage& writable(QImage& kept, int width, int height, QImage::Format format)
{
    if (kept.isNull() || !kept.isDetached() || kept.width() != width || kept.height() != height)
        kept = QImage(width, height, format);
    else if (kept.format() != format)
        kept.reinterpretAsFormat(format);
    kept.setDevicePixelRatio(1.0);
    return kept;
}

/// The shown picture of `presentation` that the layer no longer holds, ready to be written.
QImage& freeShown(RenderbufferPresentation& presentation, int width, int height)
{
    for (QImage& picture : presentation.shown)
        if (picture.isNull() || picture.isDetached())
            return writable(picture, width, height, QImage::Format_ARGB32_Premultiplied);
    // Both are still held elsewhere: a new one replaces the first.
    return writable(presentation.shown[0], width, height, QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

GLContext::GLContext(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

GLContext::~GLContext()
{
    if (currentContext == this) setCurrent(nullptr);
    const detail::EglDisplay& display = detail::EglDisplay::shared();
    if (_impl->context != EGL_NO_CONTEXT) eglDestroyContext(display.display, _impl->context);
}

Ref<GLContext> GLContext::make()
{
    const detail::EglDisplay& display = detail::EglDisplay::shared();
    if (!display.usable()) return nullptr;
    EGLContext context = createContext(display);
    if (context == EGL_NO_CONTEXT) {
        static bool logged = false;
        if (!std::exchange(logged, true))
            log("Warning: EGL refuses an OpenGL ES 1 context (error 0x%x)", static_cast<unsigned>(eglGetError()));
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->context = context;
    Ref<GLContext> made = platform::make<GLContext>(std::move(impl));
    static bool measured = false;
    if (!measured) {
        GLContext* previous = currentContext;
        if (setCurrent(made.get())) {
            GLCapabilities::measured(measureCurrentCapabilities());
            measured = true;
        }
        setCurrent(previous);
    }
    return made;
}

bool GLContext::setCurrent(GLContext* context)
{
    if (context == currentContext) return true;
    const detail::EglDisplay& display = detail::EglDisplay::shared();
    if (display.display == EGL_NO_DISPLAY) {
        currentContext = nullptr;
        return context == nullptr;
    }
    const EGLContext egl = context ? context->_impl->context : EGL_NO_CONTEXT;
    if (!eglMakeCurrent(display.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl)) {
        eglMakeCurrent(display.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        currentContext = nullptr;
        return false;
    }
    currentContext = context;
    return true;
}

GLContext* GLContext::current() noexcept
{
    return currentContext;
}

bool GLContext::renderbufferStorageFromLayer(GLLayer& layer)
{
    if (currentContext != this) return false;
    const detail::FramebufferFunctions& gl = detail::EglDisplay::shared().framebuffers;
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &renderbuffer);
    if (renderbuffer == 0) return false;
    while (glGetError() != GL_NO_ERROR) {}
    gl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, layer.pixelWidth(), layer.pixelHeight());
    if (glGetError() != GL_NO_ERROR) return false;
    _impl->presentations[static_cast<GLuint>(renderbuffer)] = RenderbufferPresentation{Weak<GLLayer>(&layer), {}, {}};
    return true;
}

bool GLContext::presentRenderbuffer()
{
    if (currentContext != this) return false;
    const detail::FramebufferFunctions& gl = detail::EglDisplay::shared().framebuffers;
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &renderbuffer);
    const auto found = _impl->presentations.find(static_cast<GLuint>(renderbuffer));
    if (renderbuffer == 0 || found == _impl->presentations.end()) return false;
    RenderbufferPresentation& presentation = found->second;
    const Ref<GLLayer> layer = presentation.layer.lock();
    if (!layer) {
        _impl->presentations.erase(found);
        return false;
    }
    GLint attachment = 0;
    gl.getFramebufferAttachmentParameter(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                         GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_OES, &attachment);
    GLint width = 0;
    GLint height = 0;
    if (attachment != renderbuffer || !boundRenderbufferSize(gl, width, height)) return false;

    const Image* backdrop = layer->backdrop().get();
    if (backdrop && (backdrop->pixelWidth() != width || backdrop->pixelHeight() != height)) backdrop = nullptr;
    // Qt's premultiplied ARGB32 is BGRA in memory on this little-endian machine: the read-back
    // format as it is, with the rows turned over (GL's first row is the bottom one).
    QImage& pixels = backdrop ? writable(presentation.read, width, height, QImage::Format_ARGB32_Premultiplied)
                              : freeShown(presentation, width, height);
    if (pixels.isNull()) return false;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const bool bgra = GLCapabilities::current().bgraReadback;
    glReadPixels(0, 0, width, height, bgra ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE, pixels.bits());
    if (!bgra) pixels.rgbSwap();
    pixels.mirror(false, true);
    QImage* shown = &pixels;
    if (backdrop) {
        QImage& composed = freeShown(presentation, width, height);
        if (composed.isNull()) return false;
        const QRect whole(0, 0, width, height);
        QPainter painter(&composed);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Both rectangles given: the backdrop's own pixel ratio is not read.
        painter.drawImage(whole, detail::ImageAccess::qImage(*backdrop), whole);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(whole, pixels, whole);
        painter.end();
        shown = &composed;
    }
    // The same bytes, their alpha taken as full.
    if (layer->isOpaque()) shown->reinterpretAsFormat(QImage::Format_RGB32);
    shown->setDevicePixelRatio(layer->contentsScale());
    // The layer shares the picture; it is written again only once the layer let it go.
    layer->presentPixels(detail::ImageAccess::make(*shown));
    return true;
}

void GLContext::finish()
{
    if (setCurrent(this)) glFinish();
}

}  // namespace platform
