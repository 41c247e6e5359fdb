/*
 * Lays a row out from the right edge inwards: the accessory's margin, then the cell's own view,
 * then the detail text, with the main text label taking what remains. The base class places its
 * parts first, and this layout then narrows its text label.
 */
#include "Classes/iOS/screens/DJTPanelDetailCell.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

#include <algorithm>

const platform::ClassInfo& DJTPanelDetailCell::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTPanelDetailCell>("DJTPanelDetailCell", platform::TableViewCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTPanelDetailCell);

DJTPanelDetailCell::DJTPanelDetailCell(std::string reuseIdentifier) : platform::TableViewCell(std::move(reuseIdentifier))
{
    _detailTextLabel = platform::make<platform::Label>();
    _detailTextLabel->setFont(platform::Font::systemFont(15.0));
    _detailTextLabel->setTextColor(platform::Color::hsb(220.0 / 360.0, 0.1, 0.55));
    _detailTextLabel->setTextAlignment(platform::TextAlignment::right);
    addSubview(_detailTextLabel);
}

void DJTPanelDetailCell::setAccessoryView(platform::Ref<platform::View> view)
{
    // Setting the same view again must not remove and re-add it.
    if (_accessoryView == view) return;
    if (_accessoryView) _accessoryView->removeFromSuperview();
    _accessoryView = std::move(view);
    if (_accessoryView) addSubview(_accessoryView);
    setNeedsLayout();
}

void DJTPanelDetailCell::prepareForReuse()
{
    platform::TableViewCell::prepareForReuse();
    _detailTextLabel->setText({});
    // Goes through the setter so that the old view also leaves the cell, not just the field.
    setAccessoryView(nullptr);
    setAccessoryType(platform::CellAccessory::none);
    imageView()->setImage(nullptr);
    _selectable = true;
}

void DJTPanelDetailCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    const platform::Rect box = bounds();
    // For a 320-point row without an accessory, right starts at 305. A view 50 wide then sits at
    // 255 and moves right to 245.
    double right = box.maxX() - (accessoryType() != platform::CellAccessory::none ? 39.0 : 15.0);
    if (_accessoryView) {
        const platform::Size size = _accessoryView->frame().size();
        _accessoryView->setFrame({right - size.width, box.midY() - size.height / 2.0, size.width, size.height});
        right -= size.width + 10.0;
    }
    const platform::Rect text = textLabel()->frame();
    // The detail takes its natural width up to 60% of the space from the text's start to `right`,
    // so a long detail cannot crowd out the main text. An empty detail takes no width.
    const double detailWidth = _detailTextLabel->text().empty()
                                   ? 0.0
                                   : std::min(_detailTextLabel->sizeThatFits({box.width, box.height}).width, std::max(0.0, (right - text.x) * 0.6));
    _detailTextLabel->setFrame({right - detailWidth, 0.0, detailWidth, box.height});
    textLabel()->setFrame({text.x, text.y, std::max(0.0, right - detailWidth - 8.0 - text.x), text.height});
}
