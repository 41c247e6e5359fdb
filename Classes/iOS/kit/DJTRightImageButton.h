#pragma once

#include "Classes/iOS/kit/DJTButton.h"
#include "Platform/UI/ImageView.h"

/// A button that shows its title first and its image after it, with an optional image of
/// its own before the title; the group stays centred. Its extra image view is made when it
/// loads from an interface file. Main thread.
class DJTRightImageButton : public DJTButton {
    QB_OBJECT(DJTRightImageButton)
public:
    using DJTButton::DJTButton;

    /// The image before the title: callers set its image and hidden flag. Null until loaded.
    const platform::Ref<platform::ImageView>& leftImageView() const noexcept { return m_leftImageView; }

    void awakeFromNib() override;
    void layoutSubviews() override;

private:
    platform::Ref<platform::ImageView> m_leftImageView;
};
