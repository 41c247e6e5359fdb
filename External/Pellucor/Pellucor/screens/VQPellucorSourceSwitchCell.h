#pragma once
#include "Pellucor/look/VQTTheme.h"

#include "Platform/UI/TableViewCell.h"

#include <string>

/// A row of the source chooser: the platform's one-line row with the source's picture and name
/// in a bold 17-point font, in the colours of the library's theme: the popover's ground, the
/// theme's text, a line between rows in its row-spacer colour, and a pressed row in its blue
/// with white text. Main thread.
class VQPellucorSourceSwitchCell final : public platform::TableViewCell {
    QB_OBJECT(VQPellucorSourceSwitchCell)
public:
    explicit VQPellucorSourceSwitchCell(std::string reuseIdentifier = {});

    /// Takes `theme`'s colours; a colour the theme lacks keeps the one the row had.
    void applyTheme(const VQTTheme& theme);
    /// The line along the row's bottom (the platform's own is switched off).
    const platform::Ref<platform::View>& separatorLine() const noexcept { return _line; }

    void layoutSubviews() override;

private:
    platform::Ref<platform::View> _line;
    platform::Ref<platform::View> _pressed;
};
