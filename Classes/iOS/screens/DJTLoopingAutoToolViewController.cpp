/*
 * Builds the auto-loop page in code and connects its controls to the deck. Tags tie the steps
 * together: loadView assigns them, and bindControls finds the controls by them, so a tag changed
 * in one place must change in the other. Buttons bind through bindMidiModel, while the length
 * label reads the deck's value by key path.
 */
#include "Classes/iOS/screens/DJTLoopingAutoToolViewController.h"

#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTToolPageStyle.h"
#include "Platform/Foundation/ValueTransformerRegistry.h"
#include "Platform/UI/Label.h"

const platform::ClassInfo& DJTLoopingAutoToolViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTLoopingAutoToolViewController>(
        "DJTLoopingAutoToolViewController", DJTAbstractDeckToolViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTLoopingAutoToolViewController);

void DJTLoopingAutoToolViewController::loadView()
{
    auto root = DJTToolPageStyle::panel({0, 0, 500, 140});
    // Added first so that it lies behind the controls; its tag 102 lets viewDidLoad find it for
    // colouring.
    root->addSubview(DJTToolPageStyle::panel({6, 4, 488, 130}, 102));
    root->addSubview(DJTToolPageStyle::button({14, 12, 70, 54}, 2, "½"));
    auto length = DJTToolPageStyle::label({92, 12, 150, 54}, "", 17);
    length->setTag(4);
    root->addSubview(length);
    root->addSubview(DJTToolPageStyle::button({250, 12, 70, 54}, 3, "×2"));
    root->addSubview(DJTToolPageStyle::button({330, 12, 156, 54}, 1, "AUTO LOOP"));
    // Two buttons of 232 with a gap of 8 span x 14 to 486, the same edges as the row above.
    root->addSubview(DJTToolPageStyle::button({14, 74, 232, 52}, 5, "LOOP IN"));
    root->addSubview(DJTToolPageStyle::button({254, 74, 232, 52}, 6, "LOOP OUT"));
    setView(root);
}

void DJTLoopingAutoToolViewController::viewDidLoad()
{
    // Buttons and labels are recognised by type and the backing panel by its tag, so a new button
    // or label gets its look here without further code.
    for (const auto& subview : view()->subviews()) {
        if (auto* button = dynamic_cast<DJTStyledStateButton*>(subview.get())) DJTToolPageStyle::styleButton(*button);
        else if (auto* label = dynamic_cast<platform::Label*>(subview.get())) label->setTextColor(DJTToolPageStyle::labelText());
        else if (subview->tag() == 102) subview->setBackgroundColor(DJTToolPageStyle::panelBackground(viewMode()));
    }
    DJTAbstractDeckToolViewController::viewDidLoad();
}

void DJTLoopingAutoToolViewController::bindControls()
{
    platform::View& root = *view();
    const std::pair<std::int64_t, const char*> shown[] = {{1, "autoLoopOnOff"}, {2, "autoLoopDurationHalf"}, {3, "autoLoopDurationDouble"}};
    // A tag that is not in the view is skipped, so the page may lack a control.
    for (const auto& [tag, key] : shown)
        if (const auto button = root.viewWithTag(tag)) bindMidiModel(*button, "selected", key, false);
    // The label starts empty, and the transformer turns the beat count into its text.
    if (const auto label = root.viewWithTag(4))
        bindModel(*label, "text", keyPath("autoLoopBeatInterval"),
                  platform::ValueTransformerRegistry::shared().lookup("BeatIntervalUppercaseLabelTransformer"));
    // No property is bound for the loop points, unlike the "selected" state of the buttons above.
    if (const auto in = root.viewWithTag(5)) bindMidiModel(*in, std::nullopt, "loopIn", false);
    if (const auto out = root.viewWithTag(6)) bindMidiModel(*out, std::nullopt, "loopOut", false);
}
