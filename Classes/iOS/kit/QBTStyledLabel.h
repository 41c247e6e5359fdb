#pragma once

#include "Platform/Foundation/Value.h"
#include "Platform/UI/AttributedString.h"
#include "Platform/UI/ContentMode.h"
#include "Platform/UI/View.h"

/// A label that draws one line of attributed text itself, placed by its text content mode,
/// and that can show an alternate text instead (while a control is touched). Texts are plain
/// or attributed strings; plain ones take the default attributes as they are when the text
/// is set. Main thread.
class QBTStyledLabel : public platform::View {
    QB_OBJECT(QBTStyledLabel)
public:
    static inline const platform::Key kText{"text"};
    static inline const platform::Key kAlternateText{"alternateText"};
    static inline const platform::Key kDefaultAttributes{"defaultAttributes"};
    static inline const platform::Key kAlternateDefaultAttributes{"alternateDefaultAttributes"};
    static inline const platform::Key kShadowOffset{"shadowOffset"};
    static inline const platform::Key kTextContentMode{"textContentMode"};
    static inline const platform::Key kTextBounds{"textBounds"};
    static inline const platform::Key kAlternate{"alternate"};

    QBTStyledLabel() : QBTStyledLabel(platform::Rect{}) {}
    explicit QBTStyledLabel(platform::Rect frame);

    /// A string, an attributed string, or none.
    const platform::Value& text() const noexcept { return m_text; }
    /// Formats and redraws, unless `text` is the very text held already.
    void setText(const platform::Value& text);
    const platform::Value& alternateText() const noexcept { return m_alternateText; }
    void setAlternateText(const platform::Value& text);
    /// Applied to plain texts when they are set; texts set earlier keep their looks.
    const platform::ValueDictionary& defaultAttributes() const noexcept { return m_defaultAttributes; }
    void setDefaultAttributes(platform::ValueDictionary attributes) { m_defaultAttributes = std::move(attributes); }
    const platform::ValueDictionary& alternateDefaultAttributes() const noexcept { return m_alternateDefaultAttributes; }
    void setAlternateDefaultAttributes(platform::ValueDictionary attributes) { m_alternateDefaultAttributes = std::move(attributes); }
    /// A hard shadow's offset (y down); none while zero. Takes effect at the next drawing.
    platform::Size shadowOffset() const noexcept { return m_shadowOffset; }
    void setShadowOffset(platform::Size offset) { m_shadowOffset = offset; }
    platform::ContentMode textContentMode() const noexcept { return m_textContentMode; }
    void setTextContentMode(platform::ContentMode mode) { m_textContentMode = mode; }
    /// Where the text was drawn last: the text position (y up from the bottom edge) and the
    /// line's ink size.
    platform::Rect textBounds() const noexcept { return m_textBounds; }
    bool alternate() const noexcept { return m_alternate; }
    void setAlternate(bool alternate);

    /// The text as drawn: a plain string with the (alternate) default attributes, an
    /// attributed string as it is; null for anything else.
    virtual platform::Ref<platform::AttributedString> formatTextIsAlternate(const platform::Value& text, bool isAlternate) const;
    /// The plain string of the text, or none.
    platform::Value accessibilityValue() const;

    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

private:
    static bool isSameText(const platform::Value& held, const platform::Value& text);

    platform::Value m_text;
    platform::Value m_alternateText;
    platform::Ref<platform::AttributedString> m_formatedText;
    platform::Ref<platform::AttributedString> m_formatedAlternateText;
    platform::ValueDictionary m_defaultAttributes;
    platform::ValueDictionary m_alternateDefaultAttributes;
    platform::Size m_shadowOffset;
    platform::ContentMode m_textContentMode = platform::ContentMode::scaleToFill;
    platform::Rect m_textBounds;
    bool m_alternate = false;
};
