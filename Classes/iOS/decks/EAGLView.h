#pragma once
#include "Classes/iOS/decks/AppleEAGLView.h"
#include "Classes/iOS/decks/QBGLLayer.h"

#include "Platform/UI/ImageView.h"

/// A GL view with the frame contract the screens drive from their display link: a view is
/// marked dirty when what it shows changes, `updateDrawing` redraws it only when dirty (clear,
/// background, the subclass's drawing, present) and `flush` waits for its GL work. Under the
/// subclass's drawing it paints the part of a background image view that lies behind it, so
/// an opaque GL view blends into the interface around it.
///
/// How a view uses it: a subclass answers `initGLElements` (its textures, once) and
/// `drawViewForTime` (its drawing, in framebuffer pixels), and marks itself dirty with
/// `setNeedsRedraw(true)` when a value it shows changes. Its owner calls `awakeFromNib` once,
/// then, per display-link frame, `updateDrawing` on every GL view and afterwards `flush` on
/// each. Main thread.
class EAGLView : public AppleEAGLView {
    QB_OBJECT(EAGLView)
public:
    using AppleEAGLView::AppleEAGLView;
    ~EAGLView() override;

    /// The base's, then dirty.
    void awakeFromNib() override;

    bool needsRedraw() const noexcept { return m_needsRedraw; }
    void setNeedsRedraw(bool needsRedraw) noexcept { m_needsRedraw = needsRedraw; }

    /// The frame step: `updateVariarbles`, then, when dirty and the framebuffer is ready,
    /// clear to grey, projection, background, the subclass's drawing, present; clean after.
    void updateDrawing();
    /// Called at the start of every frame step, also when nothing is redrawn.
    virtual void updateVariarbles() {}
    /// Makes the subclass's textures; asked at each drawing frame until it answers true.
    virtual bool initGLElements() { return true; }
    /// Draws the subclass's content; `time` is seconds since the reference date.
    virtual void drawViewForTime(double time) {}
    /// Runs once, at the first drawing frame.
    void initGLContent();
    /// Cuts the part of the background image view's image that lies behind this view into
    /// the background layer.
    void loadBackgroundTexture();

    const platform::Ref<platform::ImageView>& backgroundImageView() const noexcept { return m_backgroundImageView; }
    /// A new background view marks the view dirty; a background layer made already stays.
    void setBackgroundImageView(platform::Ref<platform::ImageView> view);
    /// The background layer, or null until the first drawing frame with a background image.
    const platform::Ref<QBGLLayer>& backgroundLayer() const noexcept { return m_bgTexture; }

    /// Drops the background layer (it is cut again at the next drawing frame) and marks dirty.
    void setFrame(platform::Rect frame) override;

private:
    void dropBackgroundLayer();

    platform::Ref<QBGLLayer> m_bgTexture;
    bool m_needsRedraw = false;
    platform::Ref<platform::ImageView> m_backgroundImageView;
    bool m_glContentInitialized = false;
    bool m_glElementsInitialized = false;
};
