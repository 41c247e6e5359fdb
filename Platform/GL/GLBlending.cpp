/*
 * Chooses between the extension's separate blend call and plain glBlendFunc each time factors are
 * set, by testing the capability record and then the entry point.
 */
#include "Platform/GL/GLBlending.h"

#include "Platform/GL/GLCapabilities.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

namespace platform {

namespace {

PFNGLBLENDFUNCSEPARATEOESPROC separateBlending()
{
    static const auto function =
        reinterpret_cast<PFNGLBLENDFUNCSEPARATEOESPROC>(eglGetProcAddress("glBlendFuncSeparateOES"));
    return function;
}

}  // namespace

bool GLBlending::blendsAlphaApart()
{
    // The flag comes first, so an override can force the fallback even where the entry point
    // resolves.
    return GLCapabilities::current().separateBlending && separateBlending() != nullptr;
}

void GLBlending::setFactors(std::uint32_t source, std::uint32_t destination)
{
    if (blendsAlphaApart()) separateBlending()(source, destination, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else glBlendFunc(source, destination);
}

}  // namespace platform
