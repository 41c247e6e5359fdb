#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Rect.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Color;
class Label;
class View;
}  // namespace platform
class DJTStyledStateButton;

/// What the small deck panels share, built in code: the binding descriptions their controls
/// carry (bound per deck when a panel comes on screen), their buttons and labels, and their
/// colours. Class operations only; main thread.
class DJTPanelControls {
public:
    DJTPanelControls() = delete;

    /// The panels' background: hue 2/3, saturation 0.02, brightness 0.96.
    static platform::Ref<platform::Color> panelBackgroundColor();
    /// A styled button's colour while pressed (hue 0.616, saturation 0.222, brightness 0.279).
    static platform::Ref<platform::Color> highlightedButtonColor();

    /// Describes a binding of `control`'s `controlKey` (none: the control's touches only) to
    /// the control-model `keyPath`, shown from the model's `modelKeyPath` when one is given.
    static void declareControlModelBinding(platform::Object& control, const std::optional<std::string>& controlKey,
                                           const std::string& keyPath, const std::optional<std::string>& modelKeyPath = {},
                                           std::optional<bool> blend = {});
    /// Describes a binding of `control`'s `controlKey` to the model's `modelKeyPath`, through the
    /// value transformer registered as `transformerName` when one is named.
    static void declareModelBinding(platform::Object& control, const std::string& controlKey, const std::string& modelKeyPath,
                                    const std::string& transformerName = {});

    /// A panel button: dark, its title white, tagged `tag`.
    static platform::Ref<DJTStyledStateButton> button(const std::string& title, platform::Rect frame, std::int64_t tag);
    /// A label of the panels: centred, dark on clear.
    static platform::Ref<platform::Label> label(const std::string& text, platform::Rect frame, double size, bool bold);
    /// Gives the styled buttons among `tags` in `root` the highlighted colour for `state`.
    static void colourButtons(platform::View& root, std::initializer_list<std::int64_t> tags, std::uint64_t state);
    /// Gives every styled button directly in `root` the highlighted colour.
    static void colourDirectButtons(platform::View& root);

    /// A row of buttons of which one is chosen, as a navigation bar's title: segment i is
    /// tagged i, each as wide as its title; a tap chooses it and calls `chosen` with its index.
    static platform::Ref<platform::View> segmentedChooser(const std::vector<std::string>& titles,
                                                          std::function<void(std::int64_t)> chosen);
    /// Marks segment `index` of a chooser as the chosen one (none for an index outside it).
    static void chooseSegment(platform::View& chooser, std::int64_t index);
    /// The chosen segment's index, or -1.
    static std::int64_t chosenSegment(const platform::View& chooser);
};
