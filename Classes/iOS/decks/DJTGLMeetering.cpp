#include "Classes/iOS/decks/DJTGLMeetering.h"

#include "Classes/core/QBPlatformResources.h"
#include "Classes/iOS/decks/QBGLUtilities.h"

#include "Platform/GL/GLLayer.h"
#include "Platform/UI/Image.h"

#include <GLES/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

const platform::ClassInfo& DJTGLMeetering::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTGLMeetering>("DJTGLMeetering", EAGLView::staticClassInfo())
            .property(kImagePrefix, &DJTGLMeetering::imagePrefix, &DJTGLMeetering::setImagePrefix)
            .property(kLeftValue, &DJTGLMeetering::leftValue, &DJTGLMeetering::setLeftValue)
            .property(kRightValue, &DJTGLMeetering::rightValue, &DJTGLMeetering::setRightValue)
            .property(kLeftClipping, &DJTGLMeetering::leftClipping, &DJTGLMeetering::setLeftClipping)
            .property(kRightClipping, &DJTGLMeetering::rightClipping, &DJTGLMeetering::setRightClipping);
    return info;
}

QB_REGISTER_CLASS(DJTGLMeetering);

std::int32_t DJTGLMeetering::litCountFor(float level) const noexcept
{
    const float scaled = static_cast<float>(m_ledCount + 1) * level;
    // NaN and negative levels light nothing; the truncation is clamped to the column.
    if (!(scaled > 0.0f)) return 0;
    return static_cast<std::int32_t>(std::min(std::trunc(scaled), static_cast<float>(m_ledCount)));
}

void DJTGLMeetering::applyLevels()
{
    const std::int32_t left = litCountFor(m_leftLevel);
    const std::int32_t right = litCountFor(m_rightLevel);
    if (left != m_onLeftCount) {
        m_onLeftCount = left;
        setNeedsRedraw(true);
    }
    if (right != m_onRightCount) {
        m_onRightCount = right;
        setNeedsRedraw(true);
    }
}

void DJTGLMeetering::setLeftValue(float level)
{
    m_leftLevel = level;
    applyLevels();
}

void DJTGLMeetering::setRightValue(float level)
{
    m_rightLevel = level;
    applyLevels();
}

void DJTGLMeetering::setLeftClipping(bool clipping)
{
    if (clipping == m_leftClipping) return;
    m_leftClipping = clipping;
    setNeedsRedraw(true);
}

void DJTGLMeetering::setRightClipping(bool clipping)
{
    if (clipping == m_rightClipping) return;
    m_rightClipping = clipping;
    setNeedsRedraw(true);
}

bool DJTGLMeetering::initGLElements()
{
    const auto texture = [this](const char* name) {
        const platform::Ref<platform::Image> image = QBPlatformResources::platformImageNamed(name, m_imagePrefix);
        return QBGLUtilities::textureForImage(image.get());
    };
    m_onLEDTexture = texture("led-green.png");
    m_offLEDTexture = texture("led-off.png");
    m_redLEDTexture = texture("led-red.png");
    updateSize();
    return true;
}

void DJTGLMeetering::updateSize()
{
    const double s = contentScaleFactor();
    const auto L = static_cast<float>(m_offLEDTexture.usedImageSize.height);
    const auto F = static_cast<float>(frame().height);
    const float c = static_cast<float>(s) * (F - 2.0f) - L;
    // Without an LED image (or without room) the columns are empty rather than infinite.
    m_ledCount = L > 0.0f && c > 0.0f ? static_cast<std::int32_t>(c / (0.6f * L)) : 0;
    m_ledHeight = m_ledCount > 0 ? std::floor(c / static_cast<float>(m_ledCount)) : 0.0f;
    applyLevels();
    setNeedsRedraw(true);
}

void DJTGLMeetering::setFrame(platform::Rect frame)
{
    EAGLView::setFrame(frame);
    if (m_onLEDTexture.txtName != 0) updateSize();
}

void DJTGLMeetering::setKeepsColumnPictures(bool keeps)
{
    if (keeps == m_keepsColumnPictures) return;
    m_keepsColumnPictures = keeps;
    m_columnPictures.invalidate();
    setNeedsRedraw(true);
}

void DJTGLMeetering::drawViewForTime(double)
{
    const platform::Rect world = glWorldBounds();
    const auto Wb = static_cast<float>(world.width), Hb = static_cast<float>(world.height);
    const auto Lw = static_cast<float>(m_offLEDTexture.usedImageSize.width);
    const auto L = static_cast<float>(m_offLEDTexture.usedImageSize.height);
    const float leftX = std::floor(Lw / 2.0f);
    const float rightX = std::ceil(Wb - Lw / 2.0f);
    // Each column bottom up, its clip LED last: neighbours in a column may overlap, so that
    // order stays; each run of one picture goes in one draw call. Columns that do not touch
    // each other go one after the other (six calls at most); columns that overlap go row by
    // row, left then right, so that where they meet the right one lies on top as ever.
    const QBGLTexture* runTexture = nullptr;
    std::array<platform::Point, 64> run;
    std::size_t length = 0;
    const auto flush = [&] {
        if (runTexture) QBGLUtilities::drawTextureAtPositions(*runTexture, run.data(), length);
        length = 0;
    };
    const auto draw = [&](const QBGLTexture& texture, platform::Point position) {
        if (&texture != runTexture || length == run.size()) {
            flush();
            runTexture = &texture;
        }
        run[length++] = position;
    };
    const float clipY = std::floor(Hb - L / 2.0f) - 1.0f;
    const auto ledY = [&](std::int32_t i) { return std::ceil(L / 2.0f + static_cast<float>(i) * m_ledHeight); };
    const bool apart = rightX - leftX >= Lw;
    // LEDs [from, to) of both columns, those under `left` and `right` lit.
    const auto leds = [&](std::int32_t from, std::int32_t to, std::int32_t left, std::int32_t right) {
        from = std::max(from, 0);
        to = std::min(to, m_ledCount);
        if (apart) {
            for (std::int32_t i = from; i < to; ++i) draw(i < left ? m_onLEDTexture : m_offLEDTexture, {leftX, ledY(i)});
            for (std::int32_t i = from; i < to; ++i) draw(i < right ? m_onLEDTexture : m_offLEDTexture, {rightX, ledY(i)});
            return;
        }
        for (std::int32_t i = from; i < to; ++i) {
            draw(i < left ? m_onLEDTexture : m_offLEDTexture, {leftX, ledY(i)});
            draw(i < right ? m_onLEDTexture : m_offLEDTexture, {rightX, ledY(i)});
        }
    };
    const QBLEDColumnPictures::Key key{static_cast<int>(Wb), static_cast<int>(Hb), m_onLEDTexture.txtName, m_offLEDTexture.txtName,
                                       m_ledCount,          m_ledHeight,           leftX,                   rightX};
    // Copies replace what lies under them: only a framebuffer left transparent for a backdrop
    // takes them in place of the LEDs blended over it.
    const bool transparent = glLayer().backdrop() != nullptr;
    const bool kept = m_keepsColumnPictures && transparent && m_ledCount > 0 && m_columnPictures.prepare(key, [&](bool left, bool right) {
        leds(0, m_ledCount, left ? m_ledCount : 0, right ? m_ledCount : 0);
        flush();
    });
    if (kept) drawFromColumnPictures(ledY, [&](std::int32_t from, std::int32_t to) {
        leds(from, to, m_onLeftCount, m_onRightCount);
        flush();
    });
    else leds(0, m_ledCount, m_onLeftCount, m_onRightCount);
    // The clip LEDs on top of everything, as drawn after each column.
    draw(m_leftClipping ? m_redLEDTexture : m_offLEDTexture, {leftX, clipY});
    draw(m_rightClipping ? m_redLEDTexture : m_offLEDTexture, {rightX, clipY});
    flush();
}

void DJTGLMeetering::drawFromColumnPictures(const std::function<float(std::int32_t)>& ledY,
                                            const std::function<void(std::int32_t from, std::int32_t to)>& drawLEDs)
{
    const int height = framebufferHeight();
    const int ledRows = static_cast<int>(std::round(m_offLEDTexture.usedImageSize.height));
    // The first row of LED i's quad; its quad covers ledRows rows from there.
    const auto bottom = [&](std::int32_t i) {
        return static_cast<int>(QBGLUtilities::originForPosition(m_offLEDTexture, {0.0, ledY(i)}).y);
    };
    // A column with `lit` LEDs lit is its all-lit picture below its first unlit LED and its
    // all-unlit picture from the top of its last lit LED up; between the two it is both.
    struct Column {
        int litBelow;
        int unlitFrom;
    };
    const auto columnOf = [&](std::int32_t lit) {
        return Column{lit < m_ledCount ? bottom(lit) : height, lit > 0 ? bottom(lit - 1) + ledRows : 0};
    };
    const Column left = columnOf(m_onLeftCount), right = columnOf(m_onRightCount);
    std::array<int, 6> edges{0, left.litBelow, left.unlitFrom, right.litBelow, right.unlitFrom, height};
    for (int& edge : edges) edge = std::clamp(edge, 0, height);
    std::sort(edges.begin(), edges.end());
    // Rows of a band: lit, unlit, or neither for a column.
    enum class Rows { lit, unlit, mixed };
    const auto rowsOf = [](const Column& column, int row) {
        return row < column.litBelow ? Rows::lit : row >= column.unlitFrom ? Rows::unlit : Rows::mixed;
    };
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        const int from = edges[k], to = edges[k + 1];
        if (from >= to) continue;
        const Rows l = rowsOf(left, from), r = rowsOf(right, from);
        if (l != Rows::mixed && r != Rows::mixed) {
            m_columnPictures.copy(l == Rows::lit, r == Rows::lit, from, to);
            continue;
        }
        // The LEDs whose quads reach into the band, drawn as ever, cut to it.
        std::int32_t first = 0;
        while (first < m_ledCount && bottom(first) + ledRows <= from) ++first;
        std::int32_t last = first;
        while (last < m_ledCount && bottom(last) < to) ++last;
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, from, framebufferWidth(), to - from);
        drawLEDs(first, last);
        glDisable(GL_SCISSOR_TEST);
    }
}
