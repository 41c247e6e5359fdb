/*
 * Keeps one image as a GL texture and draws it into the view it was made for. The constructor
 * uploads the image through QBGLUtilities, the setters store state, and drawLayer passes the
 * texture record to a QBGLUtilities draw. Anchor and opacity are held twice, in the layer and in
 * m_texture; drawing reads the record, so both copies must change together. Texture names belong
 * to a context, so the layer's own is made current before a texture is made, deleted or drawn.
 */
#include "Classes/iOS/decks/QBGLLayer.h"

#include "Classes/iOS/decks/EAGLView.h"
#include "Classes/iOS/decks/QBGLUtilities.h"

#include "Platform/GL/GLContext.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Path.h"

#include <GLES/gl.h>

#include <algorithm>
#include <numbers>

const platform::ClassInfo& QBGLLayer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBGLLayer>("QBGLLayer", platform::Object::staticClassInfo());
    return info;
}

QBGLLayer::QBGLLayer(const platform::Image& image, EAGLView& view) : m_containerView(&view), m_glContext(view.context())
{
    // Must come before the upload, since the new texture name belongs to whichever context is
    // current.
    setCurrentContext();
    m_texture = QBGLUtilities::textureForImage(&image);
    m_opacity = m_texture.opacity;
    // With the default anchor (0.5, 0.5), half the image size puts the lower left corner at the
    // origin: a 300 × 200 image gets position (150, 100).
    m_position = {m_texture.usedImageSize.width / 2.0, m_texture.usedImageSize.height / 2.0};
}

QBGLLayer::~QBGLLayer()
{
    deleteTexture();
    if (m_glContext) m_glContext->finish();
}

platform::Ref<QBGLLayer> QBGLLayer::layerWithImage(const platform::Image& image, EAGLView& view)
{
    return platform::make<QBGLLayer>(image, view);
}

platform::Ref<QBGLLayer> QBGLLayer::loadingLayerForSize(platform::Size pixels, EAGLView& view)
{
    const int d = static_cast<int>(pixels.width), e = static_cast<int>(pixels.height);
    // The shorter side sets the wheel's scale: for 100 × 60 pixels m is 60, so the spokes run from
    // 16.8 to 24.6 pixels off the centre and are 1.8 wide.
    const double m = std::min(d, e);
    const std::unique_ptr<platform::GraphicsContext> bitmap = platform::GraphicsContext::makeBitmap(d, e);
    if (!bitmap) return layerWithImage(platform::Image(), view);
    bitmap->clearRect({0.0, 0.0, double(d), double(e)});
    bitmap->translate(d / 2, e / 2);
    bitmap->setLineWidth(0.03 * m);
    bitmap->setRoundLineCaps(true);
    double brightness = 0.0;
    for (int spoke = 0; spoke < 24; ++spoke) {
        bitmap->setStrokeColor(*platform::Color::hsb(0.0, 0.0, brightness, 0.7));
        platform::Path line;
        line.moveTo({0.0, 0.28 * m});
        line.lineTo({0.0, 0.41 * m});
        bitmap->strokePath(line);
        // 24 turns of 15 degrees close the circle, while brightness climbs from 0 to about 0.79 at
        // the last spoke.
        bitmap->rotate(-std::numbers::pi / 12.0);
        brightness += 0.034166666666666665;
    }
    return layerWithImage(*bitmap->makeImage(), view);
}

void QBGLLayer::setCurrentContext()
{
    platform::GLContext::setCurrent(m_glContext.get());
}

void QBGLLayer::markContainerDirty()
{
    // The weak reference may outlive the view; then there is nothing to redraw.
    if (const platform::Ref<EAGLView> view = m_containerView.lock()) view->setNeedsRedraw(true);
}

void QBGLLayer::updateLayerWithNewImage(const platform::Image& image)
{
    setCurrentContext();
    QBGLUtilities::deleteTexture(m_texture);
    // The new record starts with a centred anchor, so the old one is carried over. Opacity is not:
    // it returns to the new record's 1.
    const platform::Point anchor = m_texture.anchorPoint;
    m_texture = QBGLUtilities::textureForImage(&image);
    m_texture.anchorPoint = anchor;
    m_opacity = m_texture.opacity;
    markContainerDirty();
}

void QBGLLayer::deleteTexture()
{
    setCurrentContext();
    QBGLUtilities::deleteTexture(m_texture);
    m_texture.txtName = 0;
}

void QBGLLayer::drawLayer()
{
    setCurrentContext();
    if (m_hidden) return;
    if (m_rotation == 0.0f) QBGLUtilities::drawTextureAtPosition(m_texture, m_position);
    else QBGLUtilities::drawTextureAtPositionWithRotation(m_texture, m_position, m_rotation);
}

void QBGLLayer::setPosition(platform::Point position)
{
    if (position == m_position) return;
    m_position = position;
    markContainerDirty();
}

void QBGLLayer::setHidden(bool hidden)
{
    if (hidden == m_hidden) return;
    m_hidden = hidden;
    markContainerDirty();
}

void QBGLLayer::setRotation(float degrees)
{
    if (degrees == m_rotation) return;
    m_rotation = degrees;
    markContainerDirty();
}

void QBGLLayer::setAnchorPoint(platform::Point anchor)
{
    if (anchor == m_anchorPoint) return;
    m_anchorPoint = anchor;
    m_texture.anchorPoint = anchor;
    markContainerDirty();
}

void QBGLLayer::setOpacity(float opacity)
{
    if (opacity == m_opacity) return;
    m_opacity = opacity;
    m_texture.opacity = opacity;
}
