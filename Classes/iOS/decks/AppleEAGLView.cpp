/*
 * Manages the GL context, framebuffer and projection of a view whose layer receives the drawn
 * pixels. The framebuffer is made lazily: layout only deletes it, and the next setFramebuffer
 * builds one from the layer and records its pixel size, which the viewport and both projections
 * then use. A frame therefore runs setFramebuffer, drawing, presentFramebuffer, with
 * setupProjectionParams called after the size is known. GL calls act on whichever context is
 * current, so methods that touch GL objects first make this view's context current.
 */
#include "Classes/iOS/decks/AppleEAGLView.h"

#include "Platform/Foundation/Log.h"
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLFramebuffers.h"
#include "Platform/GL/GLLayer.h"
#include "Platform/UI/Screen.h"

#include <GLES/gl.h>

#include <cmath>

namespace {

/// The failures each view logs once.
enum Failure : std::uint32_t {
    kNoContext = 1u << 0,
    kNotCurrent = 1u << 1,
    kIncomplete = 1u << 2,
};

/// tan(7.5), the angle taken in radians, rounded to float: the eye's distance is chosen with
/// it so that the frustum's top edge meets the framebuffer's.
constexpr double kFieldOfViewTangent = 2.7060139179229736;

}  // namespace

const platform::ClassInfo& AppleEAGLView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<AppleEAGLView>("AppleEAGLView", platform::View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(AppleEAGLView);

AppleEAGLView::AppleEAGLView(platform::Rect frame) : View(frame)
{
    initCode();
}

AppleEAGLView::~AppleEAGLView()
{
    // The GL objects are deleted while their context still exists; afterwards no context is left
    // current.
    deleteFramebuffer();
    platform::GLContext::setCurrent(nullptr);
}

void AppleEAGLView::initCode()
{
    // A screen of scale 3 is drawn at 2: the strips gain nothing visible for 2.25 times the pixels.
    _contentScaleFactor = platform::Screen::mainScale() >= 2.0 ? 2.0 : 1.0;
    setOpaque(true);
    glLayer().setOpaque(true);
    glLayer().setContentsScale(_contentScaleFactor);
}

platform::Ref<platform::Layer> AppleEAGLView::makeLayer() const
{
    return platform::make<platform::GLLayer>();
}

platform::GLLayer& AppleEAGLView::glLayer() const
{
    // The cast relies on makeLayer: a subclass that overrides it must still return a GLLayer.
    return static_cast<platform::GLLayer&>(*layer());
}

void AppleEAGLView::logFailureOnce(std::uint32_t which, const std::string& line)
{
    // Each failure has its own bit: after kNoContext (1) and kIncomplete (4) the mask is 5, and
    // only kNotCurrent (2) would still be logged. Without this, a failure that repeats each frame
    // would fill the log.
    if (_loggedFailures & which) return;
    _loggedFailures |= which;
    platform::logLine(line);
}

void AppleEAGLView::awakeFromNib()
{
    platform::Ref<platform::GLContext> context = platform::GLContext::make();
    if (!context) logFailureOnce(kNoContext, "Failed to create ES context");
    else if (!platform::GLContext::setCurrent(context.get())) logFailureOnce(kNotCurrent, "Failed to set ES context current");
    // This also runs with a null context: setFramebuffer then returns false and the view simply
    // has no surface.
    setContext(std::move(context));
    setFramebuffer();
    View::awakeFromNib();
}

void AppleEAGLView::setContext(platform::Ref<platform::GLContext> context)
{
    if (_context == context) return;
    // Must come before the assignment, because deleteFramebuffer works through _context and the
    // names belong to the old one.
    deleteFramebuffer();
    _context = std::move(context);
    platform::GLContext::setCurrent(nullptr);
}

void AppleEAGLView::createFramebuffer()
{
    if (!_context || _defaultFramebuffer != 0) return;
    if (!platform::GLContext::setCurrent(_context.get())) {
        logFailureOnce(kNotCurrent, "Failed to set ES context current");
        return;
    }
    _defaultFramebuffer = platform::GLFramebuffers::generateFramebuffer();
    platform::GLFramebuffers::bindFramebuffer(_defaultFramebuffer);
    _colorRenderbuffer = platform::GLFramebuffers::generateRenderbuffer();
    platform::GLFramebuffers::bindRenderbuffer(_colorRenderbuffer);
    // Storage goes to the renderbuffer bound just above, and the size can be read only once the
    // storage exists.
    _context->renderbufferStorageFromLayer(glLayer());
    _framebufferWidth = platform::GLFramebuffers::renderbufferWidth();
    _framebufferHeight = platform::GLFramebuffers::renderbufferHeight();
    platform::GLFramebuffers::attachColorRenderbuffer(_colorRenderbuffer);
    // An incomplete framebuffer is only logged here; setFramebuffer checks again and deletes it.
    if (const std::uint32_t status = platform::GLFramebuffers::status(); status != platform::GLFramebuffers::kComplete)
        logFailureOnce(kIncomplete, platform::format("Failed to make complete framebuffer object %x", status));
}

void AppleEAGLView::deleteFramebuffer()
{
    if (!_context) return;
    platform::GLContext::setCurrent(_context.get());
    // The zeroed names mark the framebuffer as missing, so a second call deletes nothing and
    // createFramebuffer may run again. Width and height keep their last values until then.
    if (_defaultFramebuffer != 0) {
        platform::GLFramebuffers::deleteFramebuffer(_defaultFramebuffer);
        _defaultFramebuffer = 0;
    }
    if (_colorRenderbuffer != 0) {
        platform::GLFramebuffers::deleteRenderbuffer(_colorRenderbuffer);
        _colorRenderbuffer = 0;
    }
}

bool AppleEAGLView::setFramebuffer()
{
    if (!_context) return false;
    if (!platform::GLContext::setCurrent(_context.get())) {
        logFailureOnce(kNotCurrent, "Failed to set ES context current");
        return false;
    }
    if (_defaultFramebuffer == 0) createFramebuffer();
    platform::GLFramebuffers::bindFramebuffer(_defaultFramebuffer);
    if (const std::uint32_t status = platform::GLFramebuffers::status(); status != platform::GLFramebuffers::kComplete) {
        logFailureOnce(kIncomplete, platform::format("Failed to make complete framebuffer object %x", status));
        deleteFramebuffer();
        return false;
    }
    glViewport(0, 0, _framebufferWidth, _framebufferHeight);
    return true;
}

bool AppleEAGLView::presentFramebuffer()
{
    if (!_context || !platform::GLContext::setCurrent(_context.get())) return false;
    // Presenting takes the bound renderbuffer, and drawing code may have bound another.
    platform::GLFramebuffers::bindRenderbuffer(_colorRenderbuffer);
    return _context->presentRenderbuffer();
}

void AppleEAGLView::flush()
{
    // Without a context there is nothing of this view's to wait for.
    if (_context) _context->finish();
}

void AppleEAGLView::layoutSubviews()
{
    // Several layout passes between two frames cost one new framebuffer, since only the next
    // setFramebuffer makes it.
    deleteFramebuffer();
}

platform::Rect AppleEAGLView::glWorldBounds() const
{
    return {0.0, 0.0, static_cast<double>(_framebufferWidth), static_cast<double>(_framebufferHeight)};
}

void AppleEAGLView::setupProjectionParams()
{
    const auto w = static_cast<float>(_framebufferWidth);
    const auto h = static_cast<float>(_framebufferHeight);
    if (!usePerspectiveProjection()) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glViewport(0, 0, _framebufferWidth, _framebufferHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        m_projEye = {w * 0.5f, h * 0.5f, 0.0f};
        glOrthof(0.0f, w, 0.0f, h, -1.0f, 1.0f);
    } else {
        glViewport(0, 0, _framebufferWidth, _framebufferHeight);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // With h = 800, z is 400 / 2.706, about 147.8. The near plane below lies at half of that,
        // 73.9, with a top of 73.9 * 2.706 = 200. At distance z the half height is twice that,
        // 400, which is h / 2, so one unit at z = 0 is one pixel.
        const auto z = static_cast<float>((h * 0.5) / kFieldOfViewTangent);
        m_projEye = {w * 0.5f, h * 0.5f, z};
        // Puts the framebuffer's centre on the viewing axis at distance z in front of the eye.
        glTranslatef(-w * 0.5f, -h * 0.5f, -z);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const float nearPlane = z * 0.5f;
        const float farPlane = z * 10000.0f;
        const auto top = static_cast<float>(nearPlane * std::tan(7.5));
        // The width follows the aspect ratio: for 1000 by 800, right is 200 * 1.25 = 250 at the
        // near plane and 500, half the width, at distance z.
        const float right = top * (w / h);
        glFrustumf(-right, right, -top, top, nearPlane, farPlane);
    }
    glMatrixMode(GL_MODELVIEW);
}
