#include "Classes/iOS/decks/DJTGLMeetering.h"

#include "Classes/core/QBPlatformResources.h"
#include "Classes/iOS/decks/QBGLUtilities.h"

#include "Platform/UI/Image.h"

#include <algorithm>
#include <array>
#include <cmath>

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
    const auto column = [&](float x, std::int32_t lit, bool clipping) {
        for (std::int32_t i = 0; i < m_ledCount; ++i) draw(i < lit ? m_onLEDTexture : m_offLEDTexture, {x, ledY(i)});
        draw(clipping ? m_redLEDTexture : m_offLEDTexture, {x, clipY});
    };
    if (rightX - leftX >= Lw) {
        column(leftX, m_onLeftCount, m_leftClipping);
        column(rightX, m_onRightCount, m_rightClipping);
    } else {
        for (std::int32_t i = 0; i < m_ledCount; ++i) {
            draw(i < m_onLeftCount ? m_onLEDTexture : m_offLEDTexture, {leftX, ledY(i)});
            draw(i < m_onRightCount ? m_onLEDTexture : m_offLEDTexture, {rightX, ledY(i)});
        }
        draw(m_leftClipping ? m_redLEDTexture : m_offLEDTexture, {leftX, clipY});
        draw(m_rightClipping ? m_redLEDTexture : m_offLEDTexture, {rightX, clipY});
    }
    flush();
}
