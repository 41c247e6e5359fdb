#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <memory>

namespace platform {

class GLLayer;

/// An OpenGL ES 1.1 context of its own (fixed-function pipeline, client-side vertex arrays),
/// from Mesa through EGL, without a window surface: a GL view draws into a framebuffer object
/// whose colour renderbuffer takes its storage from the view's layer, and presenting reads
/// that renderbuffer back into the layer. Contexts share nothing; each view has its own and
/// makes it current before every GL operation. Made, used and released on the main thread.
class PLATFORM_API GLContext final : public Object {
    QB_OBJECT(GLContext)
public:
    /// A new context; null when OpenGL ES cannot be had here (the reason is logged once per
    /// process).
    static Ref<GLContext> make();
    ~GLContext() override;

    /// Makes `context` the thread's current context, or none for null; false when it cannot
    /// be made current (the thread then has none).
    static bool setCurrent(GLContext* context);
    /// The thread's current context, or null.
    static GLContext* current() noexcept;

    /// Gives the bound renderbuffer storage for `layer`: 8-bit RGBA, the layer's pixel size.
    /// The renderbuffer is then the layer's: presenting it shows its pixels there. This
    /// context must be current. False when the GL refuses.
    bool renderbufferStorageFromLayer(GLLayer& layer);
    /// Reads the bound renderbuffer back into the layer it took its storage from (through the
    /// bound framebuffer, which must have it as its colour attachment). This context must be
    /// current; waits for the GL work that drew it. False when the renderbuffer has no layer
    /// or the framebuffer does not show it.
    bool presentRenderbuffer();
    /// Waits until every GL command of this context has been carried out; makes it current.
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;

    template <class T, class... Arguments>
    friend Ref<T> make(Arguments&&... arguments);
    explicit GLContext(std::unique_ptr<Impl> impl);
};

}  // namespace platform
