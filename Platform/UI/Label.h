#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/AttributedString.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/TextLayout.h"
#include "Platform/UI/View.h"

#include <string>

namespace platform {

/// A view that shows text: plain text in one font and colour, or attributed text; aligned
/// left, centred or right, centred vertically, in one line or as many as allowed (the last
/// ending in "…" when the text does not fit); with an optional hard shadow. Transparent and
/// not interactive until told otherwise. Main thread.
class PLATFORM_API Label : public View {
    QB_OBJECT(Label)
public:
    static inline const Key kText{"text"};
    static inline const Key kAttributedText{"attributedText"};
    static inline const Key kFont{"font"};
    static inline const Key kTextColor{"textColor"};
    static inline const Key kTextAlignment{"textAlignment"};
    static inline const Key kNumberOfLines{"numberOfLines"};
    static inline const Key kShadowColor{"shadowColor"};
    static inline const Key kShadowOffset{"shadowOffset"};
    static inline const Key kHighlighted{"highlighted"};
    static inline const Key kHighlightedTextColor{"highlightedTextColor"};

    Label();
    explicit Label(Rect frame);

    const std::string& text() const noexcept { return _text; }
    virtual void setText(std::string text);
    /// The attributed text when one was set, else null.
    Ref<AttributedString> attributedText() const { return _attributedText; }
    void setAttributedText(Ref<AttributedString> text);
    Ref<Font> font() const { return _font; }
    void setFont(Ref<Font> font);
    Ref<Color> textColor() const { return _textColor; }
    void setTextColor(Ref<Color> color);
    TextAlignment textAlignment() const noexcept { return _alignment; }
    void setTextAlignment(TextAlignment alignment);
    /// 0: as many as needed.
    int numberOfLines() const noexcept { return _numberOfLines; }
    void setNumberOfLines(int lines);
    Ref<Color> shadowColor() const { return _shadowColor; }
    void setShadowColor(Ref<Color> color);
    Size shadowOffset() const noexcept { return _shadowOffset; }
    void setShadowOffset(Size offset);
    bool isHighlighted() const noexcept { return _highlighted; }
    void setHighlighted(bool highlighted);
    Ref<Color> highlightedTextColor() const { return _highlightedTextColor; }
    void setHighlightedTextColor(Ref<Color> color);

    /// The text as drawn: the attributed text, or the plain text in the font and colour.
    Ref<AttributedString> displayedText() const;
    Size sizeThatFits(Size size) const override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    void changed();

    std::string _text;
    Ref<AttributedString> _attributedText;
    Ref<Font> _font;
    Ref<Color> _textColor;
    Ref<Color> _shadowColor;
    Ref<Color> _highlightedTextColor;
    Size _shadowOffset{0.0, -1.0};
    TextAlignment _alignment = TextAlignment::left;
    int _numberOfLines = 1;
    bool _highlighted = false;
};

}  // namespace platform
