#pragma once
#include "Pellucor/look/VQMediaTextLayoutCache.h"
#include "Pellucor/look/VQMediaThemeableView.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

#include <optional>
#include <string>

/// Draws the text of one library row itself: a title and, when there is one, a subtitle under
/// it, in the colour of the row's state (its own, the highlighted colour while selected or
/// touched, the disabled colour while the row's item cannot be used), over a background fill
/// with a 1-point line across its top. Its properties are the keys of the themes' details-view
/// sets; keys it lacks are ignored. The base of the rows' richer details views. Main thread.
class VQMediaDetailsView : public VQMediaThemeableView {
    QB_OBJECT(VQMediaDetailsView)
public:
    VQMediaDetailsView();
    explicit VQMediaDetailsView(platform::Rect frame);

    bool isSelected() const noexcept { return _selected; }
    void setSelected(bool selected);
    bool isHighlighted() const noexcept { return _highlighted; }
    void setHighlighted(bool highlighted);
    /// The row shows its edit control; the base draws nothing differently.
    bool isEditing() const noexcept { return _editing; }
    void setEditing(bool editing) { _editing = editing; }
    /// NO until the owner says the row's item can be used.
    bool isEnabled() const noexcept { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool drawBackground() const noexcept { return _drawBackground; }
    void setDrawBackground(bool draw) { _drawBackground = draw; }
    bool drawTextShadow() const noexcept { return _drawTextShadow; }
    void setDrawTextShadow(bool draw) { _drawTextShadow = draw; }

    const std::optional<std::string>& title() const noexcept { return _title; }
    void setTitle(std::optional<std::string> title) { _title = std::move(title); }
    const std::optional<std::string>& subtitle() const noexcept { return _subtitle; }
    void setSubtitle(std::optional<std::string> subtitle) { _subtitle = std::move(subtitle); }

    platform::Ref<platform::Color> titleColor() const { return _titleColor; }
    void setTitleColor(platform::Ref<platform::Color> color);
    platform::Ref<platform::Font> titleFont() const { return _titleFont; }
    void setTitleFont(platform::Ref<platform::Font> font) { _titleFont = std::move(font); }
    platform::Ref<platform::Color> subtitleColor() const { return _subtitleColor; }
    void setSubtitleColor(platform::Ref<platform::Color> color) { _subtitleColor = std::move(color); }
    platform::Ref<platform::Font> subtitleFont() const { return _subtitleFont; }
    void setSubtitleFont(platform::Ref<platform::Font> font) { _subtitleFont = std::move(font); }
    platform::Ref<platform::Color> highlightedColor() const { return _highlightedColor; }
    void setHighlightedColor(platform::Ref<platform::Color> color);
    platform::Ref<platform::Color> disabledColor() const { return _disabledColor; }
    void setDisabledColor(platform::Ref<platform::Color> color) { _disabledColor = std::move(color); }
    platform::Ref<platform::Color> backgroundFillColor() const { return _backgroundFillColor; }
    void setBackgroundFillColor(platform::Ref<platform::Color> color);
    /// The line across the top; the richer views move their text by a point or two with it.
    platform::Ref<platform::Color> insetColor() const { return _insetColor; }
    void setInsetColor(platform::Ref<platform::Color> color) { _insetColor = std::move(color); }
    platform::Ref<platform::Color> textShadowColor() const { return _textShadowColor; }
    void setTextShadowColor(platform::Ref<platform::Color> color) { _textShadowColor = std::move(color); }

    /// Puts every entry on the view by key; the set is not kept.
    void setStyles(const platform::Value& styles);

    /// The title's font and colour (attributes "font" and "foregroundColor") in the present state.
    platform::ValueDictionary titleAttributes() const;
    platform::ValueDictionary subtitleAttributes() const;

    /// The whole view: fill and top line unless selected or touched, then the texts, each on
    /// one line cut with "…", 5 points in from either side.
    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

    /// Where `divide` cuts a slice off a rectangle.
    enum class Edge { left, right, top, bottom };

protected:
    /// Cuts a slice `amount` thick off `area` along `edge` and gives it; `area` keeps the rest.
    static platform::Rect divide(platform::Rect& area, double amount, Edge edge);
    /// The rectangle `text` needs on one line within `area` (cut with "…"), at `area`'s origin.
    platform::Rect measure(const std::string& text, const platform::ValueDictionary& attributes, const platform::Rect& area) const;
    /// Moves `rect` to the vertical middle of `area`, rounded down.
    static void centreVertically(platform::Rect& rect, const platform::Rect& area);
    /// Draws `text` on one line into `rect`.
    void drawText(platform::GraphicsContext& context, const std::string& text, const platform::ValueDictionary& attributes,
                  const platform::Rect& rect) const;
    /// Whether a state colour (highlighted or disabled) takes the place of the fields' own.
    bool hasStateColor() const;
    /// Unless selected or touched: the fill, then the 1-point top line in the inset colour (or,
    /// without one, in the fill's colour when `lineWithoutInset`).
    void drawBackgroundFill(platform::GraphicsContext& context, bool lineWithoutInset) const;
    /// The text shadow of a resting row, when the view has one and draws it.
    void setTextShadow(platform::GraphicsContext& context) const;

    /// A field's colour in the present state: its own (black when none), the highlighted
    /// colour while selected or touched, the disabled colour while not enabled.
    platform::Ref<platform::Color> stateColor(const platform::Ref<platform::Color>& own) const;
    /// A field's attributes with `font` (the system font when none) and its state colour.
    platform::ValueDictionary attributes(const platform::Ref<platform::Font>& font, const platform::Ref<platform::Color>& color) const;
    /// Draws `text` on one line in `area`'s width less 10 from x + 5, its top at `top`
    /// (none: centred in the area); gives the rectangle it took.
    platform::Rect drawLine(platform::GraphicsContext& context, const std::string& text, const platform::ValueDictionary& attributes,
                            const platform::Rect& area, std::optional<double> top) const;

private:
    bool _selected = false;
    bool _highlighted = false;
    bool _editing = false;
    bool _enabled = false;
    bool _drawBackground = true;
    bool _drawTextShadow = true;
    std::optional<std::string> _title;
    std::optional<std::string> _subtitle;
    platform::Ref<platform::Color> _titleColor;
    platform::Ref<platform::Font> _titleFont;
    platform::Ref<platform::Color> _subtitleColor;
    platform::Ref<platform::Font> _subtitleFont;
    platform::Ref<platform::Color> _highlightedColor;
    platform::Ref<platform::Color> _disabledColor;
    platform::Ref<platform::Color> _backgroundFillColor;
    platform::Ref<platform::Color> _insetColor;
    platform::Ref<platform::Color> _textShadowColor;
    /// The lines measured and drawn last: a redraw of unchanged texts shapes nothing.
    mutable VQMediaTextLayoutCache _textLayouts;
};
