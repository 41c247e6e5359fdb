/*
 * Lets the base class place image and title, then swaps the two while keeping their gap and outer
 * edges. An extra image that is showing goes in front, and the whole group shifts to stay centred.
 * The base layout must run first at each pass, since the swap starts from its frames.
 */
#include "Classes/iOS/kit/DJTRightImageButton.h"

#include "Platform/UI/Label.h"

const platform::ClassInfo& DJTRightImageButton::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTRightImageButton>("DJTRightImageButton", DJTButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTRightImageButton);

void DJTRightImageButton::awakeFromNib()
{
    if (!m_leftImageView) {
        m_leftImageView = platform::make<platform::ImageView>();
        addSubview(m_leftImageView);
    }
    DJTButton::awakeFromNib();
}

void DJTRightImageButton::layoutSubviews()
{
    DJTButton::layoutSubviews();
    if (!imageView()->image()) return;
    const platform::Rect image = imageView()->frame(), title = titleLabel()->frame();
    // With the image at x 10, 20 wide, and the title at 34, 60 wide, the gap is 4: the title goes
    // to 10 and the image to 74, ending at 94 as the title did.
    const double gap = title.x - image.maxX();
    platform::Rect newTitle{image.x, title.y, title.width, title.height};
    platform::Rect newImage{image.x + title.width + gap, image.y, image.width, image.height};
    platform::Rect left;
    if (m_leftImageView && m_leftImageView->image() && !m_leftImageView->isHidden()) {
        const platform::Size size = m_leftImageView->sizeThatFits(bounds().size());
        // In the same example an extra image 16 wide shifts the group by 10: it starts at 0, the
        // title at 20 and the image at 84, so the group spans 0 to 104 around the old centre, 52.
        const double shift = (gap + size.width) / 2.0;   // half the added width keeps the group centred
        newTitle.x += shift;
        newImage.x += shift;
        left = {image.x + shift - gap - size.width, bounds().height / 2.0 - size.height / 2.0, size.width, size.height};
    }
    platform::View::performWithoutAnimation([&] {
        titleLabel()->setFrame(newTitle.integral());
        imageView()->setFrame(newImage.integral());
        if (m_leftImageView) m_leftImageView->setFrame(left.integral());
    });
}
