#pragma once

#include "Classes/iOS/kit/DJTThemeableButton.h"

#include <string>

/// The DJ screens' push button: a themeable button with plain accessors for its normal title
/// and its normal, highlighted and selected images. Main thread.
class DJTButton : public DJTThemeableButton {
    QB_OBJECT(DJTButton)
public:
    using DJTThemeableButton::DJTThemeableButton;
    using platform::Button::setImage;
    using platform::Button::setTitle;

    /// The normal state's title.
    std::string title() const { return titleForState(platform::ControlState::normal).value_or(std::string()); }
    /// Sets the normal state's title; a button in another state lays out again at once.
    void setTitle(const std::string& title);
    platform::Ref<platform::Image> image() const { return imageForState(platform::ControlState::normal); }
    void setImage(platform::Ref<platform::Image> image) { setImage(std::move(image), platform::ControlState::normal); }
    platform::Ref<platform::Image> highlightedImage() const { return imageForState(platform::ControlState::highlighted); }
    void setHighlightedImage(platform::Ref<platform::Image> image) { setImage(std::move(image), platform::ControlState::highlighted); }
    platform::Ref<platform::Image> selectedImage() const { return imageForState(platform::ControlState::selected); }
    void setSelectedImage(platform::Ref<platform::Image> image) { setImage(std::move(image), platform::ControlState::selected); }
};
