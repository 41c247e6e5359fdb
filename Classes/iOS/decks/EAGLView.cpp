#include "Classes/iOS/decks/EAGLView.h"

#include "Classes/core/QBImageUtilities.h"
#include "Classes/iOS/decks/QBGLLayer.h"

#include "Platform/Foundation/Date.h"
#include "Platform/GL/GLBlending.h"
#include "Platform/GL/GLLayer.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"

#include <GLES/gl.h>

const platform::ClassInfo& EAGLView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<EAGLView>("EAGLView", AppleEAGLView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(EAGLView);

namespace {

/// The grey the framebuffer is cleared to under the background (0.5 in each channel).
constexpr std::uint32_t kClearGrey = 0xFF808080;

/// What the framebuffer of `width` × `height` pixels shows once the background `crop` was
/// drawn: grey, the crop laid at 1:1 at its lower left corner. Null when it cannot be made.
platform::Ref<platform::Image> backdropOf(const platform::Image& crop, int width, int height)
{
    const std::unique_ptr<platform::GraphicsContext> bitmap = platform::GraphicsContext::makeBitmap(width, height);
    if (!bitmap) return nullptr;
    bitmap->setFillColor(*platform::Color::fromARGB(kClearGrey));
    bitmap->fillRect({0.0, 0.0, double(width), double(height)});
    const double w = crop.pixelWidth(), h = crop.pixelHeight();
    bitmap->drawImageInRect(crop, {0.0, double(height) - h, w, h});
    return bitmap->makeImage();
}

}  // namespace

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
    if (!m_bgTexture) loadBackgroundTexture();
    // A backdrop shows through where the drawing leaves the framebuffer transparent; without
    // one the background is drawn on grey.
    const bool backdrop = glLayer().backdrop() != nullptr;
    if (backdrop) glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    else glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    setupProjectionParams();
    if (m_bgTexture && !backdrop) m_bgTexture->drawLayer();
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
    // Drawn as a textured quad each frame, the background costs a software rasteriser more
    // than the rest of a strip. Where the GL keeps alpha as coverage, the framebuffer is left
    // transparent instead and the read-back pixels are laid over what it would have shown.
    if (platform::GLBlending::blendsAlphaApart())
        glLayer().setBackdrop(backdropOf(*crop, framebufferWidth(), framebufferHeight()));
}

void EAGLView::setBackgroundImageView(platform::Ref<platform::ImageView> view)
{
    if (view == m_backgroundImageView) return;
    m_backgroundImageView = std::move(view);
    setNeedsRedraw(true);
}

void EAGLView::dropBackgroundLayer()
{
    glLayer().setBackdrop(nullptr);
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
