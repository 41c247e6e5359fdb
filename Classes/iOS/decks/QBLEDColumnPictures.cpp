/*
 * Keeps four ready-drawn pictures of a pair of columns, one for each mix of lit and unlit, and
 * copies rows of them to the screen. Call prepare first: it draws the pictures into textures
 * through its own framebuffer, and only again when the key or the GL context changes. After it
 * returns true, copy draws a range of rows from the picture asked for. Both use the same
 * numbering, left lit counting 2 and right lit 1.
 */
#include "Classes/iOS/decks/QBLEDColumnPictures.h"

#include "Classes/iOS/decks/QBGLUtilities.h"

#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLFramebuffers.h"

#include <GLES/gl.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

int powerOfTwoAtLeast(int n)
{
    // Doubles from 1, so 300 gives 512, an exact power stays as it is, and 1 or less gives 1.
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

}  // namespace

bool QBLEDColumnPictures::prepare(const Key& key, const std::function<void(bool leftLit, bool rightLit)>& drawColumns)
{
    // Names belong to the context they were made in: in another the pictures start afresh.
    const void* context = platform::GLContext::current();
    if (context != m_context) {
        m_context = context;
        // The old names are dropped without deleting them, since in this context the same numbers
        // may stand for other objects.
        for (std::uint32_t& texture : m_textures) texture = 0;
        m_framebuffer = 0;
        m_failed = false;
        m_key = Key{};
    }
    // A failure is remembered, so the set-up is not tried again on each call until the context
    // changes.
    if (m_failed || !context || key.width <= 0 || key.height <= 0) return false;
    if (key == m_key) return true;
    // The framebuffer, texture binding and viewport are noted here because the drawing below
    // changes them and the caller's must be put back.
    const std::uint32_t bound = platform::GLFramebuffers::boundFramebuffer();
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (m_framebuffer == 0) {
        GLuint names[4] = {0, 0, 0, 0};
        glGenTextures(4, names);
        std::copy(std::begin(names), std::end(names), std::begin(m_textures));
        m_framebuffer = platform::GLFramebuffers::generateFramebuffer();
        // Zero sizes force the new textures to get storage below.
        m_textureWidth = m_textureHeight = 0;
    }
    if (std::find(std::begin(m_textures), std::end(m_textures), 0u) != std::end(m_textures) || m_framebuffer == 0) {
        m_failed = true;
        return false;
    }
    const int width = powerOfTwoAtLeast(key.width), height = powerOfTwoAtLeast(key.height);
    if (width != m_textureWidth || height != m_textureHeight) {
        // Storage is replaced only when a rounded side changes: going from 40 to 60 rows keeps the
        // 64-row textures.
        for (const std::uint32_t texture : m_textures) QBGLUtilities::allocateDrawingTexture(texture, width, height);
        m_textureWidth = width;
        m_textureHeight = height;
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    bool complete = true;
    platform::GLFramebuffers::bindFramebuffer(m_framebuffer);
    for (int picture = 0; picture < 4; ++picture) {
        platform::GLFramebuffers::attachColorTexture(m_textures[picture]);
        if (platform::GLFramebuffers::status() != platform::GLFramebuffers::kComplete) {
            complete = false;
            break;
        }
        // The framebuffer's viewport, so that the columns land on the pixels they land on there.
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Pictures 0 to 3 are none lit, right lit, left lit and both lit; copy picks its texture
        // by the same sum. The viewport is set on each pass, so a change made by drawColumns does
        // not carry over.
        drawColumns(picture >= 2, picture % 2 == 1);
    }
    platform::GLFramebuffers::bindFramebuffer(bound);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (!complete) {
        m_failed = true;
        return false;
    }
    // Stored only once all four pictures are drawn, so a matching key always means complete
    // pictures.
    m_key = key;
    return true;
}

void QBLEDColumnPictures::copy(bool leftLit, bool rightLit, int fromRow, int toRow) const
{
    // Rows run from fromRow up to but not including toRow, cut to the picture's height; an empty
    // range draws nothing.
    fromRow = std::max(fromRow, 0);
    toRow = std::min(toRow, m_key.height);
    if (fromRow >= toRow || m_textureWidth <= 0 || m_textureHeight <= 0) return;
    const GLfloat x0 = 0.0f, x1 = static_cast<GLfloat>(m_key.width);
    const auto y0 = static_cast<GLfloat>(fromRow), y1 = static_cast<GLfloat>(toRow);
    const auto tw = static_cast<GLfloat>(m_textureWidth), th = static_cast<GLfloat>(m_textureHeight);
    const std::array<GLfloat, 8> vertices = {x0, y0, x1, y0, x0, y1, x1, y1};
    // Dividing by the texture's size, not the key's, skips the padding: rows 10 to 20 of a 64-row
    // texture become 0.15625 to 0.3125. The corners pair up with the vertices above.
    const std::array<GLfloat, 8> coordinates = {x0 / tw, y0 / th, x1 / tw, y0 / th, x0 / tw, y1 / th, x1 / tw, y1 / th};
    // Texel for texel, replacing: no blending, no tint.
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBindTexture(GL_TEXTURE_2D, m_textures[(leftLit ? 2 : 0) + (rightLit ? 1 : 0)]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Modulation has to come back, since QBGLUtilities applies opacity through the current colour,
    // which replacing ignores.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
}
