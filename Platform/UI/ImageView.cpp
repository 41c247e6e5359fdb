/*
 * Holds a normal and a highlighted image and gives the layer whichever one applies. The setters
 * for the images and the highlight store their value under a change notice and then call show(),
 * which alone picks the layer's contents.
 */
#include "Platform/UI/ImageView.h"

#include "Platform/UI/Image.h"

namespace platform {

const ClassInfo& ImageView::staticClassInfo()
{
    static const auto info = ClassInfo::describe<ImageView>("ImageView", View::staticClassInfo())
                                 .property(kImage, &ImageView::image, &ImageView::setImage)
                                 .property(kHighlightedImage, &ImageView::highlightedImage, &ImageView::setHighlightedImage)
                                 .property(kHighlighted, &ImageView::isHighlighted, &ImageView::setHighlighted);
    return info;
}

QB_REGISTER_CLASS(ImageView);

ImageView::ImageView() : ImageView(Rect{}) {}

ImageView::ImageView(Rect frame) : View(frame)
{
    setUserInteractionEnabled(false);
    setOpaque(false);
}

ImageView::ImageView(Ref<Image> image) : ImageView(Rect{})
{
    // Must come before the move below, which empties the pointer. A null image leaves the frame at
    // zero.
    if (image) setFrame({0.0, 0.0, image->size().width, image->size().height});
    setImage(std::move(image));
}

void ImageView::setImage(Ref<Image> image)
{
    {
        // The inner block ends the notice as soon as the field is set, before the layer changes.
        const ChangeNotice notice(*this, kImage);
        _image = std::move(image);
    }
    show();
}

void ImageView::setHighlightedImage(Ref<Image> image)
{
    {
        const ChangeNotice notice(*this, kHighlightedImage);
        _highlightedImage = std::move(image);
    }
    show();
}

void ImageView::setHighlighted(bool highlighted)
{
    {
        const ChangeNotice notice(*this, kHighlighted);
        _highlighted = highlighted;
    }
    show();
}

void ImageView::setContentMode(ContentMode mode)
{
    View::setContentMode(mode);
    layer()->setContentsGravity(mode);
}

void ImageView::show()
{
    // Without a highlighted image, a highlighted view goes on showing the normal one.
    layer()->setContents(_highlighted && _highlightedImage ? _highlightedImage : _image);
}

Size ImageView::sizeThatFits(Size) const
{
    return _image ? _image->size() : Size{};
}

}  // namespace platform
