#pragma once
#include "Pellucor/look/VQMediaDetailsView.h"
#include "Platform/UI/Image.h"

#include <optional>
#include <string>

/// Draws one row of a music-library entity (an album, an artist, a genre, a playlist): an
/// optional 40-point artwork square, the title and under it the artist. No grid, no marks, no
/// full-screen layout; the theme's keys it lacks are ignored. Main thread.
class VQMediaEntityDetailsView : public VQMediaDetailsView {
    QB_OBJECT(VQMediaEntityDetailsView)
public:
    using VQMediaDetailsView::VQMediaDetailsView;

    const std::optional<std::string>& artist() const noexcept { return _artist; }
    void setArtist(std::optional<std::string> artist) { _artist = std::move(artist); }
    platform::Ref<platform::Color> artistColor() const { return _artistColor; }
    void setArtistColor(platform::Ref<platform::Color> color);
    platform::Ref<platform::Font> artistFont() const { return _artistFont; }
    void setArtistFont(platform::Ref<platform::Font> font) { _artistFont = std::move(font); }
    bool displayArtworkImage() const noexcept { return _displayArtworkImage; }
    void setDisplayArtworkImage(bool display) { _displayArtworkImage = display; }
    const platform::Ref<platform::Image>& artworkImage() const noexcept { return _artworkImage; }
    void setArtworkImage(platform::Ref<platform::Image> image) { _artworkImage = std::move(image); }
    bool usePlaceholderArtwork() const noexcept { return _usePlaceholderArtwork; }
    void setUsePlaceholderArtwork(bool use) { _usePlaceholderArtwork = use; }
    platform::Ref<platform::Image> placeholderArtworkImage() const { return _placeholderArtworkImage; }
    void setPlaceholderArtworkImage(platform::Ref<platform::Image> image) { _placeholderArtworkImage = std::move(image); }

    platform::ValueDictionary artistAttributes() const;
    /// Where the artwork, title and artist go in the present bounds (zero where none).
    void drawingRects(platform::Rect& artwork, platform::Rect& title, platform::Rect& artist) const;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

private:
    std::optional<std::string> _artist;
    platform::Ref<platform::Color> _artistColor;
    platform::Ref<platform::Font> _artistFont;
    bool _displayArtworkImage = false;
    bool _usePlaceholderArtwork = false;
    platform::Ref<platform::Image> _artworkImage;
    platform::Ref<platform::Image> _placeholderArtworkImage;
};
