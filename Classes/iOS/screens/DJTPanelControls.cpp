/*
 * Builds the panels' buttons, labels and segmented choosers in code, and writes the descriptions
 * that controls are later bound from. The two declare functions put key paths into a control's
 * QBBinding info and stop there, without touching a model. A segmented chooser keeps its state in
 * its own views: a segment's tag is its index and its selected flag is the choice, written by
 * `chooseSegment` and read back by `chosenSegment`.
 */
#include "Classes/iOS/screens/DJTPanelControls.h"

#include "Classes/core/QBBinding.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

#include <cmath>

platform::Ref<platform::Color> DJTPanelControls::panelBackgroundColor()
{
    return platform::Color::hsb(2.0 / 3.0, 0.02, 0.96, 1.0);
}

// Shares hue 0.616 with the normal colour set in `button`; brightness drops from 0.46 to 0.279, so
// a pressed button darkens.
platform::Ref<platform::Color> DJTPanelControls::highlightedButtonColor()
{
    return platform::Color::hsb(0.616, 0.222, 0.279, 1.0);
}

void DJTPanelControls::declareControlModelBinding(platform::Object& control, const std::optional<std::string>& controlKey,
                                                  const std::string& keyPath, const std::optional<std::string>& modelKeyPath,
                                                  std::optional<bool> blend)
{
    // A control without a key has its description filed under the literal string "nil".
    const auto description = QBBinding::bindings(control)->bindingInfoForKey(controlKey.value_or("nil"));
    description->setObjectForKey(platform::Value(keyPath), "keyPath");
    // Options that were not given stay out of the dictionary, so an absent `blend` remains
    // distinct from a `blend` of false.
    if (modelKeyPath) description->setObjectForKey(platform::Value(*modelKeyPath), "modelKeyPath");
    if (blend) description->setObjectForKey(platform::Value(*blend), "blend");
}

void DJTPanelControls::declareModelBinding(platform::Object& control, const std::string& controlKey, const std::string& modelKeyPath,
                                           const std::string& transformerName)
{
    const auto description = QBBinding::bindings(control)->bindingInfoForKey(controlKey);
    description->setObjectForKey(platform::Value(modelKeyPath), "modelKeyPath");
    if (!transformerName.empty()) description->setObjectForKey(platform::Value(transformerName), "valueTransformer");
}

platform::Ref<DJTStyledStateButton> DJTPanelControls::button(const std::string& title, platform::Rect frame, std::int64_t tag)
{
    auto button = platform::make<DJTStyledStateButton>(frame);
    button->setTag(tag);
    button->setTitle(title, platform::ControlState::normal);
    button->setTitleColor(platform::Color::whiteColor(), platform::ControlState::normal);
    button->setTitleColor(platform::Color::white(1.0, 0.35), platform::ControlState::disabled);
    button->titleLabel()->setFont(platform::Font::boldSystemFont(15));
    // Set as the view's colour first, the normal colour is also every other state's until one has its own.
    const auto normal = platform::Color::hsb(0.616, 0.16, 0.46, 1.0);
    button->setBackgroundColor(normal);
    button->setBackgroundColorForState(normal, platform::ControlState::normal);
    button->updateStyle();
    return button;
}

platform::Ref<platform::Label> DJTPanelControls::label(const std::string& text, platform::Rect frame, double size, bool bold)
{
    auto label = platform::make<platform::Label>(frame);
    label->setText(text);
    label->setFont(bold ? platform::Font::boldSystemFont(size) : platform::Font::systemFont(size));
    label->setTextColor(platform::Color::white(0.12));
    label->setTextAlignment(platform::TextAlignment::center);
    label->setBackgroundColor(platform::Color::clearColor());
    label->setOpaque(false);
    // The label takes no touches of its own.
    label->setUserInteractionEnabled(false);
    return label;
}

void DJTPanelControls::colourButtons(platform::View& root, std::initializer_list<std::int64_t> tags, std::uint64_t state)
{
    // A tag with no view, or whose view is not a styled button, fails the cast and is skipped, so
    // one tag list can serve panels that lack some of the buttons.
    for (const std::int64_t tag : tags)
        if (auto* styled = dynamic_cast<DJTStyledStateButton*>(root.viewWithTag(tag).get()))
            styled->setBackgroundColorForState(highlightedButtonColor(), state);
}

void DJTPanelControls::colourDirectButtons(platform::View& root)
{
    // Looks one level down; a styled button nested inside another subview keeps its colours.
    for (const auto& subview : root.subviews())
        if (auto* styled = dynamic_cast<DJTStyledStateButton*>(subview.get()))
            styled->setBackgroundColorForState(highlightedButtonColor(), platform::ControlState::highlighted);
}

// No segment starts out selected, so `chosenSegment` gives -1 until a tap or a call to
// `chooseSegment`.
platform::Ref<platform::View> DJTPanelControls::segmentedChooser(const std::vector<std::string>& titles,
                                                                 std::function<void(std::int64_t)> chosen)
{
    auto chooser = platform::make<platform::View>();
    chooser->setBackgroundColor(platform::Color::clearColor());
    chooser->setOpaque(false);
    const auto font = platform::Font::boldSystemFont(13);
    const auto tint = platform::Color::rgb(0.0, 0.48, 1.0);
    double x = 0.0;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto segment = platform::make<DJTStyledStateButton>(platform::Rect{x, 0, 100, 29});
        segment->setTag(static_cast<std::int64_t>(i));
        segment->setTitle(titles[i], platform::ControlState::normal);
        segment->titleLabel()->setFont(font);
        // Measured after the title and font are set, because both decide the width; the 100 points
        // given at creation are provisional. A title 40.2 points wide rounds up to 41 and gets 12
        // points on either side, making a segment of 65.
        const double width = std::ceil(segment->titleLabel()->sizeThatFits({1000, 29}).width) + 24.0;
        segment->setFrame({x, 0, width, 29});
        segment->setTitleColor(tint, platform::ControlState::normal);
        segment->setTitleColor(platform::Color::whiteColor(), platform::ControlState::selected);
        segment->setBackgroundColor(platform::Color::whiteColor());
        segment->setBackgroundColorForState(platform::Color::whiteColor(), platform::ControlState::normal);
        segment->setBackgroundColorForState(tint, platform::ControlState::selected);
        segment->layer()->setBorderColor(tint);
        segment->layer()->setBorderWidth(1);
        // The handler finds the chooser through the sender's superview rather than capturing it,
        // which would make the chooser and its segments keep each other alive. The choice is
        // marked before `chosen` runs, so a callback that asks `chosenSegment` sees the new index.
        // Tapping the segment already chosen calls it again.
        segment->addTarget(
            *segment,
            [chosen](platform::Object&, platform::Control& sender, platform::Event*) {
                if (const auto row = sender.superview()) chooseSegment(*row, sender.tag());
                if (chosen) chosen(sender.tag());
            },
            platform::ControlEvent::touchUpInside);
        chooser->addSubview(segment);
        // Neighbours overlap by one point so that their borders draw as a single line. Two
        // segments of 65 start at 0 and 64 and leave x at 128; adding the point back below gives
        // the full width of 129.
        x += width - 1.0;
    }
    chooser->setFrame({0, 0, x + 1.0, 29});
    return chooser;
}

void DJTPanelControls::chooseSegment(platform::View& chooser, std::int64_t index)
{
    // Clears the former choice in the same pass that sets the new one. `chosen` is not called from
    // here, so code can preset a segment without setting off the tap's action.
    for (const auto& segment : chooser.subviews())
        if (auto* control = dynamic_cast<platform::Control*>(segment.get())) control->setSelected(segment->tag() == index);
}

std::int64_t DJTPanelControls::chosenSegment(const platform::View& chooser)
{
    for (const auto& segment : chooser.subviews())
        if (const auto* control = dynamic_cast<const platform::Control*>(segment.get()); control && control->isSelected()) return segment->tag();
    return -1;
}
