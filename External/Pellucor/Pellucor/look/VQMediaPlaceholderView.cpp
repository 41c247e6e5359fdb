/*
 * Arranges a picture, a bold label, a plain label and a button around the middle of the view.
 * Parts are made and added as subviews when first asked for, and a layout pass asks for all four.
 * Layout runs downwards: picture and label are centred, then moved apart, the second label hangs
 * below the first, and the button comes under the texts. Each step reads frames set by the one
 * before, so the order matters.
 */
#include "Pellucor/look/VQMediaPlaceholderView.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/UI/Window.h"

#include <cmath>

using platform::Rect;
using platform::Ref;
using platform::Size;

namespace {
const platform::Key kPlaceholderImage{"image"};
const platform::Key kPlaceholderLabel{"label"};
const platform::Key kPlaceholderSubLabel{"subLabel"};
const platform::Key kPlaceholderActionButton{"actionButton"};
const platform::Key kPlaceholderImageView{"imageView"};
}  // namespace

const platform::ClassInfo& VQMediaPlaceholderView::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQMediaPlaceholderView>("VQMediaPlaceholderView", VQMediaThemeableView::staticClassInfo())
            .property(kPlaceholderImage, &VQMediaPlaceholderView::image, &VQMediaPlaceholderView::setImage)
            .property(kPlaceholderLabel, &VQMediaPlaceholderView::label, &VQMediaPlaceholderView::setLabel)
            .property(kPlaceholderSubLabel, &VQMediaPlaceholderView::subLabel, &VQMediaPlaceholderView::setSubLabel)
            .property(kPlaceholderActionButton, &VQMediaPlaceholderView::actionButton, &VQMediaPlaceholderView::setActionButton)
            .property(kPlaceholderImageView, &VQMediaPlaceholderView::imageView, &VQMediaPlaceholderView::setImageView);
    return info;
}

QB_REGISTER_CLASS(VQMediaPlaceholderView);

VQMediaPlaceholderView::VQMediaPlaceholderView(Rect frame)
{
    setFrame(frame);
}

// Asking is enough to add the image view to the view, even through a const reference; later calls
// answer the same one.
Ref<platform::ImageView> VQMediaPlaceholderView::imageView() const
{
    if (!_imageView) {
        _imageView = platform::make<platform::ImageView>();
        self().addSubview(_imageView);
    }
    return _imageView;
}

Ref<platform::Image> VQMediaPlaceholderView::image() const
{
    return imageView()->image();
}

void VQMediaPlaceholderView::setImage(Ref<platform::Image> image)
{
    imageView()->setImage(std::move(image));
    // Whether there is a picture decides where the label goes, so the whole arrangement is worked
    // out again.
    setNeedsLayout();
}

// Both labels share everything but the weight of the font. The new label is already a subview when
// it is returned, so the caller just has to store it.
Ref<VQMediaThemeableLabel> VQMediaPlaceholderView::makeLabel(bool bold) const
{
    auto label = platform::make<VQMediaThemeableLabel>();
    label->setFont(bold ? platform::Font::boldSystemFont(18) : platform::Font::systemFont(18));
    label->setTextAlignment(platform::TextAlignment::center);
    label->setNumberOfLines(0);
    label->setBackgroundColor(platform::Color::clearColor());
    label->setOpaque(false);
    self().addSubview(label);
    return label;
}

Ref<VQMediaThemeableLabel> VQMediaPlaceholderView::label() const
{
    if (!_label) _label = makeLabel(true);
    return _label;
}

Ref<VQMediaThemeableLabel> VQMediaPlaceholderView::subLabel() const
{
    if (!_subLabel) _subLabel = makeLabel(false);
    return _subLabel;
}

Ref<platform::Button> VQMediaPlaceholderView::actionButton() const
{
    if (!_actionButton) {
        // The theme is consulted once, when the button is first made; a plain button stands in
        // when there is no theme.
        const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
        _actionButton = theme ? theme->buttonWithTitle("") : platform::make<platform::Button>();
        self().addSubview(_actionButton);
    }
    return _actionButton;
}

// Changing the view through this is defined just as long as the view object itself was not created
// const.
VQMediaPlaceholderView& VQMediaPlaceholderView::self() const
{
    // The parts are made when first asked for, by the getters too.
    return const_cast<VQMediaPlaceholderView&>(*this);
}

bool VQMediaPlaceholderView::isPhoneInLandscape() const
{
    if (!platform::DeviceProfile::current().isPhone()) return false;
    // The window's shape decides, not the view's own; the view's bounds stand in until it is in a
    // window.
    const Ref<platform::Window> shown = window();
    const Rect area = shown ? shown->bounds() : bounds();
    return area.width > area.height;
}

void VQMediaPlaceholderView::layoutSubviews()
{
    const bool phoneLandscape = isPhoneInLandscape();
    const double width = bounds().width, height = bounds().height;
    // Leaves 20 points free on each side of a text as wide as the area.
    const Size textArea{width - 40, height};
    const auto centred = [&](Size size) { return Rect{(width - size.width) / 2, (height - size.height) / 2, size.width, size.height}.integral(); };

    const Ref<platform::ImageView> picture = imageView();
    const bool hasImage = picture->image() != nullptr;
    if (hasImage) {
        // Sized first, because centring uses the size the frame has after this.
        picture->sizeToFit();
        picture->setFrame(centred(picture->frame().size()));
    }
    const Ref<VQMediaThemeableLabel> title = label();
    const bool hasText = !title->text().empty();
    if (hasText) title->setFrame(centred(title->sizeThatFits(textArea)));

    // A picture or a label on its own stays centred; just the pair has to be moved apart.
    if (hasImage && hasText) {
        if (phoneLandscape && !_showImageIniPhoneLandscape) {
            // The picture gives way to the text, which moves up 20 points from the centre.
            picture->setHidden(true);
            Rect frame = title->frame();
            frame.y -= 20;
            title->setFrame(frame);
        } else {
            // Undoes the hiding of an earlier pass, for instance after the phone is turned back
            // upright.
            picture->setHidden(false);
            Rect frame = picture->frame();
            // In a view 400 high, a picture 100 high is centred at 150 and raised by 56 to 94. Its
            // bottom is then at 194 and the label starts at 204. Phone landscape raises it by a
            // fixed 44 instead.
            frame.y -= phoneLandscape ? 44 : std::floor(frame.height / 2 + 6);
            picture->setFrame(frame);
            Rect text = title->frame();
            text.y = frame.maxY() + 10;
            title->setFrame(text);
        }
    }

    const Ref<VQMediaThemeableLabel> second = subLabel();
    const bool hasSecond = !second->text().empty();
    if (hasSecond) {
        const Size size = second->sizeThatFits(textArea);
        // Hangs from the label's final frame, so this must follow the moves above. The second
        // label is not counted in the centring; it extends the group downwards.
        second->setFrame(Rect{(width - size.width) / 2, title->frame().maxY() + 15, size.width, size.height}.integral());
    }

    const Ref<platform::Button> button = actionButton();
    const auto buttonTitle = button->titleForState(platform::ControlState::normal);
    // A button without a title is neither sized nor placed.
    if (buttonTitle && !buttonTitle->empty()) {
        button->sizeToFit();
        const Size size = button->frame().size();
        // Measured from the lowest text present: a second label ending at 260 puts the button at
        // 290, or at 270 on a phone in landscape.
        const double top = (hasSecond ? second->frame().maxY() : title->frame().maxY()) + (phoneLandscape ? 10 : 30);
        button->setFrame(Rect{(width - size.width) / 2, top, size.width, size.height}.integral());
    }
}
