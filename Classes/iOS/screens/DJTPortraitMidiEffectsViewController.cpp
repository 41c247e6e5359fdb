/*
 * Builds and lays out a strip of two scaled tool sheets, one per deck, with an automix button
 * centred above them. loadView makes the root view and the button, viewDidLoad adds the sheets as
 * child controllers, and layoutArea places everything again whenever the root view lays out its
 * subviews. The appearance methods pass their calls on to the sheets by hand and keep the button's
 * binding active from viewWillAppear to viewWillDisappear. A tap on the button goes to the main
 * controller, which is looked up among the shared singletons.
 */
#include "Classes/iOS/screens/DJTPortraitMidiEffectsViewController.h"

#include "Classes/core/QBBinding.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTPanelControls.h"
#include "Classes/iOS/screens/DJTToolsSheetViewController.h"
#include "Classes/iOS/screens/QBTMainViewController.h"
#include "Classes/iOS/decks/DJTTurntableView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/PopoverController.h"

#include <algorithm>

namespace {

constexpr double kAutomixButtonWidth = 96.0, kAutomixButtonHeight = 40.0;
/// A tools sheet's size as it lays itself out.
constexpr platform::Size kSheetSize{500.0, 230.0};

// Holds its controller weakly, because the controller owns this view and a strong reference back
// would keep both alive. Once the controller is gone a layout pass does nothing.
class EffectsAreaView final : public platform::View {
public:
    explicit EffectsAreaView(platform::Weak<DJTPortraitMidiEffectsViewController> controller) : _controller(std::move(controller)) {}
    void layoutSubviews() override
    {
        if (const auto controller = _controller.lock()) controller->layoutArea();
    }

private:
    platform::Weak<DJTPortraitMidiEffectsViewController> _controller;
};

}  // namespace

const platform::ClassInfo& DJTPortraitMidiEffectsViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTPortraitMidiEffectsViewController>(
                                 "DJTPortraitMidiEffectsViewController", platform::ViewController::staticClassInfo())
                                 .action("a_showAutomixPanel", &DJTPortraitMidiEffectsViewController::a_showAutomixPanel);
    return info;
}

DJTPortraitMidiEffectsViewController::DJTPortraitMidiEffectsViewController() = default;

DJTPortraitMidiEffectsViewController::~DJTPortraitMidiEffectsViewController() = default;

// The frame given here is a starting size; layoutArea works from whatever bounds the view has
// later. The button's binding is declared here but becomes active in viewWillAppear.
void DJTPortraitMidiEffectsViewController::loadView()
{
    auto root = platform::make<EffectsAreaView>(platform::Weak<DJTPortraitMidiEffectsViewController>(this));
    root->setFrame({0, 0, 768, 300});
    root->setBackgroundColor(platform::Color::white(0.08));
    auto automix = DJTPanelControls::button("AUTOMIX", {0, 0, kAutomixButtonWidth, kAutomixButtonHeight}, kAutomixButtonTag);
    automix->titleLabel()->setFont(platform::Font::boldSystemFont(13));
    automix->setBackgroundColorForState(platform::Color::hsb(215.0 / 360.0, 0.9, 0.8, 1.0), platform::ControlState::selected);
    automix->setImage(DJTTurntableView::themedImageNamed("portraitmidi-button-automix-active-pressed.png"),
                      platform::ControlState::highlighted | platform::ControlState::selected);
    automix->addTarget(*this, &DJTPortraitMidiEffectsViewController::a_showAutomixPanel, platform::ControlEvent::touchUpInside);
    // It only shows whether automix runs; its tap opens the panel.
    DJTPanelControls::declareControlModelBinding(*automix, std::string("selected"), "application.automix", std::nullopt, false);
    QBBinding::bindings(*automix)->bindingInfoForKey("selected")->setObjectForKey(platform::Value(false), "addActions");
    root->addSubview(automix);
    setView(root);
}

void DJTPortraitMidiEffectsViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    const platform::Ref<platform::View> automix = view()->viewWithTag(kAutomixButtonTag);
    // Deck numbers start at 1 and array slots at 0, so deck 2's sheet is in slot 1. Both sheets go
    // in below the button, which keeps it on top and able to take taps.
    for (std::int32_t deck = 1; deck <= 2; ++deck) {
        auto& sheet = m_toolsViewController[std::size_t(deck - 1)];
        sheet = platform::make<DJTToolsSheetViewController>(deck, kViewMode);
        addChildViewController(sheet);
        view()->insertSubviewBelow(sheet->view(), *automix);
    }
    layoutArea();
}

void DJTPortraitMidiEffectsViewController::layoutArea()
{
    if (!isViewLoaded()) return;
    const platform::Rect bounds = view()->bounds();
    const double half = bounds.width / 2;
    // The automix button over the middle, each deck's sheet in its half under it, the group
    // in the middle of the area.
    const double sheetsTop = kAutomixButtonHeight + 12;
    // The tightest of three limits wins: full size, half the width less 8 points, and the height
    // left under the button. In a 768 by 300 area these are 1.0, 376 / 500 = 0.752 and 244 / 230 =
    // 1.06, so the scale is 0.752. At a height of 56 or less the scale is 0.
    const double scale = std::min({1.0, (half - 8) / kSheetSize.width, std::max(0.0, bounds.height - sheetsTop - 4) / kSheetSize.height});
    const double group = sheetsTop + kSheetSize.height * scale;
    // With the same 768 by 300 area the group is 52 + 172.96 = 224.96 high and starts at about
    // 37.5. When the group is taller than the area it starts at 0 instead of above the top edge.
    const double top = std::max(0.0, (bounds.height - group) / 2);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& sheet = m_toolsViewController[i];
        // A layout pass can come before viewDidLoad has made the sheets, so empty slots are
        // skipped.
        if (!sheet || !sheet->isViewLoaded()) continue;
        const platform::Ref<platform::View> sheetView = sheet->view();
        // The frame is set under the identity transform so that the sheet keeps its 500 by 230
        // layout; the scale then shrinks the finished result. Setting a frame with the old scale
        // still in place would give the sheet a different inner size.
        sheetView->setTransform(platform::AffineTransform::identity());
        sheetView->setFrame({0, 0, kSheetSize.width, kSheetSize.height});
        sheetView->setTransform(platform::AffineTransform::scale(scale, scale));
        // A scaled view is placed by its centre. At 768 wide and scale 0.752 a sheet is 376 wide,
        // so the centres fall at 192 and 576, each sheet 4 points from its outer edge.
        const double x = i == 0 ? 4 + kSheetSize.width * scale / 2 : bounds.width - 4 - kSheetSize.width * scale / 2;
        sheetView->setCenter({x, top + sheetsTop + kSheetSize.height * scale / 2});
    }
    if (const auto automix = view()->viewWithTag(kAutomixButtonTag))
        automix->setFrame({half - kAutomixButtonWidth / 2, top + 6, kAutomixButtonWidth, kAutomixButtonHeight});
}

void DJTPortraitMidiEffectsViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    QBBinding::bindControls(*view()->viewWithTag(kAutomixButtonTag));
    for (const auto& sheet : m_toolsViewController)
        if (sheet) sheet->viewWillAppear(animated);
}

void DJTPortraitMidiEffectsViewController::viewDidAppear(bool animated)
{
    platform::ViewController::viewDidAppear(animated);
    for (const auto& sheet : m_toolsViewController)
        if (sheet) sheet->viewDidAppear(animated);
}

// Undoes viewWillAppear: the button is unbound and the sheets are told before the base class.
void DJTPortraitMidiEffectsViewController::viewWillDisappear(bool animated)
{
    QBBinding::unbindControls(*view()->viewWithTag(kAutomixButtonTag));
    for (const auto& sheet : m_toolsViewController)
        if (sheet) sheet->viewWillDisappear(animated);
    platform::ViewController::viewWillDisappear(animated);
}

void DJTPortraitMidiEffectsViewController::viewDidDisappear(bool animated)
{
    for (const auto& sheet : m_toolsViewController)
        if (sheet) sheet->viewDidDisappear(animated);
    platform::ViewController::viewDidDisappear(animated);
}

// Any number other than 2 gives deck 1's sheet. The reference is null until viewDidLoad has run.
const platform::Ref<DJTToolsSheetViewController>& DJTPortraitMidiEffectsViewController::toolsSheet(std::int32_t turntable) const
{
    return m_toolsViewController[turntable == 2 ? 1 : 0];
}

// The panel is anchored to the sender's own bounds, with its arrow pointing down at the button. If
// no main controller is among the shared instances the tap has no effect.
void DJTPortraitMidiEffectsViewController::a_showAutomixPanel(platform::Control& sender)
{
    for (const auto& [name, instance] : QBSingletonController::sharedInstances())
        if (auto* root = dynamic_cast<QBTMainViewController*>(instance.get())) {
            root->showAutomixPanelFromRectInViewPermittedArrowDirections(sender.bounds(), sender, platform::PopoverArrow::down);
            return;
        }
}
