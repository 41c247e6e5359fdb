#pragma once
#include "Platform/UI/TableViewCell.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class Control;
class Slider;
}  // namespace platform

/// A row of the mapping editor with a slider and, right of it, its value as a whole number
/// followed by a suffix ("150%", "64"). Every move of the slider tells `onChange` the whole
/// value and updates the label. Main thread.
class QBTMidiTableViewSliderCell : public platform::TableViewCell {
    QB_OBJECT(QBTMidiTableViewSliderCell)
public:
    static constexpr std::int64_t kSliderTag = 1;
    static constexpr std::int64_t kLabelTag = 2;
    /// The width of the value label, in points.
    static constexpr double kLabelWidth = 50.0;

    explicit QBTMidiTableViewSliderCell(std::string reuseIdentifier);

    const platform::Ref<platform::Slider>& slider() const noexcept { return _slider; }
    const platform::Ref<platform::Label>& valueLabel() const noexcept { return _label; }
    float value() const;
    /// Moves the slider and writes the label.
    void setValue(float value);
    const std::string& valueSuffix() const noexcept { return _valueSuffix; }
    void setValueSuffix(std::string suffix) { _valueSuffix = std::move(suffix); }
    using ChangeHandler = std::function<void(std::int32_t value)>;
    void setOnChange(ChangeHandler handler) { _onChange = std::move(handler); }

    void sliderChanged(platform::Control& sender);
    void layoutSubviews() override;

private:
    void showValue();

    platform::Ref<platform::Slider> _slider;
    platform::Ref<platform::Label> _label;
    std::string _valueSuffix;
    ChangeHandler _onChange;
};
