/*
 * Shifts the row's label aside while editing and shows the star in the space this frees.
 * setEditing only records the state and asks for a layout; layoutSubviews works out all positions
 * from it.
 */
#include "Classes/iOS/screens/DJTEffectTableViewCell.h"

#include "Classes/core/QBPlatformResources.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"

const platform::ClassInfo& DJTEffectTableViewCell::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTEffectTableViewCell>("DJTEffectTableViewCell", platform::TableViewCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTEffectTableViewCell);

DJTEffectTableViewCell::DJTEffectTableViewCell(std::string reuseIdentifier) : platform::TableViewCell(std::move(reuseIdentifier))
{
    _favouriteButton = platform::make<platform::Button>();
    _favouriteButton->setImage(QBPlatformResources::platformImageNamed("fx-starred-select.png"), platform::ControlState::normal);
    _favouriteButton->setImage(QBPlatformResources::platformImageNamed("fx-starred-select-active.png"), platform::ControlState::selected);
    // On the cell itself, not among the content: it comes into view as the content moves aside.
    addSubview(_favouriteButton);
}

void DJTEffectTableViewCell::setEditing(bool editing)
{
    if (_editing == editing) return;
    _editing = editing;
    setNeedsLayout();
}

void DJTEffectTableViewCell::layoutSubviews()
{
    // The base has to lay out first: the indent is added to the label's frame, and without a fresh
    // frame each pass would push the label further.
    platform::TableViewCell::layoutSubviews();
    const double indent = _editing ? kEditingIndent : 0.0;
    if (const auto label = textLabel()) {
        platform::Rect frame = label->frame();
        frame.x += indent;
        // The width shrinks by the indent, so the label's right edge stays put; a very narrow row
        // stops at zero.
        frame.width = std::max(0.0, frame.width - indent);
        label->setFrame(frame);
    }
    const double side = 26.0;
    const double contentLeading = 15.0 + indent;
    // While editing, the star starts at 15 + 38 - 27 = 26 and ends at 52, one point before the
    // content at 53. In a row 44 high its top is at (44 - 26) / 2 = 9.
    _favouriteButton->setFrame({contentLeading + kFavouriteButtonLeading, (bounds().height - side) / 2, side, side});
    _favouriteButton->setHidden(!_editing);
}
