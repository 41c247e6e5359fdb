#pragma once

#include "Classes/iOS/kit/DJTButton.h"

#include <cstdint>
#include <string>

/// A sampler pad in one of seven colours (0 none, then orange, yellow, green, blue, purple,
/// red), its images from the main bundle by colour, edit mode and device, its title white on
/// the plain and red pads and dark on the others. Main thread.
class DJTSampleButton : public DJTButton {
    QB_OBJECT(DJTSampleButton)
public:
    static inline const platform::Key kTitle{"title"};
    static inline const platform::Key kColor{"color"};

    using DJTButton::DJTButton;

    std::int32_t color() const noexcept { return m_color; }
    /// Any integer: taken into 0..6, negative ones too.
    void setColor(std::int32_t color);
    bool editMode() const noexcept { return m_editMode; }
    void setEditMode(bool editMode);
    const std::string& imagePrefix() const noexcept { return m_imagePrefix; }
    /// The image names' prefix; set it before the colour or edit mode, which show it.
    void setImagePrefix(std::string prefix) { m_imagePrefix = std::move(prefix); }
    /// Shows the background images and title colours of the colour and mode.
    void updateImages();

    /// The image-name suffix of a colour index.
    static const char* colorSuffix(std::int32_t color);

private:
    bool m_editMode = false;
    std::int32_t m_color = 0;
    std::string m_imagePrefix;
};
