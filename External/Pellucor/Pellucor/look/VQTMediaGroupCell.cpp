/*
 * Draws a table row for a media group and keeps it current while the group stays set. The setters,
 * the touch and selection overrides and the two observations lead to updateContent(), which reads
 * the title and picture anew from the group and the row's state. layoutSubviews() places the
 * picture and the text beside it.
 */
#include "Pellucor/look/VQTMediaGroupCell.h"

#include "Platform/UI/Layer.h"

#include <cmath>

using platform::Image;
using platform::Rect;
using platform::Ref;

const platform::ClassInfo& VQTMediaGroupCell::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTMediaGroupCell>("VQTMediaGroupCell", VQMediaTableViewCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTMediaGroupCell);

VQTMediaGroupCell::VQTMediaGroupCell(std::string reuseIdentifier) : VQMediaTableViewCell(std::move(reuseIdentifier))
{
    imageView()->setClipsToBounds(true);
    imageView()->layer()->setCornerRadius(5);
}

void VQTMediaGroupCell::setMediaGroup(Ref<KWCMediaGroup> group)
{
    // The old group's observations end before the new group is stored, so a reused row no longer
    // follows a group it doesn't show.
    _nameObservation.reset();
    _imageObservation.reset();
    _mediaGroup = std::move(group);
    updateContent();
    if (!_mediaGroup) return;
    // The cell holds the observations, so their callback holds the cell weakly and does nothing
    // once it is gone.
    const auto changed = [weak = platform::Weak<VQTMediaGroupCell>(this)](const platform::Change&) {
        if (const Ref<VQTMediaGroupCell> cell = weak.lock()) cell->updateContent();
    };
    _nameObservation = _mediaGroup->observe(platform::KeyPath({KWCMediaGroup::kName}), platform::Observe::none, changed);
    _imageObservation = _mediaGroup->observe(platform::KeyPath({KWCMediaGroup::kSmallImage}), platform::Observe::none, changed);
}

void VQTMediaGroupCell::setImage(Ref<Image> image)
{
    if (image == _image) return;
    _image = std::move(image);
    updateContent();
}

void VQTMediaGroupCell::setHighlightedImage(Ref<Image> image)
{
    if (image == _highlightedImage) return;
    _highlightedImage = std::move(image);
    updateContent();
}

void VQTMediaGroupCell::setHighlighted(bool highlighted)
{
    VQMediaTableViewCell::setHighlighted(highlighted);
    updateContent();
}

void VQTMediaGroupCell::setSelected(bool selected, bool animated)
{
    VQMediaTableViewCell::setSelected(selected, animated);
    updateContent();
}

void VQTMediaGroupCell::updateContent()
{
    const Ref<VQMediaDetailsView>& details = detailsView();
    details->setTitle(_mediaGroup ? std::optional<std::string>(_mediaGroup->name()) : std::nullopt);
    const Ref<Image> own = _mediaGroup ? _mediaGroup->smallImage() : nullptr;
    if (own && !own->isEmpty()) {
        imageView()->setImage(own);
    } else if (_image) {
        // The highlighted form is optional: without one, a touched row keeps the plain
        // placeholder.
        const bool touched = isHighlighted() || isSelected();
        imageView()->setImage(touched && _highlightedImage ? _highlightedImage : _image);
    }
    setNeedsLayout();
    details->setNeedsDisplay();
}

void VQTMediaGroupCell::layoutSubviews()
{
    VQMediaTableViewCell::layoutSubviews();
    const Rect box = bounds();
    const Rect picture{indentationLevel() * 5.0 + 8, std::floor((box.height - 40) / 2), 40, 40};
    imageView()->setFrame(picture.integral());
    const Rect content = contentView()->bounds();
    const double x = picture.maxX() + 8;
    // With no indentation the picture spans 8 to 48 and the text starts at 56; each level adds 5.
    // The max() calls keep the size from going negative in a very small row.
    detailsView()->setFrame({x, content.y, std::max(0.0, content.width - x), std::max(0.0, content.height - 1)});
}
