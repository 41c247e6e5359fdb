/*
 * Builds a bar of tagged buttons for two decks, with a logo and a settings button between them.
 * loadView creates the controls at the origin, and layoutBar finds them by tag and places them
 * whenever the view lays out. initForDevice has to come before the view loads, since viewDidLoad
 * takes the name and logo from the device and then binds the controls. The tag also tells an
 * action which deck or effect slot was pressed; apart from the EQ reset, the actions open a panel
 * in the shared popover.
 */
#include "Classes/iOS/screens/DJTMidiBarViewController.h"

#include "Classes/core/Effect.h"
#include "Classes/core/QBBinding.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/decks/Turntable.h"
#include "Classes/effects/FX.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTEffectsPanelController.h"
#include "Classes/iOS/screens/DJTLoopDurationPanelController.h"
#include "Classes/iOS/screens/DJTMidiBarSettingsPanelController.h"
#include "Classes/iOS/screens/DJTPanelControls.h"
#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/model/DJModel.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr double kButtonWidth = 92.0, kButtonHeight = 36.0, kGap = 6.0, kLogoWidth = 130.0;

/// The bar's view: places the buttons whenever its size changes.
class MidiBarView final : public platform::View {
public:
    explicit MidiBarView(platform::Weak<DJTMidiBarViewController> controller) : _controller(std::move(controller)) {}
    void layoutSubviews() override
    {
        if (const auto controller = _controller.lock()) controller->layoutBar();
    }

private:
    // Weak, because the controller holds this view and a strong reference back would keep both
    // alive.
    platform::Weak<DJTMidiBarViewController> _controller;
};

/// Presents a panel in the application's popover from `rect` of `sender`, its arrow down.
void presentFrom(platform::Control& sender, platform::Rect rect, QBTPopoverPresenter::ContentFactory content, bool whiteBackground = false)
{
    // With no presenter alive the tap does nothing, and the content factory is never run.
    const auto presenter = QBTPopoverPresenter::applicationPresenter().lock();
    if (!presenter) return;
    presenter->presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(std::move(content), rect, sender, platform::PopoverArrow::down,
                                                                                 false);
    // Asked for after presenting, as before it the presenter could still name an earlier popover.
    if (const auto popover = whiteBackground ? presenter->currentPopoverController() : nullptr)
        popover->setBackgroundColor(platform::Color::whiteColor());
}

platform::Ref<platform::NavigationController> inNavigation(const platform::Ref<platform::ViewController>& panel)
{
    auto navigation = platform::make<platform::NavigationController>(panel);
    // Loads the panel's view first: DJTMidiBarSettingsPanelController, for one, sets its preferred
    // size in viewDidLoad, so reading the size earlier would miss it.
    panel->view();
    // The panel's size and, unless the panel hides it, the navigation bar over it.
    const platform::Size size = panel->preferredContentSize();
    const double bar = navigation->isNavigationBarHidden() ? 0.0 : platform::NavigationController::kBarHeight;
    navigation->setPreferredContentSize({size.width, size.height + bar});
    return navigation;
}

}  // namespace

const platform::ClassInfo& DJTMidiBarViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTMidiBarViewController>("DJTMidiBarViewController", platform::ViewController::staticClassInfo())
            .action("a_showSettings", &DJTMidiBarViewController::a_showSettings)
            .action("a_resetEQs", &DJTMidiBarViewController::a_resetEQs)
            .action("a_showEffectsPanel", &DJTMidiBarViewController::a_showEffectsPanel)
            .action("a_showLoopPanel", &DJTMidiBarViewController::a_showLoopPanel);
    return info;
}

QB_REGISTER_CLASS(DJTMidiBarViewController);

DJTMidiBarViewController::DJTMidiBarViewController(std::int32_t effectSlots) : m_effectSlots(effectSlots) {}

DJTMidiBarViewController::~DJTMidiBarViewController()
{
    // view() could load a view that was never needed, hence the test first.
    if (isViewLoaded()) QBBinding::unbindControls(*view());
}

void DJTMidiBarViewController::initForDevice(platform::Ref<QBMidiDevice> device)
{
    m_device = std::move(device);
}

void DJTMidiBarViewController::loadView()
{
    auto root = platform::make<MidiBarView>(platform::Weak<DJTMidiBarViewController>(this));
    root->setFrame({0, 0, 1024, 48});
    root->setBackgroundColor(platform::Color::white(0.05));
    // Gives the text buttons the same font and touch event; the frame passed here is only a size,
    // since layoutBar sets the place.
    const auto add = [&](const std::string& title, std::int64_t tag, void (DJTMidiBarViewController::*action)(platform::Control&)) {
        auto button = DJTPanelControls::button(title, {0, 0, kButtonWidth, kButtonHeight}, tag);
        button->titleLabel()->setFont(platform::Font::boldSystemFont(12));
        button->addTarget(*this, action, platform::ControlEvent::touchUpInside);
        root->addSubview(button);
        return button;
    };
    for (std::int32_t deck = 1; deck <= 2; ++deck) {
        // The tag is the bare deck number, which a_resetEQs passes straight to turntableNumber.
        add("RESET EQ", deck, &DJTMidiBarViewController::a_resetEQs);
        for (std::int32_t slot = 1; slot <= m_effectSlots; ++slot) {
            auto fx = add("FX " + std::to_string(slot), effectsButtonTag(deck, slot), &DJTMidiBarViewController::a_showEffectsPanel);
            // The slot's effect by name once bound.
            DJTPanelControls::declareModelBinding(*fx, "title", "turntable" + std::to_string(deck) + ".fx" + std::to_string(slot) + ".type",
                                                  "FXNameUppercaseTransformer");
        }
        add("LOOP", loopButtonTag(deck), &DJTMidiBarViewController::a_showLoopPanel);
    }
    // The logo: the controller's name until its mapping names a picture.
    auto logo = platform::make<platform::Button>(platform::Rect{0, 0, kLogoWidth, kButtonHeight});
    logo->setTag(kLogoTag);
    logo->setTitleColor(platform::Color::white(0.8), platform::ControlState::normal);
    logo->titleLabel()->setFont(platform::Font::boldSystemFont(14));
    logo->imageView()->setContentMode(platform::ContentMode::scaleAspectFit);
    // A button is used for its title and image alone; touches are switched off as it has no
    // action.
    logo->setUserInteractionEnabled(false);
    root->addSubview(logo);
    add("SETTINGS", kSettingsTag, &DJTMidiBarViewController::a_showSettings);
    setView(root);
}

void DJTMidiBarViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    const auto logo = platform::dynamicRefCast<platform::Button>(view()->viewWithTag(kLogoTag));
    // The name goes in first and stays when there is no logo name or the picture cannot be loaded.
    if (logo && m_device) logo->setTitle(m_device->displayName(), platform::ControlState::normal);
    const auto configuration = m_device ? m_device->configuration() : nullptr;
    if (logo && configuration && !configuration->logoImageName().empty())
        if (const auto image = platform::Image::named("midibar-" + configuration->logoImageName())) {
            logo->setImage(image, platform::ControlState::normal);
            // Cleared so that the name does not stand beside the picture.
            logo->setTitle("", platform::ControlState::normal);
        }
    // Comes last, when the bindings declared in loadView and the whole view tree are in place; the
    // destructor undoes it.
    QBBinding::bindControls(*view());
}

void DJTMidiBarViewController::layoutBar()
{
    // A layout pass before setView would otherwise reach view() while loadView is still at work.
    if (!isViewLoaded()) return;
    const platform::Rect bounds = view()->bounds();
    const double y = (bounds.height - kButtonHeight) / 2;
    // The logo and the settings in the middle; each deck's buttons share the room of its side.
    const double centre = kLogoWidth + kGap + kButtonWidth;
    const double middle = bounds.width / 2;
    // A deck's button count: its effect slots plus reset and loop.
    const double slots = static_cast<double>(m_effectSlots + 2);
    const double side = (bounds.width - centre) / 2 - kGap;
    // With 3 slots at 1024 points, centre is 228, side is 392 and width is (392 - 30) / 5 = 72.4.
    // With 1 slot the result of about 124.7 is capped at 92, and a bar too narrow gives 0 instead
    // of a negative width.
    const double width = std::clamp((side - kGap * slots) / slots, 0.0, kButtonWidth);
    for (std::int32_t deck = 1; deck <= 2; ++deck) {
        // Reset, the effect slots, the loop, from the bar's outer edge inwards.
        std::vector<std::int64_t> tags{deck};
        for (std::int32_t slot = 1; slot <= m_effectSlots; ++slot) tags.push_back(effectsButtonTag(deck, slot));
        tags.push_back(loopButtonTag(deck));
        for (std::size_t i = 0; i < tags.size(); ++i) {
            const double offset = kGap + static_cast<double>(i) * (width + kGap);
            // Deck 2 mirrors deck 1: at 1024 points and width 72.4 the reset buttons start at 6
            // and at 1024 - 6 - 72.4 = 945.6.
            const double x = deck == 1 ? offset : bounds.width - offset - width;
            if (const auto button = view()->viewWithTag(tags[i])) button->setFrame({x, y, width, kButtonHeight});
        }
    }
    if (const auto logo = view()->viewWithTag(kLogoTag)) logo->setFrame({middle - centre / 2, y, kLogoWidth, kButtonHeight});
    if (const auto settings = view()->viewWithTag(kSettingsTag))
        settings->setFrame({middle - centre / 2 + kLogoWidth + kGap, y, kButtonWidth, kButtonHeight});
}

void DJTMidiBarViewController::a_showSettings(platform::Control& sender)
{
    presentFrom(sender, sender.bounds(), []() -> platform::Ref<platform::ViewController> {
        return inNavigation(platform::make<DJTMidiBarSettingsPanelController>());
    });
}

void DJTMidiBarViewController::a_resetEQs(platform::Control& sender)
{
    const auto deck = DJModel::sharedDJModel().turntableNumber(static_cast<std::int32_t>(sender.tag()));
    if (!deck) return;
    // Each key is looked up by itself; one the deck lacks is skipped and the others are still
    // reset.
    for (const char* key : {"lowEQ", "midEQ", "highEQ", "filter"})
        if (const auto effect = deck->effect(key)) effect->reset();
}

void DJTMidiBarViewController::a_showEffectsPanel(platform::Control& sender)
{
    // Undoes the tag's packing: 623 gives n = 23, so deck 2 and slot 3. The slot is a single
    // decimal digit, so this scheme reaches slot 9 at most.
    const std::int64_t n = sender.tag() - 600;
    const auto deck = DJModel::sharedDJModel().turntableNumber(static_cast<std::int32_t>(n / 10));
    const auto fx = deck ? deck->fxNumber(static_cast<std::int32_t>(n % 10)) : nullptr;
    if (!fx) return;
    // Inset by 22 points top and bottom where the button is tall enough for it; a low button
    // of this bar is pointed at from its top edge.
    const platform::Rect bounds = sender.bounds();
    // Strictly more than 44, as a height of 44 would leave nothing: 50 leaves 6, while this bar's
    // 36-point buttons keep their full bounds.
    const platform::Rect rect = bounds.height > 44 ? platform::Rect{bounds.x, bounds.y + 22, bounds.width, bounds.height - 44} : bounds;
    presentFrom(sender, rect, [fx, deck]() -> platform::Ref<platform::ViewController> {
        auto panel = platform::make<DJTEffectsPanelController>(fx, deck);
        // Set before inNavigation, which loads the panel's view and reads its size.
        panel->setShowParameters(true);
        return inNavigation(panel);
    });
}

void DJTMidiBarViewController::a_showLoopPanel(platform::Control& sender)
{
    // The whole-number division drops the last digit, so any tag from 620 to 629 means deck 2.
    const auto deck = DJModel::sharedDJModel().turntableNumber(static_cast<std::int32_t>((sender.tag() - 600) / 10));
    if (!deck) return;
    presentFrom(
        sender, sender.bounds(), [deck]() -> platform::Ref<platform::ViewController> { return inNavigation(platform::make<DJTLoopDurationPanelController>(deck)); },
        true);
}
