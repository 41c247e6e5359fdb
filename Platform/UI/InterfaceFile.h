#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Rect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// One view of an interface file: its class, geometry, tag, the owner's outlet it fills,
/// properties set by key path, the owner's `a_` actions it sends, its binding descriptions
/// and its subviews, back to front.
struct InterfaceElement {
    std::string className;
    std::optional<Rect> frame;
    std::uint32_t autoresizingMask = 0;
    std::int64_t tag = 0;
    std::string outlet;
    std::vector<std::pair<std::string, Value>> properties;
    /// Control events (`ControlEvent` bits) and the owner's action each sends.
    std::vector<std::pair<std::uint64_t, std::string>> actions;
    /// Control key → binding description ("keyPath", "modelKeyPath", "blend", "valueTransformer").
    ValueDictionary bindings;
    std::vector<InterfaceElement> subviews;
};

/// A screen's views as data: a JSON file of our own, read and checked before any view is
/// made. The top level is `{"format": 1, "view": ELEMENT}`; an element is an object with
///
///     "class"        the view's registered class name (required)
///     "frame"        [x, y, width, height] in points
///     "autoresizing" names of `AutoresizingMask` bits, e.g. ["flexibleWidth"]
///     "tag"          an integer the owner finds the view by
///     "outlet"       the owner's property the view is stored in
///     "properties"   key path → value; {"$rect": [x, y, w, h]}, {"$point": [x, y]},
///                    {"$size": [w, h]}, {"$insets": [top, left, bottom, right]},
///                    {"$color": [r, g, b, a]} or {"$color": "#rrggbb"}, {"$image": "name.png"},
///                    {"$font": ["System" | "BoldSystem" | family, size]}; other values as
///                    JSON gives them
///     "actions"      control event name → the owner's action, e.g. {"touchUpInside": "a_toggleTools"}
///     "bindings"     control key → binding description
///     "subviews"     [ELEMENT, …]
///
/// Unknown keys, wrong kinds, action names without the "a_" prefix and nesting deeper than
/// `kMaxDepth` are errors that name the element's place in the file.
class PLATFORM_API InterfaceFile {
public:
    static constexpr int kFormat = 1;
    static constexpr int kMaxDepth = 32;
    static constexpr std::size_t kMaxElements = 4096;

    static Result<InterfaceFile> parse(std::string_view text);
    /// Reads and parses the file at `path`; the error names the path.
    static Result<InterfaceFile> read(const std::string& path);

    const InterfaceElement& root() const noexcept { return _root; }
    /// Every non-zero tag in the file, in file order.
    std::vector<std::int64_t> tags() const;

private:
    explicit InterfaceFile(InterfaceElement root) : _root(std::move(root)) {}

    InterfaceElement _root;
};

}  // namespace platform
