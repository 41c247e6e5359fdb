#pragma once
#include "Classes/iOS/decks/QBEyePosition.h"

#include "Platform/UI/View.h"

#include <cstdint>

namespace platform {
class GLContext;
class GLLayer;
}  // namespace platform

/// The OpenGL ES 1.1 drawing surface of a deck view: owns a context of its own, a framebuffer
/// object with one colour renderbuffer that takes its storage from the view's layer (its
/// bounds times the content scale, in pixels), and the projection that maps the framebuffer's
/// pixels to GL coordinates. GL coordinates are framebuffer pixels, origin at the lower left,
/// y upwards. Presenting shows the renderbuffer in the view's layer, so the surface is drawn
/// with the rest of the view tree, in a window and headless alike.
///
/// How a view uses it: make the view (it is made current and framed at `awakeFromNib`), then
/// per frame `setFramebuffer`, draw with GL, `presentFramebuffer`; `EAGLView` does this for
/// its subclasses. Every operation that issues GL commands makes this view's context current
/// first. A view without a context (none could be made) draws nothing. Main thread.
class AppleEAGLView : public platform::View {
    QB_OBJECT(AppleEAGLView)
public:
    explicit AppleEAGLView(platform::Rect frame = {});
    ~AppleEAGLView() override;

    /// Makes the context (logs "Failed to create ES context" when none can be had, "Failed to
    /// set ES context current" when it cannot be made current), then the framebuffer.
    void awakeFromNib() override;

    /// The view's context, or null.
    const platform::Ref<platform::GLContext>& context() const noexcept { return _context; }
    /// Replaces the context: the framebuffer goes with the old one; no context is current after.
    void setContext(platform::Ref<platform::GLContext> context);

    /// Pixels per point of the framebuffer: 2 on a screen of scale 2 or more, else 1.
    double contentScaleFactor() const noexcept { return _contentScaleFactor; }
    /// The layer the framebuffer takes its storage from.
    platform::GLLayer& glLayer() const;

    /// Makes the framebuffer and its renderbuffer at the layer's pixel size; nothing without a
    /// context or when one exists.
    void createFramebuffer();
    /// Deletes the framebuffer and its renderbuffer (the context made current first).
    void deleteFramebuffer();
    /// Makes the context current and binds the framebuffer (made when missing), viewport set to
    /// the whole of it; false without a context or when it is incomplete (then it is deleted,
    /// to be made again next time).
    bool setFramebuffer();
    /// Shows the renderbuffer's pixels in the layer; false without a context.
    bool presentFramebuffer();
    /// Waits until the GL work of this view is done.
    void flush();

    /// Drops the framebuffer: the next `setFramebuffer` makes it at the new size.
    void layoutSubviews() override;

    /// (0, 0, framebuffer width, framebuffer height).
    platform::Rect glWorldBounds() const;
    /// The eye of the projection last set up.
    QBEyePosition getEyeX() const noexcept { return m_projEye; }
    /// Whether the projection is the perspective one; the orthographic one here.
    virtual bool usePerspectiveProjection() const { return false; }
    /// Sets viewport, model-view and projection for the current framebuffer size, leaving the
    /// model-view matrix current. At z = 0 both projections hit exactly the framebuffer's pixels.
    void setupProjectionParams();

    std::int32_t framebufferWidth() const noexcept { return _framebufferWidth; }
    std::int32_t framebufferHeight() const noexcept { return _framebufferHeight; }
    std::uint32_t defaultFramebuffer() const noexcept { return _defaultFramebuffer; }
    std::uint32_t colorRenderbuffer() const noexcept { return _colorRenderbuffer; }

protected:
    platform::Ref<platform::Layer> makeLayer() const override;

private:
    void initCode();
    /// Logs `line` once for this view.
    void logFailureOnce(std::uint32_t which, const std::string& line);

    platform::Ref<platform::GLContext> _context;
    double _contentScaleFactor = 1.0;
    std::int32_t _framebufferWidth = 0;
    std::int32_t _framebufferHeight = 0;
    std::uint32_t _defaultFramebuffer = 0;
    std::uint32_t _colorRenderbuffer = 0;
    QBEyePosition m_projEye;
    std::uint32_t _loggedFailures = 0;
};
