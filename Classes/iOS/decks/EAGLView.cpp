#include "Classes/iOS/decks/EAGLView.h"

#include "Classes/core/QBImageUtilities.h"
#include "Classes/iOS/decks/QBGLLayer.h"

#include "Platform/Foundation/Date.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"

#include <GLES/gl.h>

const platform::ClassInfo& EAGLView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<EAGLView>("EAGLView", AppleEAGLView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(EAGLView);

EAGLView::~EAGLView() = default;

void EAGLView::awakeFromNib()
{
    AppleEAGLView::awakeFromNib();
    setNeedsRedraw(true);
}

void EAGLView::updateDrawing()
{
    updateVariarbles();
    if (!m_needsRedraw) return;
    // Without a framebuffer the view stays dirty and is tried again at the next frame.
    if (!setFramebuffer()) return;
    if (!m_glContentInitialized) initGLContent();
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    setupProjectionParams();
    if (!m_bgTexture) loadBackgroundTexture();
    if (m_bgTexture) m_bgTexture->drawLayer();
    if (!m_glElementsInitialized && initGLElements()) m_glElementsInitialized = true;
    if (m_glElementsInitialized) drawViewForTime(platform::Date::now().timeIntervalSinceReferenceDate());
    presentFramebuffer();
    m_needsRedraw = false;
}

void EAGLView::initGLContent()
{
    m_bgTexture = nullptr;
    m_glContentInitialized = true;
    setNeedsRedraw(true);
}

void EAGLView::loadBackgroundTexture()
{
    if (!m_backgroundImageView) return;
    const platform::Ref<platform::Image> image = m_backgroundImageView->image();
    if (!image || image->isEmpty()) return;
    dropBackgroundLayer();
    const double s = contentScaleFactor();
    const auto k = static_cast<float>(image->scale());
    const platform::Rect r = convertRectToView(bounds(), m_backgroundImageView.get());
    platform::Ref<platform::Image> crop = image->subImage({r.x * k, r.y * k, r.width * k, r.height * k});
    if (!crop || crop->isEmpty()) return;
    if (k != s) crop = QBImageUtilities::copyCGImageResizedWithFactor(crop.get(), static_cast<float>(s / k));
    if (!crop || crop->isEmpty()) return;
    m_bgTexture = QBGLLayer::layerWithImage(*crop, *this);
}

void EAGLView::setBackgroundImageView(platform::Ref<platform::ImageView> view)
{
    if (view == m_backgroundImageView) return;
    m_backgroundImageView = std::move(view);
    setNeedsRedraw(true);
}

void EAGLView::dropBackgroundLayer()
{
    if (!m_bgTexture) return;
    m_bgTexture->deleteTexture();
    m_bgTexture = nullptr;
}

void EAGLView::setFrame(platform::Rect frame)
{
    AppleEAGLView::setFrame(frame);
    if (m_bgTexture) {
        dropBackgroundLayer();
        setNeedsRedraw(true);
    }
}
