/*
 * Redraws only the columns a scrolled window lacks, then lays the whole window from the texture
 * onto the caller's framebuffer. Each frame first settles the texture and drops stale columns,
 * then renders the gaps off screen, then lays the result. The valid range ties these steps
 * together: it names the one run of global columns the next frame may reuse, and is emptied
 * whenever the texture or key changes. Rendering and laying must use the same ring mapping, since
 * both split the window where it folds.
 */
#include "Classes/iOS/decks/QBWaveformColumnCache.h"

#include "Classes/iOS/decks/QBGLUtilities.h"

#include "Platform/GL/GLBlending.h"
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLFramebuffers.h"

#include <GLES/gl.h>

#include <algorithm>

namespace {

// Doubles from 1, so 100 gives 128 and 128 stays 128.
int powerOfTwoAtLeast(int n)
{
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

/// g mod n, never negative.
std::int64_t ringColumn(std::int64_t g, std::int64_t n)
{
    const std::int64_t r = g % n;
    // `%` keeps the sign of `g`: with `n` 128, -3 stays -3 and here becomes 125.
    return r < 0 ? r + n : r;
}

}  // namespace

bool QBWaveformColumnCache::prepare(const Key& key)
{
    // Names belong to the context they were made in: in another the cache starts afresh (the
    // old names go with their context).
    const void* context = platform::GLContext::current();
    if (context != m_context) {
        m_context = context;
        m_texture = m_framebuffer = 0;
        m_failed = false;
    }
    // A failure sticks until the context changes, so later frames go straight to the caller's
    // direct drawing.
    if (m_failed || !context || key.width <= 0 || key.height <= 0) return false;
    const int width = powerOfTwoAtLeast(key.width), height = powerOfTwoAtLeast(key.height);
    if (m_texture == 0 || width != m_textureWidth || height != m_textureHeight) {
        // Both bindings are put back below, as the caller is in the middle of its own drawing.
        const std::uint32_t bound = platform::GLFramebuffers::boundFramebuffer();
        GLint boundTexture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
        if (m_texture == 0) {
            GLuint name = 0;
            glGenTextures(1, &name);
            m_texture = name;
            m_framebuffer = platform::GLFramebuffers::generateFramebuffer();
        }
        if (m_texture == 0 || m_framebuffer == 0) {
            m_failed = true;
            return false;
        }
        QBGLUtilities::allocateDrawingTexture(m_texture, width, height);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
        platform::GLFramebuffers::bindFramebuffer(m_framebuffer);
        platform::GLFramebuffers::attachColorTexture(m_texture);
        const bool complete = platform::GLFramebuffers::status() == platform::GLFramebuffers::kComplete;
        platform::GLFramebuffers::bindFramebuffer(bound);
        if (!complete) {
            m_failed = true;
            return false;
        }
        m_textureWidth = width;
        m_textureHeight = height;
        // New storage holds none of the old columns, even where the key is unchanged, as after a
        // change of context.
        invalidate();
    }
    if (!(key == m_key)) {
        m_key = key;
        invalidate();
    }
    return true;
}

bool QBWaveformColumnCache::drawWindow(const Key& key, std::int64_t first, int validColumns,
                                       const std::function<void(int, int)>& drawColumns)
{
    if (!prepare(key)) return false;
    const int width = key.width;
    const std::int64_t end = first + width;
    // The window's columns the cache has: one run, as the window moves along it.
    const std::int64_t haveFirst = std::clamp(m_validFirst, first, end);
    // Those from `validColumns` on are drawn as this window's end, whatever they were before.
    const int valid = std::clamp(validColumns, 0, width);
    // With [0, 100) cached and a window of 100 at 10, window columns 0 to 90 are reused and 90 to
    // 100 drawn. At 500 nothing overlaps, and clamping to `haveFirst` leaves an empty run rather
    // than a negative one.
    const std::int64_t haveEnd = std::clamp(std::min(m_validEnd, first + valid), haveFirst, end);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const std::uint32_t bound = platform::GLFramebuffers::boundFramebuffer();
    m_lastDrawnColumns = 0;
    const auto left = static_cast<int>(haveFirst - first), right = static_cast<int>(haveEnd - first);
    if ((left > 0 || right < width)) {
        platform::GLFramebuffers::bindFramebuffer(m_framebuffer);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        // Nothing is reusable: one pass over the window instead of two that meet at the empty run.
        if (left == right) {
            renderRange(first, 0, width, drawColumns, viewport);
        } else {
            if (left > 0) renderRange(first, 0, left, drawColumns, viewport);
            if (right < width) renderRange(first, right, width, drawColumns, viewport);
        }
        // Must be off before `lay`, which would otherwise be cut to the last range drawn.
        glDisable(GL_SCISSOR_TEST);
        platform::GLFramebuffers::bindFramebuffer(bound);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    lay(first, width, key.height);
    // The run is replaced, not extended: columns outside this window are forgotten, as their ring
    // places may have been overwritten.
    m_validFirst = first;
    m_validEnd = first + valid;
    return true;
}

void QBWaveformColumnCache::renderRange(std::int64_t first, int from, int to, const std::function<void(int, int)>& drawColumns,
                                        const int viewport[4])
{
    m_lastDrawnColumns += to - from;
    const auto base = static_cast<int>(ringColumn(first, m_textureWidth));
    // Window column i lands on texture column base + i, folded back by the texture's width.
    const int split = m_textureWidth - base;
    // With a texture 128 wide and `first` 120, `base` is 120 and `split` 8: columns 0 to 8 land on
    // 120 to 128 (offset 120), columns 8 to 100 on 0 to 92 (offset -8).
    const struct {
        int from, to, offset;
    } parts[2] = {{from, std::min(to, split), base}, {std::max(from, split), to, base - m_textureWidth}};
    for (const auto& part : parts) {
        if (part.from >= part.to) continue;
        glViewport(part.offset, 0, viewport[2], viewport[3]);
        // The scissor limits the clear as well as the drawing, so neighbouring cached columns
        // survive.
        glScissor(part.offset + part.from, 0, part.to - part.from, m_textureHeight);
        glClear(GL_COLOR_BUFFER_BIT);
        drawColumns(part.from, part.to);
    }
}

void QBWaveformColumnCache::lay(std::int64_t first, int width, int height) const
{
    const auto base = static_cast<int>(ringColumn(first, m_textureWidth));
    // The texture is at least as wide as the window, so two runs suffice. With `base` 120 of 128
    // and width 100, 8 pixels take s from 0.9375 to 1 and the other 92 from 0 to 0.71875.
    const int firstRun = std::min(width, m_textureWidth - base);
    const auto tw = static_cast<float>(m_textureWidth);
    // The texture may be taller than the strip: height 100 in 128 samples only up to 0.78125.
    const float h = static_cast<float>(height), th = h / static_cast<float>(m_textureHeight);
    // Two runs where the window folds over the texture's end: [0, firstRun) and the rest.
    GLfloat vertices[2][12];
    GLfloat coordinates[2][8];
    int runs = 0;
    const int starts[2] = {0, firstRun};
    const int lengths[2] = {firstRun, width - firstRun};
    const int sources[2] = {base, 0};
    for (int run = 0; run < 2; ++run) {
        if (lengths[run] <= 0) continue;
        const auto x0 = static_cast<float>(starts[run]), x1 = static_cast<float>(starts[run] + lengths[run]);
        const float s0 = static_cast<float>(sources[run]) / tw, s1 = static_cast<float>(sources[run] + lengths[run]) / tw;
        const GLfloat v[12] = {x0, 0.0f, 0.0f, x1, 0.0f, 0.0f, x0, h, 0.0f, x1, h, 0.0f};
        const GLfloat c[8] = {s0, 0.0f, s1, 0.0f, s0, th, s1, th};
        std::copy(v, v + 12, vertices[runs]);
        std::copy(c, c + 8, coordinates[runs]);
        ++runs;
    }
    // Laid flat, one texel a pixel: without perspective the texels land on the pixels they were drawn from.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Both matrices are pushed here and popped at the end, so the caller's own projection and
    // model view survive.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrthof(0.0f, static_cast<float>(viewport[2]), 0.0f, static_cast<float>(viewport[3]), -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glEnable(GL_BLEND);
    platform::GLBlending::setFactors(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (int run = 0; run < runs; ++run) {
        glVertexPointer(3, GL_FLOAT, 0, vertices[run]);
        glTexCoordPointer(2, GL_FLOAT, 0, coordinates[run]);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
