#pragma once
#include "Pellucor/look/VQMediaDetailsView.h"
#include "Platform/UI/Image.h"

#include <optional>
#include <string>

/// Draws one track row: a 40-point artwork square, the title with the in-queue and in-history
/// marks and the explicit mark, the artist, and at the right a grid of tempo, key and
/// duration. The compact layout stacks title over artist and duration (key beside it) over
/// tempo; the full-screen layout (a wide view on a tablet, a phone in landscape) sets title
/// and artist side by side and the grid as three columns. The owner gives every text ready to
/// show; the theme gives colours, fonts and marks by their property names. The layout is
/// computed anew on each draw by `drawingRects`, which a subclass may change. Main thread.
class VQMediaObjectDetailsView : public VQMediaDetailsView {
    QB_OBJECT(VQMediaObjectDetailsView)
public:
    /// The nine places of a row; a place left at the zero rectangle is not drawn.
    struct Rects {
        platform::Rect artwork, title, artist, bpm, duration, key, queue, history, explicitContent;
    };

    using VQMediaDetailsView::VQMediaDetailsView;

    /// Shows no title, artist, duration, tempo or key: a row with nothing to show.
    void clearTexts();
    /// What a cell showing this view says to assistive technology: "Not available", title,
    /// artist, duration, tempo, spoken key, "Explicit", "Has been played", those that apply
    /// and are not empty, joined by ", ".
    std::string accessibilitySummary() const;

    const std::optional<std::string>& artist() const noexcept { return _artist; }
    void setArtist(std::optional<std::string> artist) { _artist = std::move(artist); }
    /// The tempo as shown; none hides it.
    const std::optional<std::string>& bpm() const noexcept { return _bpm; }
    void setBpm(std::optional<std::string> bpm) { _bpm = std::move(bpm); }
    const std::optional<std::string>& duration() const noexcept { return _duration; }
    void setDuration(std::optional<std::string> duration) { _duration = std::move(duration); }
    const std::optional<std::string>& key() const noexcept { return _key; }
    void setKey(std::optional<std::string> key) { _key = std::move(key); }
    /// The key as spoken; kept, not drawn.
    const std::string& accessibleKey() const noexcept { return _accessibleKey; }
    void setAccessibleKey(std::string key) { _accessibleKey = std::move(key); }
    bool highlightKey() const noexcept { return _highlightKey; }
    void setHighlightKey(bool highlight) { _highlightKey = highlight; }
    bool alwaysDisplayKey() const noexcept { return _alwaysDisplayKey; }
    void setAlwaysDisplayKey(bool always) { _alwaysDisplayKey = always; }
    bool displayArtworkImage() const noexcept { return _displayArtworkImage; }
    void setDisplayArtworkImage(bool display) { _displayArtworkImage = display; }
    const platform::Ref<platform::Image>& artworkImage() const noexcept { return _artworkImage; }
    void setArtworkImage(platform::Ref<platform::Image> image) { _artworkImage = std::move(image); }
    bool usePlaceholderArtwork() const noexcept { return _usePlaceholderArtwork; }
    void setUsePlaceholderArtwork(bool use) { _usePlaceholderArtwork = use; }
    platform::Ref<platform::Image> placeholderArtworkImage() const { return _placeholderArtworkImage; }
    void setPlaceholderArtworkImage(platform::Ref<platform::Image> image) { _placeholderArtworkImage = std::move(image); }
    bool isInQueue() const noexcept { return _inQueue; }
    void setInQueue(bool inQueue);
    bool isInHistory() const noexcept { return _inHistory; }
    void setInHistory(bool inHistory);
    bool explicitContent() const noexcept { return _explicitContent; }
    void setExplicitContent(bool explicitContent) { _explicitContent = explicitContent; }

    platform::Ref<platform::Color> artistColor() const { return _artistColor; }
    void setArtistColor(platform::Ref<platform::Color> color);
    platform::Ref<platform::Font> artistFont() const { return _artistFont; }
    void setArtistFont(platform::Ref<platform::Font> font) { _artistFont = std::move(font); }
    platform::Ref<platform::Color> artistFullScreenColor() const { return _artistFullScreenColor; }
    void setArtistFullScreenColor(platform::Ref<platform::Color> color) { _artistFullScreenColor = std::move(color); }
    platform::Ref<platform::Font> artistFullScreenFont() const { return _artistFullScreenFont; }
    void setArtistFullScreenFont(platform::Ref<platform::Font> font) { _artistFullScreenFont = std::move(font); }
    platform::Ref<platform::Color> bpmColor() const { return _bpmColor; }
    void setBpmColor(platform::Ref<platform::Color> color);
    platform::Ref<platform::Font> bpmFont() const { return _bpmFont; }
    void setBpmFont(platform::Ref<platform::Font> font) { _bpmFont = std::move(font); }
    platform::Ref<platform::Color> bpmFullScreenColor() const { return _bpmFullScreenColor; }
    void setBpmFullScreenColor(platform::Ref<platform::Color> color) { _bpmFullScreenColor = std::move(color); }
    platform::Ref<platform::Font> bpmFullScreenFont() const { return _bpmFullScreenFont; }
    void setBpmFullScreenFont(platform::Ref<platform::Font> font) { _bpmFullScreenFont = std::move(font); }
    platform::Ref<platform::Color> durationColor() const { return _durationColor; }
    void setDurationColor(platform::Ref<platform::Color> color);
    platform::Ref<platform::Font> durationFont() const { return _durationFont; }
    void setDurationFont(platform::Ref<platform::Font> font) { _durationFont = std::move(font); }
    platform::Ref<platform::Color> keyColor() const { return _keyColor; }
    void setKeyColor(platform::Ref<platform::Color> color) { _keyColor = std::move(color); }
    platform::Ref<platform::Color> keyHighlightColor() const { return _keyHighlightColor; }
    void setKeyHighlightColor(platform::Ref<platform::Color> color) { _keyHighlightColor = std::move(color); }
    platform::Ref<platform::Font> keyFont() const { return _keyFont; }
    void setKeyFont(platform::Ref<platform::Font> font) { _keyFont = std::move(font); }
    platform::Ref<platform::Image> inQueueImage() const { return _inQueueImage; }
    void setInQueueImage(platform::Ref<platform::Image> image);
    platform::Ref<platform::Image> inHistoryImage() const { return _inHistoryImage; }
    void setInHistoryImage(platform::Ref<platform::Image> image);
    platform::Ref<platform::Image> explicitContentImage() const { return _explicitContentImage; }
    void setExplicitContentImage(platform::Ref<platform::Image> image) { _explicitContentImage = std::move(image); }
    platform::Ref<platform::Image> explicitContentCompactImage() const { return _explicitContentCompactImage; }
    void setExplicitContentCompactImage(platform::Ref<platform::Image> image) { _explicitContentCompactImage = std::move(image); }

    /// A wide view on a tablet (not compact across, at least 320 points), or a phone in
    /// landscape wider than 320 points.
    bool isFullScreen() const;
    /// Whether the key column shows: the shared extended-info source supports keys, or the
    /// owner always wants it.
    bool displaysKey() const;
    /// The width of the tempo, key and duration grid, in points.
    double metadataGridWidth() const;
    platform::ValueDictionary artistAttributes() const;
    platform::ValueDictionary bpmAttributes() const;
    platform::ValueDictionary durationAttributes() const;
    platform::ValueDictionary keyAttributes() const;

    /// Fills the places the layout computes; the others keep what `rects` held.
    virtual void drawingRects(Rects& rects) const;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

private:
    const platform::Ref<platform::Image>& explicitImage(bool fullScreen) const;

    std::optional<std::string> _artist;
    std::optional<std::string> _bpm;
    std::optional<std::string> _duration;
    std::optional<std::string> _key;
    std::string _accessibleKey;
    bool _highlightKey = false;
    bool _alwaysDisplayKey = false;
    bool _displayArtworkImage = false;
    bool _usePlaceholderArtwork = false;
    bool _inQueue = false;
    bool _inHistory = false;
    bool _explicitContent = false;
    platform::Ref<platform::Image> _artworkImage;
    platform::Ref<platform::Image> _placeholderArtworkImage;
    platform::Ref<platform::Color> _artistColor;
    platform::Ref<platform::Font> _artistFont;
    platform::Ref<platform::Color> _artistFullScreenColor;
    platform::Ref<platform::Font> _artistFullScreenFont;
    platform::Ref<platform::Color> _bpmColor;
    platform::Ref<platform::Font> _bpmFont;
    platform::Ref<platform::Color> _bpmFullScreenColor;
    platform::Ref<platform::Font> _bpmFullScreenFont;
    platform::Ref<platform::Color> _durationColor;
    platform::Ref<platform::Font> _durationFont;
    platform::Ref<platform::Color> _keyColor;
    platform::Ref<platform::Color> _keyHighlightColor;
    platform::Ref<platform::Font> _keyFont;
    platform::Ref<platform::Image> _inQueueImage;
    platform::Ref<platform::Image> _inHistoryImage;
    platform::Ref<platform::Image> _explicitContentImage;
    platform::Ref<platform::Image> _explicitContentCompactImage;
};
