#pragma once
#include "Pellucor/look/VQMediaThemeableLabel.h"
#include "Pellucor/look/VQMediaThemeableView.h"

#include "Platform/UI/Color.h"

#include <string>
#include <string_view>

/// The header between the sections of a library list: its title in a label 8 points in and 5
/// short of the right edge, centred up and down, over the background colour, with a 1-point
/// border line at the bottom and (when asked) at the top, and an inset line just below the top
/// one (or at the very top). The header's style name reaches its label too. Main thread.
class VQMediaSectionHeader : public VQMediaThemeableView {
    QB_OBJECT(VQMediaSectionHeader)
public:
    explicit VQMediaSectionHeader(platform::Rect frame = {});

    /// The header a list shows over its section titled `title`: no top border, styled by the
    /// theme's set `styleName` (none when empty), so that a new theme recolours it.
    static platform::Ref<VQMediaSectionHeader> headerWithTitle(std::string title, std::string_view styleName);

    const platform::Ref<VQMediaThemeableLabel>& label() const noexcept { return _label; }
    /// A section title's label as these headers hold it, added to `header`: clear, 8 points
    /// in and 5 short of the right edge, centred up and down.
    static platform::Ref<VQMediaThemeableLabel> addTitleLabel(platform::View& header);
    platform::Ref<platform::Color> borderColor() const { return _borderColor; }
    void setBorderColor(platform::Ref<platform::Color> color) { _borderColor = std::move(color); }
    /// The line under the top one; without it that line takes the border colour.
    platform::Ref<platform::Color> insetColor() const { return _insetColor; }
    void setInsetColor(platform::Ref<platform::Color> color) { _insetColor = std::move(color); }
    /// NO at first.
    bool drawTopBorder() const noexcept { return _drawTopBorder; }
    void setDrawTopBorder(bool draw) { _drawTopBorder = draw; }

    /// Names the header's set and its label's (hides the base's setter).
    void setThemeStyleName(const platform::Value& name);

    void layoutSubviews() override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

private:
    platform::Ref<VQMediaThemeableLabel> _label;
    platform::Ref<platform::Color> _borderColor;
    platform::Ref<platform::Color> _insetColor;
    bool _drawTopBorder = false;
};
