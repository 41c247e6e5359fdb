/*
 * Builds one button per title and treats the row as a single choice. Each button's tag is its
 * index, which ties a tap to _selected: segmentTapped() compares the tag, stores it through
 * setSelectedSegmentIndex() and then sends value-changed. showSelection() turns _selected and
 * _tint into colours, so a change to either has to be followed by it.
 */
#include "Platform/UI/SegmentedControl.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"

namespace platform {

namespace {

/// A segment is named for assistive technology by its title, whatever language that is in.
class SegmentButton final : public Button {
public:
    // A label supplied by the base class wins; the title steps in only when that one is empty.
    std::string accessibilityLabel() const override
    {
        std::string label = Button::accessibilityLabel();
        return label.empty() ? normalTitle() : label;
    }
};

}  // namespace

const ClassInfo& SegmentedControl::staticClassInfo()
{
    static const auto info =
        ClassInfo::describe<SegmentedControl>("SegmentedControl", Control::staticClassInfo())
            .property(
                kSegmentTitles, ValueKind::array,
                [](Object& object) {
                    ValueArray titles;
                    // titles() returns a fresh vector, so moving its strings out leaves the
                    // control's own titles untouched.
                    for (auto& title : static_cast<SegmentedControl&>(object).titles()) titles.emplace_back(std::move(title));
                    return Value(std::move(titles));
                },
                [](Object& object, const Value& value) {
                    std::vector<std::string> titles;
                    for (const Value& title : value.asArray()) titles.push_back(title.toString());
                    // Going through setTitles() rebuilds the buttons just as a direct call would.
                    static_cast<SegmentedControl&>(object).setTitles(std::move(titles));
                });
    return info;
}

QB_REGISTER_CLASS(SegmentedControl);

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : _tint(Color::rgb(0.0, 0.48, 1.0))
{
    layer()->setBorderWidth(1);
    layer()->setCornerRadius(4);
    // The segments reach the control's edges, so without clipping a coloured end segment could
    // cover the rounded corners.
    setClipsToBounds(true);
    setTitles(std::move(titles));
}

std::string SegmentedControl::titleForSegmentAtIndex(std::size_t index) const
{
    return index < _segments.size() ? _segments[index]->titleForState(ControlState::normal).value_or(std::string()) : std::string();
}

std::vector<std::string> SegmentedControl::titles() const
{
    std::vector<std::string> titles;
    for (std::size_t index = 0; index < _segments.size(); ++index) titles.push_back(titleForSegmentAtIndex(index));
    return titles;
}

Ref<Button> SegmentedControl::segment(std::size_t index) const
{
    return index < _segments.size() ? _segments[index] : nullptr;
}

void SegmentedControl::setTitles(std::vector<std::string> titles)
{
    // Clearing the vector alone would leave the old buttons behind as subviews under the new ones.
    for (const auto& segment : _segments) segment->removeFromSuperview();
    _segments.clear();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        Ref<Button> segment = make<SegmentButton>();
        // segmentTapped() and showSelection() identify the segment by this tag, so it must equal
        // the position in _segments.
        segment->setTag(static_cast<std::int64_t>(i));
        segment->setTitle(titles[i], ControlState::normal);
        segment->titleLabel()->setFont(Font::systemFont(13));
        segment->addTarget(*this, &SegmentedControl::segmentTapped, ControlEvent::touchUpInside);
        addSubview(segment);
        _segments.push_back(segment);
    }
    // The selection is kept by index, not by title: with index 2 selected, a change to three
    // titles keeps it and a change to two clears it. No action is sent either way.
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
    // The new index is stored before the actions go out, so a handler that reads
    // selectedSegmentIndex() sees the new choice.
    setSelectedSegmentIndex(sender.tag());
    sendActionsForControlEvents(ControlEvent::valueChanged);
}

void SegmentedControl::showSelection()
{
    layer()->setBorderColor(_tint);
    for (const auto& segment : _segments) {
        // With kNoSegment no tag matches, since tags start at 0, and the whole row is drawn
        // unselected.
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
    // A width of 300 with three segments gives 100 each, starting at 0, 100 and 200. Fractions are
    // not rounded.
    const double width = box.width / static_cast<double>(_segments.size());
    for (std::size_t i = 0; i < _segments.size(); ++i) _segments[i]->setFrame({width * static_cast<double>(i), 0, width, box.height});
}

}  // namespace platform
