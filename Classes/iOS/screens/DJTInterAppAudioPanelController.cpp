/*
 * Builds a fixed panel of 320 by 200 points in code, with a time label, three transport buttons
 * and a message. loadView makes the views and gives them tags; viewDidLoad finds the play and
 * record buttons again by those tags to add pictures, then sizes the popover from the finished
 * view. No state is kept between the two beyond the view tree itself.
 */
#include "Classes/iOS/screens/DJTInterAppAudioPanelController.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"

namespace {

std::string hostText(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

}  // namespace

const platform::ClassInfo& DJTInterAppAudioPanelController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTInterAppAudioPanelController>(
        "DJTInterAppAudioPanelController", platform::ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTInterAppAudioPanelController);

void DJTInterAppAudioPanelController::loadView()
{
    auto root = platform::make<platform::View>(platform::Rect{0.0, 0.0, 320.0, 200.0});
    root->setBackgroundColor(platform::Color::hsb(2.0 / 3.0, 0.02, 0.96, 1.0));
    auto time = platform::make<platform::Label>(platform::Rect{20.0, 20.0, 280.0, 30.0});
    time->setTag(kTimeLabelTag);
    time->setFont(platform::Font::boldSystemFont(22.0));
    time->setTextAlignment(platform::TextAlignment::center);
    time->setText("--:--");
    root->addSubview(time);
    // Three buttons 50 wide at steps of 65 stand at x 70, 135 and 200. The last ends at 250, which
    // leaves 70 points free on either side of the 320.
    const std::pair<std::int64_t, const char*> buttons[] = {{2, "⏮"}, {kPlayButtonTag, "▶"}, {kRecordButtonTag, "●"}};
    double x = 70.0;
    for (const auto& [tag, title] : buttons) {
        auto button = platform::make<platform::Button>(platform::Rect{x, 60.0, 50.0, 44.0});
        button->setTag(tag);
        button->setTitle(std::string(title), platform::ControlState::normal);
        button->setTitleColor(platform::Color::white(0.3), platform::ControlState::normal);
        button->setEnabled(false);
        root->addSubview(button);
        x += 65.0;
    }
    // The casts are unchecked and the lookup result is dereferenced at once, so these lines have
    // to follow the loop that adds the buttons, and the tags must match those in its list.
    static_cast<platform::Button&>(*root->viewWithTag(2)).addTarget(*this, &DJTInterAppAudioPanelController::a_rewind,
                                                                    platform::ControlEvent::touchUpInside);
    static_cast<platform::Button&>(*root->viewWithTag(kPlayButtonTag))
        .addTarget(*this, &DJTInterAppAudioPanelController::a_togglePlay, platform::ControlEvent::touchUpInside);
    static_cast<platform::Button&>(*root->viewWithTag(kRecordButtonTag))
        .addTarget(*this, &DJTInterAppAudioPanelController::a_toggleRecord, platform::ControlEvent::touchUpInside);
    auto message = platform::make<platform::Label>(platform::Rect{20.0, 116.0, 280.0, 70.0});
    message->setTag(kMessageLabelTag);
    // Zero lets the text wrap onto as many lines as it needs.
    message->setNumberOfLines(0);
    message->setTextAlignment(platform::TextAlignment::center);
    message->setTextColor(platform::Color::white(0.35));
    message->setText(hostText("interAppAudioNotAvailable"));
    root->addSubview(message);
    setView(root);
}

void DJTInterAppAudioPanelController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    setTitle(hostText("Inter-App Audio Host"));
    // No host to switch to: the button stands as the panel has it, switched off.
    auto open = platform::make<platform::BarButtonItem>(hostText("Open"), platform::BarButtonItem::Style::plain, nullptr, std::string());
    // The item was made with no target and an empty action name, so no method of this panel is
    // tied to it.
    navigationItem()->setRightBarButtonItem(open);
    // The picture belongs to the combination of selected and highlighted, not to either state
    // alone. Should the tag lead to something other than a button, the cast gives null and the
    // picture is left out.
    if (const auto play = platform::dynamicRefCast<platform::Button>(view()->viewWithTag(kPlayButtonTag)))
        play->setImage(platform::Image::named("icon-iaa-pause-pressed.png"), platform::ControlState::selected | platform::ControlState::highlighted);
    if (const auto record = platform::dynamicRefCast<platform::Button>(view()->viewWithTag(kRecordButtonTag)))
        record->setImage(platform::Image::named("icon-iaa-record-active-pressed.png"),
                         platform::ControlState::selected | platform::ControlState::highlighted);
    setPreferredContentSize(view()->bounds().size());
}
