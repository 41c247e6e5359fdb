/*
 * Keeps a title, colour, image and background per control state and copies the entries for the
 * current state into a background view, a label and an image view. Changes to this content and
 * changes of state go through `updateLooks`, which fills the subviews and asks for layout;
 * `layoutSubviews` then places them. The label and the image view are made inside const getters,
 * which call `updateLooks` again so that a new view gets its content at once. `sizeThatFits`
 * measures from the same tables without moving anything.
 */
#include "Platform/UI/Button.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

#include <algorithm>
#include <cmath>

namespace platform {

const ClassInfo& Button::staticClassInfo()
{
    static const auto info =
        ClassInfo::describe<Button>("Button", Control::staticClassInfo())
            .property(kContentEdgeInsets, &Button::contentEdgeInsets, &Button::setContentEdgeInsets)
            .property(kTitleEdgeInsets, &Button::titleEdgeInsets, &Button::setTitleEdgeInsets)
            .property(kImageEdgeInsets, &Button::imageEdgeInsets, &Button::setImageEdgeInsets)
            .readOnly(kTitleLabel, &Button::titleLabel)
            .readOnly(kImageView, &Button::imageView)
            .readOnly(kCurrentTitle, &Button::currentTitle)
            .property(kTitle, &Button::normalTitle, &Button::setNormalTitle)
            .readOnly(kCurrentImage, &Button::currentImage);
    return info;
}

QB_REGISTER_CLASS(Button);

Button::Button() : Button(Rect{}) {}

// The background view is made here, ahead of the label and the image view, so that it lies behind
// them. `updateLooks` and `layoutSubviews` use it without a null check.
Button::Button(Rect frame) : Control(frame)
{
    setOpaque(false);
    _backgroundView = make<ImageView>();
    addSubview(_backgroundView);
}

Ref<Label> Button::titleLabel() const
{
    if (!_titleLabel) {
        // The member is set before `updateLooks` runs: the nested call then finds a label and
        // doesn't ask for another, which would recurse without end.
        _titleLabel = make<Label>();
        _titleLabel->setFont(Font::systemFont(15.0));
        _titleLabel->setTextAlignment(TextAlignment::center);
        const_cast<Button*>(this)->addSubview(_titleLabel);
        const_cast<Button*>(this)->updateLooks();
    }
    return _titleLabel;
}

Ref<ImageView> Button::imageView() const
{
    // Asking for the view makes it even when the current state has no image. As in `titleLabel`,
    // the member must be set before `updateLooks`.
    if (!_imageView) {
        _imageView = make<ImageView>();
        _imageView->setContentMode(ContentMode::center);
        const_cast<Button*>(this)->addSubview(_imageView);
        const_cast<Button*>(this)->updateLooks();
    }
    return _imageView;
}

void Button::setTitle(std::optional<std::string> title, std::uint64_t state)
{
    _titles.set(state, std::move(title));
    updateLooks();
}

void Button::setTitleColor(Ref<Color> color, std::uint64_t state)
{
    // A null colour is passed on as nullopt. An optional holding a null reference would get past
    // `value_or` in `currentTitleColor` and hide the white default.
    _titleColors.set(state, color ? std::optional<Ref<Color>>(std::move(color)) : std::nullopt);
    updateLooks();
}

Ref<Color> Button::titleColorForState(std::uint64_t state) const
{
    return _titleColors.exact(state).value_or(nullptr);
}

void Button::setImage(Ref<Image> image, std::uint64_t state)
{
    _images.set(state, image ? std::optional<Ref<Image>>(std::move(image)) : std::nullopt);
    updateLooks();
}

Ref<Image> Button::imageForState(std::uint64_t state) const
{
    return _images.exact(state).value_or(nullptr);
}

void Button::setBackgroundImage(Ref<Image> image, std::uint64_t state)
{
    _backgroundImages.set(state, image ? std::optional<Ref<Image>>(std::move(image)) : std::nullopt);
    updateLooks();
}

Ref<Image> Button::backgroundImageForState(std::uint64_t state) const
{
    return _backgroundImages.exact(state).value_or(nullptr);
}

std::string Button::currentTitle() const
{
    return _titles.current(state()).value_or(std::string());
}

Ref<Color> Button::currentTitleColor() const
{
    return _titleColors.current(state()).value_or(Color::whiteColor());
}

Ref<Image> Button::currentImage() const
{
    return _images.current(state()).value_or(nullptr);
}

Ref<Image> Button::currentBackgroundImage() const
{
    return _backgroundImages.current(state()).value_or(nullptr);
}

void Button::setContentEdgeInsets(EdgeInsets insets)
{
    _contentInsets = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets)
{
    _titleInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets)
{
    _imageInsets = insets;
    setNeedsLayout();
}

void Button::stateDidChange()
{
    updateLooks();
}

void Button::updateLooks()
{
    _backgroundView->setImage(currentBackgroundImage());
    const std::string title = currentTitle();
    // A label is made only for a title that isn't empty, but an existing one is filled in any
    // case, so that an earlier state's text doesn't stay behind.
    if (_titleLabel || !title.empty()) {
        const Ref<Label> label = _titleLabel ? _titleLabel : titleLabel();
        label->setText(title);
        label->setTextColor(currentTitleColor());
    }
    if (_imageView || currentImage()) (_imageView ? _imageView : imageView())->setImage(currentImage());
    setNeedsLayout();
}

void Button::layoutSubviews()
{
    const Rect box = bounds();
    _backgroundView->setFrame(box);
    const Rect content = box.inset(_contentInsets);
    const Ref<Image> image = currentImage();
    const Size imageSize = image ? image->size() : Size{};
    Size titleSize;
    if (_titleLabel && !_titleLabel->text().empty()) {
        titleSize = _titleLabel->sizeThatFits({0.0, 0.0});
        // The title gives way to the image: with 100 of content width and an image 30 wide, a
        // title of 90 is cut to 70. An image wider than the content leaves 0, not a negative
        // width.
        titleSize.width = std::min(titleSize.width, std::max(0.0, content.width - imageSize.width));
    }
    // Image and title are centred as one block: for content from 0 to 200, an image of 20 and a
    // title of 60, the block starts at 100 - 40 = 60 and the title at 80. Half the difference of
    // opposite insets is then added, so a left title inset of 10 moves the title to 85.
    const double left = content.midX() - (imageSize.width + titleSize.width) / 2.0;
    if (_imageView) {
        _imageView->setFrame({std::round(left + (_imageInsets.left - _imageInsets.right) / 2.0),
                              std::round(content.midY() - imageSize.height / 2.0 + (_imageInsets.top - _imageInsets.bottom) / 2.0),
                              imageSize.width, imageSize.height});
    }
    if (_titleLabel) {
        _titleLabel->setFrame({std::round(left + imageSize.width + (_titleInsets.left - _titleInsets.right) / 2.0),
                               std::round(content.midY() - titleSize.height / 2.0 + (_titleInsets.top - _titleInsets.bottom) / 2.0),
                               titleSize.width, titleSize.height});
    }
}

// The proposed size isn't used. Widths add up and heights take the larger, as the parts sit side
// by side: 20 of image, 60 of title and insets of 10 and 10 give 100, unless the background image
// is wider. Title and image insets only shift their parts and don't count.
Size Button::sizeThatFits(Size) const
{
    const Ref<Image> image = currentImage();
    const Size imageSize = image ? image->size() : Size{};
    const Size titleSize = _titleLabel && !_titleLabel->text().empty() ? _titleLabel->sizeThatFits({0.0, 0.0}) : Size{};
    const Ref<Image> background = currentBackgroundImage();
    const Size backgroundSize = background ? background->size() : Size{};
    return {std::max(backgroundSize.width, imageSize.width + titleSize.width + _contentInsets.left + _contentInsets.right),
            std::max(backgroundSize.height,
                     std::max(imageSize.height, titleSize.height) + _contentInsets.top + _contentInsets.bottom)};
}

}  // namespace platform
