/*
 * Lays out and draws an optional artwork square beside a title and an optional artist line.
 * Rectangles are computed afresh from the bounds on each draw, by cutting slices off the remaining
 * area, and the texts are then drawn into them using the same attributes they were measured with.
 * Colours follow the row's state through the base class.
 */
#include "Pellucor/look/VQMediaEntityDetailsView.h"

#include "Platform/UI/GraphicsContext.h"

#include <cmath>

using platform::Rect;
using platform::Ref;

const platform::ClassInfo& VQMediaEntityDetailsView::staticClassInfo()
{
    using V = VQMediaEntityDetailsView;
    static const auto info = platform::ClassInfo::describe<V>("VQMediaEntityDetailsView", VQMediaDetailsView::staticClassInfo())
                                 .property("artistColor", &V::artistColor, &V::setArtistColor)
                                 .property("artistFont", &V::artistFont, &V::setArtistFont)
                                 .property("placeholderArtworkImage", &V::placeholderArtworkImage, &V::setPlaceholderArtworkImage);
    return info;
}

QB_REGISTER_CLASS(VQMediaEntityDetailsView);

void VQMediaEntityDetailsView::setArtistColor(Ref<platform::Color> color)
{
    willChangeValueForKey(platform::Key("artistColor"));
    _artistColor = std::move(color);
    didChangeValueForKey(platform::Key("artistColor"));
    setNeedsDisplay();
}

platform::ValueDictionary VQMediaEntityDetailsView::artistAttributes() const
{
    return attributes(_artistFont, _artistColor);
}

// In a 320 by 44 view with artwork, the square lies at x 0, y 2 and the text starts at 40 + 14 =
// 54, with 266 left. With an artist, a 17-point title sits at 22 - 17 = 5 and the artist at 22; an
// inset colour moves them to 7 and 23.
void VQMediaEntityDetailsView::drawingRects(Rect& artwork, Rect& title, Rect& artist) const
{
    const Rect box = bounds();
    Rect text = box;
    artwork = {};
    // Space is reserved by the display flag, not by whether an image exists, so the text does not
    // shift when artwork arrives.
    if (_displayArtworkImage) {
        artwork = divide(text, 40, Edge::left);
        artwork.height = 40;
        artwork.y = std::floor((box.height - 40) / 2);
        divide(text, 14, Edge::left);
    }
    Rect titleArea = text;
    // This cut also shrinks the text area to the lower half, which the artist is measured in
    // below.
    if (_artist) titleArea = divide(text, box.height / 2, Edge::top);
    title = measure(this->title().value_or(std::string()), titleAttributes(), titleArea);
    if (_artist) {
        title.y = titleArea.maxY() - title.height + (insetColor() ? 2 : 0);
        artist = measure(*_artist, artistAttributes(), text);
        if (insetColor()) artist.y += 1;
    } else {
        centreVertically(title, titleArea);
        artist = {};
    }
}

void VQMediaEntityDetailsView::drawRect(platform::GraphicsContext& context, const Rect&)
{
    drawBackgroundFill(context, false);
    Rect artwork;
    Rect title;
    Rect artist;
    drawingRects(artwork, title, artist);
    const Ref<platform::Image> image = _artworkImage                                        ? _artworkImage
                                       : _usePlaceholderArtwork && _placeholderArtworkImage ? _placeholderArtworkImage
                                                                                            : nullptr;
    if (_displayArtworkImage && image) context.drawImageInRect(*image, artwork);
    // The artwork is drawn before the shadow is set, so the shadow affects the texts alone, and
    // restoring the state ends it.
    context.saveState();
    setTextShadow(context);
    if (this->title()) drawText(context, *this->title(), titleAttributes(), title);
    if (_artist) drawText(context, *_artist, artistAttributes(), artist);
    context.restoreState();
}
