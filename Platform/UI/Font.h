#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"

#include <string>

namespace platform {

/// An immutable font: family, size in points, weight and slant. The system font is DejaVu
/// Sans, which the program ships through its packages, so text measures alike everywhere.
/// Shared by whoever holds it; any thread.
class PLATFORM_API Font final : public Object {
    QB_OBJECT(Font)
public:
    static constexpr const char* kSystemFamily = "DejaVu Sans";

    /// The system font at 17 points.
    Font() = default;
    Font(std::string family, double pointSize, bool bold = false, bool italic = false);

    static Ref<Font> systemFont(double pointSize);
    static Ref<Font> boldSystemFont(double pointSize);
    static Ref<Font> named(std::string family, double pointSize);

    const std::string& family() const noexcept { return _family; }
    double pointSize() const noexcept { return _pointSize; }
    bool isBold() const noexcept { return _bold; }
    bool isItalic() const noexcept { return _italic; }
    Ref<Font> withSize(double pointSize) const;

    /// Distances from the baseline in points, and the line height. Main thread (they ask the
    /// font system, which needs the GUI application object).
    double ascender() const;
    double descender() const;
    double lineHeight() const;

    std::string description() const override;
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;

private:
    std::string _family = kSystemFamily;
    double _pointSize = 17.0;
    bool _bold = false;
    bool _italic = false;
};

}  // namespace platform
