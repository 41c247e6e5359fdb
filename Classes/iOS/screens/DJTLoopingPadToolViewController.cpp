/*
 * Fills the page with one touch pad that works the bounce loop and the filter together. loadView
 * tags the pad, and the later steps fetch it through pad() instead of keeping a member. The pad
 * exposes separate controls for touch and for each axis, and bindControls binds each to its own
 * key.
 */
#include "Classes/iOS/screens/DJTLoopingPadToolViewController.h"

#include "Classes/core/QBPlatformResources.h"
#include "Classes/iOS/screens/DJTEffectsPadControl.h"
#include "Classes/iOS/screens/DJTToolPageStyle.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Slider.h"

const platform::ClassInfo& DJTLoopingPadToolViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTLoopingPadToolViewController>(
        "DJTLoopingPadToolViewController", DJTAbstractDeckToolViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTLoopingPadToolViewController);

void DJTLoopingPadToolViewController::loadView()
{
    auto root = DJTToolPageStyle::panel({0, 0, 500, 140});
    // The view mode is read here and again in viewDidLoad for the image, so it should be set
    // before the view loads.
    root->setBackgroundColor(DJTToolPageStyle::panelBackground(viewMode()));
    auto pad = platform::make<DJTEffectsPadControl>(platform::Rect{6, 4, 488, 132});
    pad->setTag(1);
    root->addSubview(pad);
    setView(root);
}

void DJTLoopingPadToolViewController::viewDidLoad()
{
    if (const auto control = pad()) {
        // Modes 4, 3 and 1 have their own image; any other mode falls through to the last one.
        const char* image = viewMode() == 4 ? "fx-pad-portrait-midi.png"
                            : viewMode() == 3 ? "fx-pad-portrait-large.png"
                            : viewMode() == 1 ? "fx-pad-landscape-large.png"
                                              : "fx-pad-large.png";
        control->setImage(QBPlatformResources::platformImageNamed(image));
        control->setTouchInsets({26, 26, 26, 26});
    }
    DJTAbstractDeckToolViewController::viewDidLoad();
}

void DJTLoopingPadToolViewController::bindControls()
{
    const auto control = pad();
    if (!control) return;
    // Touch works the loop's enabling, x its rotary and y the filter, so one finger can change all
    // three.
    bindMidiModel(*control->touchEventControl(), std::nullopt, "bounceLoopEnabled", false);
    bindMidiModel(*control->xEventControl(), "value", "bounceLoopRotary", true);
    bindMidiModel(*control->yEventControl(), "value", "filter", true);
}

platform::Ref<DJTEffectsPadControl> DJTLoopingPadToolViewController::pad() const
{
    // Testing isViewLoaded first means that asking for the pad does not load the view. The result
    // is also null when tag 1 is missing or belongs to another type, hence the callers' checks.
    return isViewLoaded() ? platform::dynamicRefCast<DJTEffectsPadControl>(const_cast<DJTLoopingPadToolViewController*>(this)->view()->viewWithTag(1))
                          : nullptr;
}
