/*
 * Turns two channel levels and two clip flags into one meter picture drawn from two GL textures. A
 * channel setter stores its value and passes the larger level, or the OR of the flags, to the mono
 * setter, which asks for a redraw only when the result differs. initGLElements loads the textures
 * and works out the pixel heights that drawViewForTime divides by, so it has to run before any lit
 * part can appear.
 */
#include "Classes/iOS/decks/DJTGLMonoMetering.h"

#include "Classes/core/QBPlatformResources.h"
#include "Classes/iOS/decks/QBGLUtilities.h"

#include "Platform/UI/Image.h"

#include <algorithm>
#include <cmath>

const platform::ClassInfo& DJTGLMonoMetering::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTGLMonoMetering>("DJTGLMonoMetering", EAGLView::staticClassInfo())
            .property(kLeftValue, &DJTGLMonoMetering::leftValue, &DJTGLMonoMetering::setLeftValue)
            .property(kRightValue, &DJTGLMonoMetering::rightValue, &DJTGLMonoMetering::setRightValue)
            .property(kLeftClipping, &DJTGLMonoMetering::leftClipping, &DJTGLMonoMetering::setLeftClipping)
            .property(kRightClipping, &DJTGLMonoMetering::rightClipping, &DJTGLMonoMetering::setRightClipping);
    return info;
}

QB_REGISTER_CLASS(DJTGLMonoMetering);

void DJTGLMonoMetering::setLeftValue(float level)
{
    if (level == m_leftValue) return;
    m_leftValue = level;
    recomputeMonoValue();
}

void DJTGLMonoMetering::setRightValue(float level)
{
    if (level == m_rightValue) return;
    m_rightValue = level;
    recomputeMonoValue();
}

void DJTGLMonoMetering::recomputeMonoValue()
{
    // A change in the quieter channel leaves the maximum alone, so no redraw follows: with left at
    // 0.8, a right level going from 0.2 to 0.5 still gives 0.8.
    setMonoValue(std::max(m_leftValue, m_rightValue));
}

void DJTGLMonoMetering::setMonoValue(float level)
{
    if (level == m_monoValue) return;
    m_monoValue = level;
    setNeedsRedraw(true);
}

void DJTGLMonoMetering::setLeftClipping(bool clipping)
{
    if (clipping == m_leftClipping) return;
    m_leftClipping = clipping;
    recomputeClipping();
}

void DJTGLMonoMetering::setRightClipping(bool clipping)
{
    if (clipping == m_rightClipping) return;
    m_rightClipping = clipping;
    recomputeClipping();
}

void DJTGLMonoMetering::recomputeClipping()
{
    setMonoClipping(m_leftClipping || m_rightClipping);
}

void DJTGLMonoMetering::setMonoClipping(bool clipping)
{
    if (clipping == m_monoClipping) return;
    m_monoClipping = clipping;
    setNeedsRedraw(true);
}

std::int32_t DJTGLMonoMetering::litCount() const noexcept
{
    // NaN and negative levels light nothing.
    const float level = m_monoValue > 0.0f ? std::min(m_monoValue, 1.0f) : 0.0f;
    // Rounds to the nearest LED, halves upwards: a level of 0.5 gives 0.5 * 23 = 11.5 and lights
    // 12.
    return static_cast<std::int32_t>(std::round(level * static_cast<float>(m_ledCount)));
}

bool DJTGLMonoMetering::initGLElements()
{
    const platform::Ref<platform::Image> full = QBPlatformResources::platformImageNamed("telm-metering-full.png");
    const platform::Ref<platform::Image> empty = QBPlatformResources::platformImageNamed("telm-metering-empty.png");
    m_overlayTexture = QBGLUtilities::textureForImage(full.get());
    m_offTexture = QBGLUtilities::textureForImage(empty.get());
    const double scale = contentScaleFactor();
    m_minHeight = static_cast<std::int32_t>(0 * scale);
    m_ledHeight = static_cast<std::int32_t>(4 * scale);
    // The 23 + 2 LEDs at 4 points, less one point, make 99 points, so a scale of 2 gives 198
    // pixels.
    m_fullHeight = static_cast<std::int32_t>((4 * (m_ledCount + m_clippingCount) - 1) * scale);
    return true;
}

void DJTGLMonoMetering::drawViewForTime(double)
{
    const platform::Rect bounds = glWorldBounds();
    QBGLUtilities::drawTexture(m_offTexture, bounds);
    // The height is 0 until initGLElements has run, and the fractions below divide by it.
    if (m_fullHeight <= 0) return;
    // With 12 LEDs at scale 2 this is 12 * 8 / 198, about 0.48 of the height, laid over the unlit
    // picture.
    const float lit = static_cast<float>(m_minHeight + m_ledHeight * litCount()) / static_cast<float>(m_fullHeight);
    QBGLUtilities::drawPortionOfTextureForNormalRect({0.0, 0.0, 1.0, lit}, m_overlayTexture, bounds);
    if (m_monoClipping) {
        const float k = static_cast<float>(m_clippingCount * m_ledHeight) / static_cast<float>(m_fullHeight);
        QBGLUtilities::drawPortionOfTextureForNormalRect({0.0, 1.0 - k, 1.0, k}, m_overlayTexture, bounds);
    }
}
