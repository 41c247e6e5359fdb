/*
 * Builds the key panel of one deck out of controls that only declare which model values they
 * follow or trigger. The declarations name no deck; viewWillAppear connects them to this panel's
 * deck and viewWillDisappear cuts them off again. The class therefore has no tap handlers of its
 * own.
 */
#include "Classes/iOS/screens/DJTKeyPanelViewController.h"

#include "Classes/core/QBBinding.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTPanelControls.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Label.h"

const platform::ClassInfo& DJTKeyPanelViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTKeyPanelViewController>(
        "DJTKeyPanelViewController", DJTAbstractDeckToolViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTKeyPanelViewController);

void DJTKeyPanelViewController::loadView()
{
    using Panel = DJTPanelControls;
    // The rows leave one point between them for the background to show through: 40 + 1 + 44 + 1 +
    // 44 = 130 down, 115.5 + 1 + 115.5 = 232 across, and 76.5 + 1 + 77 + 1 + 76.5 = 232 in the
    // last row.
    auto root = platform::make<platform::View>(platform::Rect{0, 0, 232, 130});
    root->setBackgroundColor(Panel::panelBackgroundColor());

    auto key = Panel::label("", {0, 0, 232, 40}, 22, true);
    key->setTag(kKeyLabelTag);
    Panel::declareModelBinding(*key, "text", "turntable.displayKeyIndex", "KeySignatureIndexTransformer");
    root->addSubview(key);

    auto keyLock = Panel::button("KEY LOCK", {0, 41, 115.5, 44}, kKeyLockTag);
    Panel::declareControlModelBinding(*keyLock, "selected", "turntable.key", "turntable.preservesPitch");
    auto match = Panel::button("MATCH KEY", {116.5, 41, 115.5, 44}, kMatchKeyTag);
    Panel::declareControlModelBinding(*match, std::nullopt, "turntable.matchKey");
    // A second declaration on the same button, so that it is enabled only while the model reports
    // that there is a key to match.
    Panel::declareModelBinding(*match, "enabled", "turntable.canMatchKey");
    auto minus = Panel::button("\u2212", {0, 86, 76.5, 44}, kPitchMinusTag);
    Panel::declareControlModelBinding(*minus, std::nullopt, "turntable.pitchMinus");
    auto reset = Panel::button("RESET", {77.5, 86, 77, 44}, kResetPitchTag);
    Panel::declareControlModelBinding(*reset, std::nullopt, "turntable.resetPitch");
    auto plus = Panel::button("+", {155.5, 86, 76.5, 44}, kPitchPlusTag);
    Panel::declareControlModelBinding(*plus, std::nullopt, "turntable.pitchPlus");
    for (const auto& button : {keyLock, match, minus, reset, plus}) root->addSubview(button);
    setView(root);
}

void DJTKeyPanelViewController::viewDidLoad()
{
    DJTAbstractDeckToolViewController::viewDidLoad();
    DJTPanelControls::colourDirectButtons(*view());
    // Comes after the general colouring, so that this colour is the last one given for the
    // selected state.
    if (auto* keyLock = dynamic_cast<DJTStyledStateButton*>(view()->viewWithTag(kKeyLockTag).get()))
        keyLock->setBackgroundColorForState(platform::Color::hsb(0.65, 0.794, 0.992, 1.0), platform::ControlState::selected);
    setPreferredContentSize(view()->bounds().size());
}

void DJTKeyPanelViewController::viewWillAppear(bool animated)
{
    DJTAbstractDeckToolViewController::viewWillAppear(animated);
    // The deck number enters here, for all declarations below the root view at once.
    QBBinding::bindControlsWithTurntableNumber(*view(), static_cast<std::uint32_t>(turntableNumber()));
}

void DJTKeyPanelViewController::viewWillDisappear(bool animated)
{
    // The counterpart of the binding in viewWillAppear; a hidden panel no longer follows the deck.
    QBBinding::unbindControls(*view());
    DJTAbstractDeckToolViewController::viewWillDisappear(animated);
}
