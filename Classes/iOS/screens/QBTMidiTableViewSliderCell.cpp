/*
 * Pairs a slider with a label that spells out its value. The constructor wires the slider's
 * changes to `sliderChanged`, which hands the whole number to the owner's handler and then
 * rewrites the label; `setValue` goes from code to slider and label. The suffix is read only while
 * the label is being written, so it has to be set before the value.
 */
#include "Classes/iOS/screens/QBTMidiTableViewSliderCell.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Slider.h"

#include <cmath>
#include <cstdio>

const platform::ClassInfo& QBTMidiTableViewSliderCell::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBTMidiTableViewSliderCell>("QBTMidiTableViewSliderCell", platform::TableViewCell::staticClassInfo());
    return info;
}

QBTMidiTableViewSliderCell::QBTMidiTableViewSliderCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::CellStyle::defaultStyle, std::move(reuseIdentifier))
{
    setSelectionStyle(platform::CellSelectionStyle::none);
    _slider = platform::make<platform::Slider>();
    _slider->setTag(kSliderTag);
    _slider->setOpaque(false);
    _slider->addTarget(*this, &QBTMidiTableViewSliderCell::sliderChanged, platform::ControlEvent::valueChanged);
    contentView()->addSubview(_slider);
    _label = platform::make<platform::Label>();
    _label->setTag(kLabelTag);
    _label->setFont(platform::Font::systemFont(14.0));
    _label->setTextAlignment(platform::TextAlignment::right);
    _label->setTextColor(platform::Color::white(0.33));
    _label->setBackgroundColor(platform::Color::clearColor());
    _label->setOpaque(false);
    contentView()->addSubview(_label);
}

float QBTMidiTableViewSliderCell::value() const
{
    return _slider->value();
}

void QBTMidiTableViewSliderCell::setValue(float value)
{
    _slider->setValue(value);
    showValue();
}

void QBTMidiTableViewSliderCell::sliderChanged(platform::Control& /*sender*/)
{
    // The fraction is cut toward zero: 149.8 is reported as 149, the number the label then shows.
    // A cell without a handler still updates its label.
    if (_onChange) _onChange(static_cast<std::int32_t>(std::trunc(_slider->value())));
    showValue();
}

void QBTMidiTableViewSliderCell::showValue()
{
    _label->setText(std::to_string(static_cast<std::int32_t>(std::trunc(_slider->value()))) + _valueSuffix);
}

void QBTMidiTableViewSliderCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    const platform::Rect box = contentView()->bounds();
    const platform::Rect area{box.x + 10.0, box.y, std::max(0.0, box.width - 20.0), box.height};
    // With bounds 320 wide from x 0, the slider takes 10 to 260 and the label 260 to 310. In a
    // narrow row the slider shrinks, to zero at worst, while the label keeps its width.
    _slider->setFrame({area.x, area.y, std::max(0.0, area.width - kLabelWidth), area.height});
    _label->setFrame({area.maxX() - kLabelWidth, area.y, kLabelWidth, area.height});
}
