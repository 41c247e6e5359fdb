/*
 * Builds a deck page in code and ties its pad, title and two buttons to one effect slot. The tags
 * given in loadView are how pad and bindControls find the views again, so both places must agree
 * on them. fxName decides the slot for the bindings and the chooser alike, which keeps them on the
 * same effect, and the view mode also picks the pad's image, the background and the chooser's
 * arrow.
 */
#include "Classes/iOS/screens/DJTEffectsPadToolViewController.h"

#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBPlatformResources.h"
#include "Classes/effects/FX.h"
#include "Classes/effects/FXNameTransformer.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTEffectsPadControl.h"
#include "Classes/iOS/screens/DJTEffectsPanelController.h"
#include "Classes/iOS/screens/DJTToolPageStyle.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/Slider.h"

const platform::ClassInfo& DJTEffectsPadToolViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTEffectsPadToolViewController>(
        "DJTEffectsPadToolViewController", DJTAbstractDeckToolViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTEffectsPadToolViewController);

// The result is also the front part of the binding keys: "fx2" leads to "fx2EnabledPad",
// "fx2ParameterValue" and "fx2.type".
std::string DJTEffectsPadToolViewController::fxName() const
{
    return viewMode() == 4 && QBDeviceInfo::isDualCoreOrBetter() ? "fx2" : "fx1";
}

// Looked up at each call and not stored, so it follows the current deck and view mode. Null if the
// deck does not exist.
platform::Ref<FX> DJTEffectsPadToolViewController::fx() const
{
    return DJTEffectsPanelController::slotOfDeck(turntableNumber(), fxName());
}

std::uint64_t DJTEffectsPadToolViewController::effectsPanelArrowDirections() const
{
    const std::int32_t mode = viewMode();
    // Below the title where it fits, else above: the sheet can stand at the screen's bottom.
    return mode == 1 || mode == 3 || mode == 4 ? platform::PopoverArrow::down : platform::PopoverArrow::up | platform::PopoverArrow::down;
}

void DJTEffectsPadToolViewController::a_showEffectsPanel(platform::Control& sender)
{
    // With a null slot presentForSlot returns without showing anything.
    DJTEffectsPanelController::presentForSlot(fx(), turntableNumber(), sender, effectsPanelArrowDirections());
}

void DJTEffectsPadToolViewController::loadView()
{
    // The pad spans 12 to 488 across and 44 to 132 down, which keeps it inside the inner panel of
    // 6 to 494 and 4 to 134.
    auto root = DJTToolPageStyle::panel({0, 0, 500, 140});
    root->addSubview(DJTToolPageStyle::panel({6, 4, 488, 130}));
    root->addSubview(DJTToolPageStyle::button({12, 8, 56, 30}, 2, "◀"));
    // The text stays empty until bindControls binds the title to the slot's type.
    auto title = DJTToolPageStyle::button({74, 8, 352, 30}, 1, "");
    title->addTarget(*this, &DJTEffectsPadToolViewController::a_showEffectsPanel, platform::ControlEvent::touchUpInside);
    root->addSubview(title);
    root->addSubview(DJTToolPageStyle::button({432, 8, 56, 30}, 3, "▶"));
    auto pad = platform::make<DJTEffectsPadControl>(platform::Rect{12, 44, 476, 88});
    pad->setTag(4);
    root->addSubview(pad);
    setView(root);
}

void DJTEffectsPadToolViewController::viewDidLoad()
{
    if (const auto control = pad()) {
        const char* image = viewMode() == 4 ? "fx-pad-portrait-midi.png"
                            : viewMode() == 3 ? "fx-pad-portrait-small.png"
                            : viewMode() == 1 ? "fx-pad-landscape-small.png"
                                              : "fx-pad-small.png";
        control->setImage(QBPlatformResources::platformImageNamed(image));
        // On the 476 by 88 pad from loadView this leaves a value area of 424 by 36; the margin
        // around it yields the end values 0 and 1.
        control->setTouchInsets({26, 26, 26, 26});
    }
    for (const auto& subview : view()->subviews()) {
        if (auto* button = dynamic_cast<DJTStyledStateButton*>(subview.get())) DJTToolPageStyle::styleButton(*button);
        else if (DJTToolPageStyle::isPlainView(*subview)) subview->setBackgroundColor(DJTToolPageStyle::panelBackground(viewMode()));
    }
    // Called last, so the base class finds the page already styled and the pad with its image and
    // insets.
    DJTAbstractDeckToolViewController::viewDidLoad();
}

void DJTEffectsPadToolViewController::bindControls()
{
    const std::string slot = fxName();
    if (const auto control = pad()) {
        // The touch control is bound without a property name, unlike the sliders, which are bound
        // through their "value".
        bindMidiModel(*control->touchEventControl(), std::nullopt, slot + "EnabledPad", false);
        bindMidiModel(*control->xEventControl(), "value", slot + "ParameterValue", true);
        // This key has no slot prefix, so the vertical axis drives the same filter whether the
        // page shows fx1 or fx2.
        bindMidiModel(*control->yEventControl(), "value", "filter", true);
    }
    platform::View& root = *view();
    // The transformer turns the stored type into the name shown to the user. A view whose tag is
    // not found is left unbound.
    if (const auto title = root.viewWithTag(1)) bindModel(*title, "title", keyPath(slot + ".type"), platform::make<FXNameTransformer>());
    if (const auto previous = root.viewWithTag(2)) bindMidiModel(*previous, "selected", slot + "SelectPrev", false);
    if (const auto next = root.viewWithTag(3)) bindMidiModel(*next, "selected", slot + "SelectNext", false);
}

platform::Ref<DJTEffectsPadControl> DJTEffectsPadToolViewController::pad() const
{
    // The loaded check comes first because asking for the view would otherwise load it. A view
    // with tag 4 of another class gives null.
    return isViewLoaded() ? platform::dynamicRefCast<DJTEffectsPadControl>(const_cast<DJTEffectsPadToolViewController*>(this)->view()->viewWithTag(4))
                          : nullptr;
}
