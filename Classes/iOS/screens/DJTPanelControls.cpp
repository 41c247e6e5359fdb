#include "Classes/iOS/screens/DJTPanelControls.h"

#include "Classes/core/QBBinding.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

platform::Ref<platform::Color> DJTPanelControls::panelBackgroundColor()
{
    return platform::Color::hsb(2.0 / 3.0, 0.02, 0.96, 1.0);
}

platform::Ref<platform::Color> DJTPanelControls::highlightedButtonColor()
{
    return platform::Color::hsb(0.616, 0.222, 0.279, 1.0);
}

void DJTPanelControls::declareControlModelBinding(platform::Object& control, const std::optional<std::string>& controlKey,
                                                  const std::string& keyPath, const std::optional<std::string>& modelKeyPath,
                                                  std::optional<bool> blend)
{
    const auto description = QBBinding::bindings(control)->bindingInfoForKey(controlKey.value_or("nil"));
    description->setObjectForKey(platform::Value(keyPath), "keyPath");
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
    button->setBackgroundColorForState(platform::Color::hsb(0.616, 0.16, 0.46, 1.0), platform::ControlState::normal);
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
    label->setUserInteractionEnabled(false);
    return label;
}

void DJTPanelControls::colourButtons(platform::View& root, std::initializer_list<std::int64_t> tags, std::uint64_t state)
{
    for (const std::int64_t tag : tags)
        if (auto* styled = dynamic_cast<DJTStyledStateButton*>(root.viewWithTag(tag).get()))
            styled->setBackgroundColorForState(highlightedButtonColor(), state);
}

void DJTPanelControls::colourDirectButtons(platform::View& root)
{
    for (const auto& subview : root.subviews())
        if (auto* styled = dynamic_cast<DJTStyledStateButton*>(subview.get()))
            styled->setBackgroundColorForState(highlightedButtonColor(), platform::ControlState::highlighted);
}
