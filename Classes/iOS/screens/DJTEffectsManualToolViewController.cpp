/*
 * Shows one effect slot of a deck with two ways to play it, a touch pad or a pair of sliders,
 * which take turns in the same place. loadView builds both, viewDidLoad styles them, and
 * viewWillAppear picks one from the mode stored in the user defaults. A tap on the selector goes
 * through selectToolMode as well, which shows the choice and stores it for the next appearance.
 * bindControls derives the control-model keys from the slot's name, so the same page can serve
 * different slots.
 */
#include "Classes/iOS/screens/DJTEffectsManualToolViewController.h"

#include "Classes/core/QBPlatformResources.h"
#include "Classes/effects/FX.h"
#include "Classes/effects/FXNameTransformer.h"
#include "Classes/iOS/kit/DJTSlider.h"
#include "Classes/iOS/kit/DJTSliderConfiguration.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTEffectsPadControl.h"
#include "Classes/iOS/screens/DJTEffectsPanelController.h"
#include "Classes/iOS/screens/DJTToolPageStyle.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PopoverController.h"

const platform::ClassInfo& DJTEffectsManualToolViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTEffectsManualToolViewController>(
        "DJTEffectsManualToolViewController", DJTAbstractDeckToolViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTEffectsManualToolViewController);

platform::Ref<FX> DJTEffectsManualToolViewController::fx() const
{
    // Looked up on each call by deck and slot name, and not kept, so the result is whatever the
    // deck holds at that moment.
    return DJTEffectsPanelController::slotOfDeck(turntableNumber(), fxName());
}

// In view modes 1 and 3 the arrow may only point down, which puts the panel above the title. The
// other modes allow both directions and leave the choice to the popover.
std::uint64_t DJTEffectsManualToolViewController::effectsPanelArrowDirections() const
{
    // Below the title where it fits, else above: the sheet can stand at the screen's bottom.
    return viewMode() == 1 || viewMode() == 3 ? platform::PopoverArrow::down : platform::PopoverArrow::up | platform::PopoverArrow::down;
}

void DJTEffectsManualToolViewController::a_showEffectsPanel(platform::Control& sender)
{
    DJTEffectsPanelController::presentForSlot(fx(), turntableNumber(), sender, effectsPanelArrowDirections());
}

void DJTEffectsManualToolViewController::loadView()
{
    auto root = DJTToolPageStyle::panel({0, 0, 500, 140});
    // The two backing panels go in before the controls, because later subviews are drawn over
    // earlier ones. The controls are children of the root and not of these panels, so their frames
    // are in root coordinates.
    auto left = DJTToolPageStyle::panel({6, 4, 262, 130}, 30);
    root->addSubview(left);
    auto right = DJTToolPageStyle::panel({272, 4, 222, 130}, 21);
    root->addSubview(right);
    auto selector = DJTToolPageStyle::panel({12, 8, 250, 26}, 20);
    // The tags of the two selector buttons are the mode numbers themselves, 0 for the pad and 1
    // for the sliders: a_selectToolMode passes the tag on as the mode, and selectToolMode compares
    // against it.
    selector->addSubview(DJTToolPageStyle::button({0, 0, 124, 26}, 0, "PAD"));
    selector->addSubview(DJTToolPageStyle::button({126, 0, 124, 26}, 1, "SLIDERS"));
    for (const auto& button : selector->subviews())
        static_cast<platform::Control&>(*button).addTarget(*this, &DJTEffectsManualToolViewController::a_selectToolMode,
                                                           platform::ControlEvent::touchUpInside);
    root->addSubview(selector);
    // Has the same frame as the slider holder below. Both are visible as built; selectToolMode
    // hides one of them when the page appears.
    auto pad = platform::make<DJTEffectsPadControl>(platform::Rect{12, 40, 250, 90});
    pad->setTag(4);
    root->addSubview(pad);
    // The frames inside are relative to this holder and fill its 90 points: caption to 16, slider
    // to 46, caption to 60, slider to 90.
    auto sliders = DJTToolPageStyle::panel({12, 40, 250, 90}, 5);
    sliders->addSubview(DJTToolPageStyle::label({0, 2, 250, 14}, "PARAMETER", 10));
    auto parameter = platform::make<DJTSlider>(platform::Rect{8, 16, 234, 30});
    parameter->setTag(7);
    sliders->addSubview(parameter);
    sliders->addSubview(DJTToolPageStyle::label({0, 46, 250, 14}, "WET / DRY", 10));
    auto wetDry = platform::make<DJTSlider>(platform::Rect{8, 60, 234, 30});
    wetDry->setTag(10);
    sliders->addSubview(wetDry);
    root->addSubview(sliders);
    root->addSubview(DJTToolPageStyle::button({278, 10, 40, 40}, 2, "◀"));
    auto title = DJTToolPageStyle::button({322, 10, 122, 40}, 1, "");
    title->addTarget(*this, &DJTEffectsManualToolViewController::a_showEffectsPanel, platform::ControlEvent::touchUpInside);
    root->addSubview(title);
    root->addSubview(DJTToolPageStyle::button({448, 10, 40, 40}, 3, "▶"));
    root->addSubview(DJTToolPageStyle::button({278, 60, 210, 66}, 8, "ON / OFF"));
    setView(root);
}

void DJTEffectsManualToolViewController::viewDidLoad()
{
    platform::View& root = *view();
    if (const auto pad = platform::dynamicRefCast<DJTEffectsPadControl>(root.viewWithTag(4))) {
        pad->setImage(QBPlatformResources::platformImageNamed(viewMode() == 1 ? "pad-parameter-landscape.png" : "pad-parameter.png"));
        pad->setTouchInsets({0, 24, 0, 24});
    }
    // The loop inside sees only direct children, so each holder with something to style has to be
    // listed. -1 stands for the root, which has no tag to be found by; a holder that is not there
    // is skipped.
    for (const std::int64_t tag : {std::int64_t{-1}, std::int64_t{30}, std::int64_t{5}, std::int64_t{20}, std::int64_t{21}}) {
        const platform::Ref<platform::View> holder = tag < 0 ? view() : root.viewWithTag(tag);
        if (!holder) continue;
        for (const auto& subview : holder->subviews()) {
            if (auto* label = dynamic_cast<platform::Label*>(subview.get())) label->setTextColor(DJTToolPageStyle::labelText());
            else if (subview->tag() == 102 || subview->tag() == 30 || subview->tag() == 21)
                subview->setBackgroundColor(DJTToolPageStyle::panelBackground(viewMode()));
            else if (auto* button = dynamic_cast<DJTStyledStateButton*>(subview.get())) DJTToolPageStyle::styleButton(*button);
        }
    }
    // Runs after the general styling so that these pictures are set last. The button tagged 0 gets
    // "sg-left-waveform.png" and, when selected, "sg-left-selected-waveform.png"; the other gets
    // the right-hand pair.
    if (const auto selector = root.viewWithTag(20); selector && (viewMode() == 1 || viewMode() == 3))
        for (const auto& subview : selector->subviews())
            if (auto* button = dynamic_cast<platform::Button*>(subview.get())) {
                const char* side = button->tag() == 0 ? "left" : "right";
                button->setBackgroundImage(QBPlatformResources::platformImageNamed(std::string("sg-") + side + "-waveform.png"), platform::ControlState::normal);
                button->setBackgroundImage(QBPlatformResources::platformImageNamed(std::string("sg-") + side + "-selected-waveform.png"),
                                           platform::ControlState::selected);
            }
    const auto knob = QBPlatformResources::platformImageNamed("slider-knob.png");
    for (const std::int64_t tag : {std::int64_t{7}, std::int64_t{10}})
        if (const auto slider = platform::dynamicRefCast<platform::Slider>(root.viewWithTag(tag)))
            DJTSliderConfiguration::configureWithKnobImages(*slider, knob, nullptr, false);
    // The base comes last, once the pad, buttons and sliders have their looks.
    DJTAbstractDeckToolViewController::viewDidLoad();
}

void DJTEffectsManualToolViewController::viewWillAppear(bool animated)
{
    DJTAbstractDeckToolViewController::viewWillAppear(animated);
    // Read on each appearance, so the page takes up a choice made since it was last shown. A mode
    // that was never stored reads as 0 and gives the pad.
    selectToolMode(platform::Defaults::standard().integerForKey(selectedModeUserDefaultsKey()));
}

void DJTEffectsManualToolViewController::a_selectToolMode(platform::Control& sender)
{
    selectToolMode(sender.tag());
}

void DJTEffectsManualToolViewController::selectToolMode(std::int64_t mode)
{
    // A stored mode out of range falls back to the pad.
    if (mode != 0 && mode != 1) mode = 0;
    // From here on the mode is 0 or 1, so exactly one of the pad and the slider holder is visible
    // and exactly one selector button is selected.
    platform::View& root = *view();
    if (const auto pad = root.viewWithTag(4)) pad->setHidden(mode != 0);
    if (const auto other = root.viewWithTag(5)) other->setHidden(mode != 1);
    if (const auto selector = root.viewWithTag(20))
        for (const auto& subview : selector->subviews())
            if (auto* button = dynamic_cast<platform::Button*>(subview.get())) button->setSelected(button->tag() == mode);
    // The corrected mode is what gets stored: a stored 7 shows the pad and is replaced by 0. The
    // key must be the one viewWillAppear reads.
    platform::Defaults::standard().setIntegerForKey(mode, selectedModeUserDefaultsKey());
}

void DJTEffectsManualToolViewController::bindControls()
{
    platform::View& root = *view();
    // The slot's name is the start of each key below. A slot named "a" would use "aSelectPrev",
    // "aEnabled" and "aParameterValue", so the control model must have keys of exactly this form
    // for every slot shown here.
    const std::string slot = fxName();
    if (const auto title = root.viewWithTag(1)) bindModel(*title, "title", keyPath(slot + ".type"), platform::make<FXNameTransformer>());
    if (const auto previous = root.viewWithTag(2)) bindMidiModel(*previous, "selected", slot + "SelectPrev", false);
    if (const auto next = root.viewWithTag(3)) bindMidiModel(*next, "selected", slot + "SelectNext", false);
    if (const auto onOff = root.viewWithTag(8)) bindMidiModel(*onOff, "selected", slot + "Enabled", false);
    // Shares its key with the pad's horizontal axis below, so the slider and the pad act on one
    // value and switching the mode does not switch the parameter.
    if (const auto parameter = root.viewWithTag(7)) bindMidiModel(*parameter, "value", slot + "ParameterValue", true);
    if (const auto wetDry = root.viewWithTag(10)) bindMidiModel(*wetDry, "value", slot + "WetDryValue", true);
    if (const auto pad = platform::dynamicRefCast<DJTEffectsPadControl>(root.viewWithTag(4))) {
        // The pad is bound through two controls it hands out, one for the touch itself and one for
        // the horizontal position. The touch uses "EnabledHold", a different key from the
        // "Enabled" of the on/off button. Both stay bound while the pad is hidden, as
        // selectToolMode changes only what is visible.
        bindMidiModel(*pad->touchEventControl(), std::nullopt, slot + "EnabledHold", false);
        bindMidiModel(*pad->xEventControl(), "value", slot + "ParameterValue", true);
    }
}
