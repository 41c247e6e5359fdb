#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/View.h"

namespace platform {

/// A view that shows an image, placed by its content mode (stretched to fill by default; a
/// resizable image keeps its caps), and another image while highlighted. Not interactive
/// until told otherwise. Main thread.
class PLATFORM_API ImageView : public View {
    QB_OBJECT(ImageView)
public:
    static inline const Key kImage{"image"};
    static inline const Key kHighlightedImage{"highlightedImage"};
    static inline const Key kHighlighted{"highlighted"};

    ImageView();
    explicit ImageView(Rect frame);
    explicit ImageView(Ref<Image> image);

    Ref<Image> image() const { return _image; }
    virtual void setImage(Ref<Image> image);
    Ref<Image> highlightedImage() const { return _highlightedImage; }
    void setHighlightedImage(Ref<Image> image);
    bool isHighlighted() const noexcept { return _highlighted; }
    void setHighlighted(bool highlighted);
    void setContentMode(ContentMode mode) override;

    /// The image's size in points.
    Size sizeThatFits(Size size) const override;

private:
    void show();

    Ref<Image> _image;
    Ref<Image> _highlightedImage;
    bool _highlighted = false;
};

}  // namespace platform
