#include "Platform/UI/SegmentedControl.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"

namespace platform {

const ClassInfo& SegmentedControl::staticClassInfo()
{
    static const auto info = ClassInfo::describe<SegmentedControl>("SegmentedControl", Control::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(SegmentedControl);

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : _tint(Color::rgb(0.0, 0.48, 1.0))
{
    layer()->setBorderWidth(1);
    layer()->setCornerRadius(4);
    setClipsToBounds(true);
    setTitles(std::move(titles));
}

std::string SegmentedControl::titleForSegmentAtIndex(std::size_t index) const
{
    return index < _segments.size() ? _segments[index]->titleForState(ControlState::normal).value_or(std::string()) : std::string();
}

Ref<Button> SegmentedControl::segment(std::size_t index) const
{
    return index < _segments.size() ? _segments[index] : nullptr;
}

void SegmentedControl::setTitles(std::vector<std::string> titles)
{
    for (const auto& segment : _segments) segment->removeFromSuperview();
    _segments.clear();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto segment = make<Button>();
        segment->setTag(static_cast<std::int64_t>(i));
        segment->setTitle(titles[i], ControlState::normal);
        segment->titleLabel()->setFont(Font::systemFont(13));
        segment->addTarget(*this, &SegmentedControl::segmentTapped, ControlEvent::touchUpInside);
        addSubview(segment);
        _segments.push_back(segment);
    }
    if (_selected >= static_cast<std::int64_t>(_segments.size())) _selected = kNoSegment;
    showSelection();
    setNeedsLayout();
}

void SegmentedControl::setSelectedSegmentIndex(std::int64_t index)
{
    _selected = index >= 0 && index < static_cast<std::int64_t>(_segments.size()) ? index : kNoSegment;
    showSelection();
}

void SegmentedControl::setTintColor(Ref<Color> color)
{
    _tint = std::move(color);
    showSelection();
}

void SegmentedControl::segmentTapped(Control& sender)
{
    if (sender.tag() == _selected) return;
    setSelectedSegmentIndex(sender.tag());
    sendActionsForControlEvents(ControlEvent::valueChanged);
}

void SegmentedControl::showSelection()
{
    layer()->setBorderColor(_tint);
    for (const auto& segment : _segments) {
        const bool selected = segment->tag() == _selected;
        segment->setSelected(selected);
        segment->setBackgroundColor(selected ? _tint : Color::clearColor());
        segment->setTitleColor(selected ? Color::whiteColor() : _tint, ControlState::normal);
    }
}

void SegmentedControl::layoutSubviews()
{
    if (_segments.empty()) return;
    const Rect box = bounds();
    const double width = box.width / static_cast<double>(_segments.size());
    for (std::size_t i = 0; i < _segments.size(); ++i) _segments[i]->setFrame({width * static_cast<double>(i), 0, width, box.height});
}

}  // namespace platform
