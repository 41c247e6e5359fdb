#pragma once
#include "Classes/iOS/decks/QBGLTexture.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/Point.h"
#include "Platform/UI/Size.h"

namespace platform {
class GLContext;
class Image;
}  // namespace platform
class EAGLView;

/// A textured quad in the manner of a layer (position, anchor point, rotation, opacity,
/// hidden) that belongs to one GL view: it draws into that view's framebuffer and marks the
/// view dirty when a change moves or shows it. A GL view's background is one. Owned by its
/// view's owner; main thread (it makes its own context current where it issues GL commands).
class QBGLLayer : public platform::Object {
    QB_OBJECT(QBGLLayer)
public:
    /// A layer of `image` for `view`, the image's lower left corner at the origin.
    static platform::Ref<QBGLLayer> layerWithImage(const platform::Image& image, EAGLView& view);
    /// A layer showing a busy wheel drawn at `pixels` for `view`.
    static platform::Ref<QBGLLayer> loadingLayerForSize(platform::Size pixels, EAGLView& view);
    ~QBGLLayer() override;

    /// A new texture from `image` (the old one deleted); the view is marked dirty.
    void updateLayerWithNewImage(const platform::Image& image);
    /// Deletes the texture.
    void deleteTexture();
    /// Draws the layer unless hidden (the context made current first).
    void drawLayer();

    /// Where the anchor point goes, in framebuffer pixels.
    platform::Point position() const noexcept { return m_position; }
    void setPosition(platform::Point position);
    bool hidden() const noexcept { return m_hidden; }
    void setHidden(bool hidden);
    /// Degrees, clockwise on screen.
    float rotation() const noexcept { return m_rotation; }
    void setRotation(float degrees);
    platform::Point anchorPoint() const noexcept { return m_anchorPoint; }
    void setAnchorPoint(platform::Point anchor);
    /// Changing it does not redraw the view by itself.
    float opacity() const noexcept { return m_opacity; }
    void setOpacity(float opacity);
    const platform::Ref<platform::GLContext>& context() const noexcept { return m_glContext; }
    platform::Size imgSize() const noexcept { return m_texture.usedImageSize; }
    const QBGLTexture& texture() const noexcept { return m_texture; }
    /// Makes the layer's context current.
    void setCurrentContext();

    /// Use the class operations; public for `make`.
    QBGLLayer(const platform::Image& image, EAGLView& view);

private:
    void markContainerDirty();

    QBGLTexture m_texture;
    platform::Point m_position;
    float m_rotation = 0.0f;
    bool m_hidden = false;
    platform::Weak<EAGLView> m_containerView;
    platform::Point m_anchorPoint{0.5, 0.5};
    float m_opacity = 1.0f;
    platform::Ref<platform::GLContext> m_glContext;
};
