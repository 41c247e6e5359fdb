#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Layer.h"

namespace platform {

/// The layer of a view that draws with OpenGL ES: a context gives a renderbuffer its storage
/// from it (its bounds times its contents scale, in pixels, 8-bit RGBA, not kept between
/// frames) and, when that renderbuffer is presented, its pixels become the layer's contents,
/// upright, as premultiplied BGRA. So a GL view is drawn like any other layer, in a window
/// and headless alike. Main thread.
class PLATFORM_API GLLayer : public Layer {
    QB_OBJECT(GLLayer)
public:
    /// Pixels per point of the storage; 1 until set.
    double contentsScale() const noexcept { return _contentsScale; }
    void setContentsScale(double scale);
    /// An opaque layer shows its pixels whatever alpha the drawing left in them (blending
    /// lowers a framebuffer's alpha where translucent marks were drawn); false until set.
    bool isOpaque() const noexcept { return _opaque; }
    void setOpaque(bool opaque) noexcept { _opaque = opaque; }
    /// The storage's size in pixels for the current bounds: each side rounded, at least 1.
    int pixelWidth() const noexcept;
    int pixelHeight() const noexcept;

    /// A picture that presented pixels are composed over (premultiplied "over") before they are
    /// shown: the drawing can then leave transparent what the backdrop shows, and the GL need
    /// not draw the backdrop each frame. Taken only at the storage's pixel size; null for none.
    const Ref<Image>& backdrop() const noexcept { return _backdrop; }
    void setBackdrop(Ref<Image> backdrop) noexcept { _backdrop = std::move(backdrop); }

    /// Shows `pixels` (at the contents scale) as the layer's contents: the context calls it
    /// when it presents the layer's renderbuffer.
    void presentPixels(Ref<Image> pixels);
    /// How many frames were presented into the layer.
    std::uint64_t presentedFrames() const noexcept { return _presentedFrames; }

private:
    Ref<Image> _backdrop;
    double _contentsScale = 1.0;
    bool _opaque = false;
    std::uint64_t _presentedFrames = 0;
};

}  // namespace platform
