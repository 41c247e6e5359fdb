/*
 * Keeps a disclosure arrow near the button's bottom edge and makes room before the title for a
 * lock image. The arrow is made once on loading and placed again at each layout pass, after the
 * base class has laid out its own parts. Locking only swaps the image and the insets.
 */
#include "Classes/iOS/kit/DJTMidiBarButton.h"

#include "Platform/UI/Image.h"

const platform::ClassInfo& DJTMidiBarButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTMidiBarButton>("DJTMidiBarButton", DJTButton::staticClassInfo())
                                 .property(kLocked, &DJTMidiBarButton::isLocked, &DJTMidiBarButton::setLocked);
    return info;
}

QB_REGISTER_CLASS(DJTMidiBarButton);

void DJTMidiBarButton::awakeFromNib()
{
    if (!m_disclosureImageView) {
        m_disclosureImageView = platform::make<platform::ImageView>(platform::Image::named("midibar-disclosure"));
        addSubview(m_disclosureImageView);
    }
    DJTButton::awakeFromNib();
}

void DJTMidiBarButton::layoutSubviews()
{
    DJTButton::layoutSubviews();
    if (!m_disclosureImageView) return;
    const platform::Rect box = bounds();
    const platform::Size size = m_disclosureImageView->sizeThatFits(box.size());
    // The arrow ends 12 points above the bottom edge: in a button 100 high, an arrow 8 high starts
    // at y 80.
    const platform::Rect frame{box.midX() - size.width / 2.0, box.maxY() - size.height - 12.0, size.width, size.height};
    platform::View::performWithoutAnimation([&] { m_disclosureImageView->setFrame(frame.integral()); });
}

void DJTMidiBarButton::setLocked(bool locked)
{
    m_locked = locked;
    if (!locked) {
        setImage(nullptr);
        setTitleEdgeInsets({});
        return;
    }
    const platform::Ref<platform::Image> lock = platform::Image::named("midibar-lock");
    setImage(lock);
    // The title moves by the lock's width less 2, so a lock 14 wide gives 12; without an image the
    // inset is -2.
    setTitleEdgeInsets({0.0, lock ? lock->size().width - 2.0 : -2.0, 0.0, 0.0});
    setImageEdgeInsets({-1.0, 0.0, 0.0, 0.0});
}
