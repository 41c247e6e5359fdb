/*
 * Draws the base view's strip turned by a quarter turn and exchanges touch axes and bounds to
 * match, so the renderer works in an unturned strip.
 */
#include "Classes/iOS/decks/DJWaveFormVerticalView.h"

#include <GLES/gl.h>

#include <cmath>

const platform::ClassInfo& DJWaveFormVerticalView::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJWaveFormVerticalView>("DJWaveFormVerticalView", DJWaveFormView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJWaveFormVerticalView);

void DJWaveFormVerticalView::drawViewForTime(double)
{
    const platform::Rect world = glWorldBounds();
    const float W = std::floor(static_cast<float>(world.width));
    const float H = std::floor(static_cast<float>(world.height));
    glMatrixMode(GL_MODELVIEW);
    // OpenGL applies the last call first: the H by W strip is centred, turned, then moved back, so
    // (x, y) lands at (y, H - x). With W = 100 and H = 400, (0, 0) goes to (0, 400).
    glTranslatef(W / 2.0f, H / 2.0f, 0.0f);
    glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
    glTranslatef(-W / 2.0f, -H / 2.0f, 0.0f);
    glTranslatef((W - H) / 2.0f, (H - W) / 2.0f, 0.0f);
    const QBEyePosition eye = getEyeX();
    drawRenderer({std::ceil(world.x), std::ceil(world.y), H, W}, {eye.y, eye.x, eye.z});
}

platform::Rect DJWaveFormVerticalView::normalizedBounds() const
{
    return {0.0, 0.0, bounds().height, bounds().width};
}

platform::Point DJWaveFormVerticalView::normalizePoint(platform::Point point) const
{
    return {point.y, point.x};
}
