/*
 * Describes a font as an immutable value of family, size, bold and italic, and measures it through
 * Qt. The factories and `withSize` go through the one constructor, which replaces unusable input,
 * so the metrics can rely on a positive size. Each metric call converts the font with `toQFont`
 * and measures it on the shared text device; nothing is cached.
 */
#include "Platform/UI/Font.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/detail/QtBridge.h"
#include "Platform/UI/detail/TextDevice.h"

#include <QFontMetricsF>

#include <cmath>
#include <functional>

namespace platform {

const ClassInfo& Font::staticClassInfo()
{
    static const auto info = ClassInfo::describe<Font>("Font", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(Font);

// An empty family becomes the system one; a size that is zero, negative, infinite or not a number
// becomes 17.
Font::Font(std::string family, double pointSize, bool bold, bool italic)
    : _family(family.empty() ? std::string(kSystemFamily) : std::move(family)),
      _pointSize(std::isfinite(pointSize) && pointSize > 0.0 ? pointSize : 17.0),
      _bold(bold),
      _italic(italic)
{
}

Ref<Font> Font::systemFont(double pointSize)
{
    return make<Font>(kSystemFamily, pointSize);
}

Ref<Font> Font::boldSystemFont(double pointSize)
{
    return make<Font>(kSystemFamily, pointSize, true);
}

Ref<Font> Font::named(std::string family, double pointSize)
{
    return make<Font>(std::move(family), pointSize);
}

Ref<Font> Font::withSize(double pointSize) const
{
    return make<Font>(_family, pointSize, _bold, _italic);
}

double Font::ascender() const
{
    return QFontMetricsF(detail::toQFont(*this), &detail::textDevice()).ascent();
}

double Font::descender() const
{
    // Qt gives the descent as a positive distance below the baseline; here it is negated, so
    // depths below the baseline are negative.
    return -QFontMetricsF(detail::toQFont(*this), &detail::textDevice()).descent();
}

double Font::lineHeight() const
{
    // Qt's line spacing includes the leading, so this can exceed the ascender minus the descender.
    return QFontMetricsF(detail::toQFont(*this), &detail::textDevice()).lineSpacing();
}

std::string Font::description() const
{
    return format("<Font: %@ %.1f%@%@>", _family, _pointSize, _bold ? " bold" : "", _italic ? " italic" : "");
}

bool Font::isEqual(const Object& other) const
{
    const auto* font = dynamic_cast<const Font*>(&other);
    // Sizes are compared exactly, with no tolerance.
    return font && font->_family == _family && font->_pointSize == _pointSize && font->_bold == _bold &&
           font->_italic == _italic;
}

std::size_t Font::hash() const
{
    // Uses the same four fields as `isEqual`, so equal fonts hash alike. Bold and italic flip
    // different bits and do not cancel out.
    return std::hash<std::string>{}(_family) ^ std::hash<double>{}(_pointSize) ^ (_bold ? 1u : 0u) ^ (_italic ? 2u : 0u);
}

QFont detail::toQFont(const Font& font)
{
    // Qt substitutes another family when this one is not installed.
    QFont result(QString::fromStdString(font.family()));
    // Text devices run at 72 dots per inch, so a point is a pixel at scale 1.
    result.setPointSizeF(font.pointSize());
    result.setBold(font.isBold());
    result.setItalic(font.isItalic());
    // Without hinting, glyph shapes are not fitted to the pixel grid, so text keeps its
    // proportions across scales.
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setStyleStrategy(QFont::PreferAntialias);
    return result;
}

}  // namespace platform
