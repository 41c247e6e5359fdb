#pragma once
#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Rect.h"

#include <cstdint>
#include <string>

namespace platform {
class Color;
class Label;
class View;
}  // namespace platform
class DJTStyledStateButton;

/// The look the tool pages give their panels, labels and buttons in code: the panel colour
/// of the view mode (lighter under a waveform), the label colour, the styled buttons'
/// highlight and the glow of a selected toolbar button. Class operations only; main thread.
class DJTToolPageStyle {
public:
    DJTToolPageStyle() = delete;

    /// The panel background: hue 220°, alpha 0.95, saturation and brightness 0.2 and 0.4 in
    /// the waveform looks (modes 1 and 3), 0.25 and 0.25 otherwise.
    static platform::Ref<platform::Color> panelBackground(std::int32_t viewMode);
    /// Label text: hue 220°, saturation 0.2, brightness 0.4.
    static platform::Ref<platform::Color> labelText();
    /// A clear button that darkens to the panel colour while pressed.
    static void styleButton(DJTStyledStateButton& button);
    /// The blue glow of a selected (and selected, pressed) toolbar button.
    static void glowWhenSelected(DJTStyledStateButton& button);

    /// A page's parts, as its interface file would hold them.
    static platform::Ref<DJTStyledStateButton> button(platform::Rect frame, std::int64_t tag, const std::string& title);
    static platform::Ref<platform::Label> label(platform::Rect frame, const std::string& text, double fontSize = 11);
    static platform::Ref<platform::View> panel(platform::Rect frame, std::int64_t tag = 0);
    /// Gives every direct subview of `root` its look: labels the label colour, plain views
    /// (and the view tagged 102) the panel colour, styled buttons the styled colours.
    static void colourSubviews(platform::View& root, std::int32_t viewMode);
    /// Whether `view` is exactly a plain view, not one of its subclasses.
    static bool isPlainView(const platform::View& view);
};
