/*
 * Wraps the framebuffer extension's entry points so that callers need not check for them. Each
 * operation first asks one helper for the function table, and without a current context or a
 * complete table it does nothing or answers 0. No state is kept here: the attach, status and size
 * calls act on whatever is bound at that moment, so binding has to come first.
 */
#include "Platform/GL/GLFramebuffers.h"

#include "Platform/GL/GLContext.h"
#include "Platform/GL/detail/EglDisplay.h"

namespace platform {

namespace {

/// The extension's entry points while a context is current; null otherwise.
const detail::FramebufferFunctions* functions()
{
    if (!GLContext::current()) return nullptr;
    const detail::FramebufferFunctions& gl = detail::EglDisplay::shared().framebuffers;
    // One missing entry point rules out the whole table, so callers may use any member without
    // testing it.
    return gl.complete() ? &gl : nullptr;
}

int boundRenderbufferParameter(GLenum parameter)
{
    const detail::FramebufferFunctions* gl = functions();
    // Stays 0 when there is no table to ask, so a size of 0 means there is nothing to draw into.
    GLint value = 0;
    if (gl) gl->getRenderbufferParameter(GL_RENDERBUFFER_OES, parameter, &value);
    return value;
}

}  // namespace

std::uint32_t GLFramebuffers::generateFramebuffer()
{
    GLuint name = 0;
    if (const auto* gl = functions()) gl->genFramebuffers(1, &name);
    return name;
}

std::uint32_t GLFramebuffers::generateRenderbuffer()
{
    GLuint name = 0;
    if (const auto* gl = functions()) gl->genRenderbuffers(1, &name);
    return name;
}

void GLFramebuffers::bindFramebuffer(std::uint32_t framebuffer)
{
    if (const auto* gl = functions()) gl->bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer);
}

void GLFramebuffers::bindRenderbuffer(std::uint32_t renderbuffer)
{
    if (const auto* gl = functions()) gl->bindRenderbuffer(GL_RENDERBUFFER_OES, renderbuffer);
}

void GLFramebuffers::attachColorRenderbuffer(std::uint32_t renderbuffer)
{
    // Changes the bound framebuffer object, so bindFramebuffer must have been called with the
    // intended one before this.
    if (const auto* gl = functions())
        gl->framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);
}

void GLFramebuffers::attachColorTexture(std::uint32_t texture)
{
    if (const auto* gl = functions()) gl->framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
}

std::uint32_t GLFramebuffers::boundFramebuffer()
{
    GLint name = 0;
    // The query itself is core GL, but the binding it asks for belongs to the extension, hence the
    // check.
    if (functions()) glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &name);
    return static_cast<std::uint32_t>(name);
}

std::uint32_t GLFramebuffers::status()
{
    const auto* gl = functions();
    // 0 differs from kComplete, so a caller comparing with that also catches the case without a
    // table.
    return gl ? gl->checkFramebufferStatus(GL_FRAMEBUFFER_OES) : 0;
}

int GLFramebuffers::renderbufferWidth()
{
    return boundRenderbufferParameter(GL_RENDERBUFFER_WIDTH_OES);
}

int GLFramebuffers::renderbufferHeight()
{
    return boundRenderbufferParameter(GL_RENDERBUFFER_HEIGHT_OES);
}

void GLFramebuffers::deleteFramebuffer(std::uint32_t framebuffer)
{
    const GLuint name = framebuffer;
    // Name 0 is what a failed generate call returns, so its result can be handed back here
    // unchecked.
    if (const auto* gl = functions(); gl && name != 0) gl->deleteFramebuffers(1, &name);
}

void GLFramebuffers::deleteRenderbuffer(std::uint32_t renderbuffer)
{
    const GLuint name = renderbuffer;
    if (const auto* gl = functions(); gl && name != 0) gl->deleteRenderbuffers(1, &name);
}

}  // namespace platform
