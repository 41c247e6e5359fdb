#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Immutable text whose runs carry attributes: a font (`Font`) under "font", a colour
/// (`Color`) under "foregroundColor", extra spacing between characters in points under
/// "kern". Text without a font is set in the system font at 12 points, without a colour in
/// black. Shared by whoever holds it; any thread (reading HTML needs the main thread).
class PLATFORM_API AttributedString final : public Object {
    QB_OBJECT(AttributedString)
public:
    static inline const std::string kFontAttribute = "font";
    static inline const std::string kForegroundColorAttribute = "foregroundColor";
    static inline const std::string kKernAttribute = "kern";

    /// One stretch of text with its attributes.
    struct Run {
        std::string text;
        ValueDictionary attributes;
        friend bool operator==(const Run&, const Run&) = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, ValueDictionary attributes = {});
    explicit AttributedString(std::vector<Run> runs);

    /// Text read from HTML: paragraphs become lines, fonts, sizes, weights, slants and colours
    /// become attributes. Nothing the markup names outside it (images, style sheets) is loaded.
    /// Main thread.
    static Ref<AttributedString> fromHTML(std::string_view html);

    /// The whole text (UTF-8).
    std::string string() const;
    const std::vector<Run>& runs() const noexcept { return _runs; }
    bool empty() const noexcept;
    /// This text followed by `other`.
    Ref<AttributedString> appending(const AttributedString& other) const;

    std::string description() const override;
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;

private:
    std::vector<Run> _runs;
};

}  // namespace platform
