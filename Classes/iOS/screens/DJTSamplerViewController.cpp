/*
 * Builds a deck's sampler panel: a grid of pads with edit buttons, a volume slider, and a strip
 * with the editing switch, the presets button and the preset's name. loadView creates the views
 * and declares by name what each is bound to; viewDidLoad styles them, viewWillAppear connects
 * them to the model and viewWillDisappear disconnects them. The views are found by tag throughout,
 * so tags and pad indices must agree between creation and use. Layout runs from the root view on
 * each size change and ends by placing the pad area for the half-width mode. The library and
 * presets screens open in popovers through one shared helper.
 */
#include "Classes/iOS/screens/DJTSamplerViewController.h"

#include "Classes/audio/QBAudioSamplerContainer.h"
#include "Classes/core/QBBinding.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"
#include "Classes/iOS/kit/DJTSampleButton.h"
#include "Classes/iOS/kit/DJTSliderConfiguration.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTPanelControls.h"
#include "Classes/iOS/screens/DJTSampleLibraryViewController.h"
#include "Classes/iOS/screens/DJTSamplerPresetsViewController.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/Slider.h"

#include <algorithm>
#include <cmath>

namespace {

/// The sampler's root view: lays the pads out whenever its size changes.
class SamplerPanelRootView final : public platform::View {
public:
    explicit SamplerPanelRootView(platform::Weak<DJTSamplerViewController> controller) : _controller(std::move(controller)) {}
    void layoutSubviews() override
    {
        // The view may outlive its controller; a layout pass after that does nothing.
        if (const auto controller = _controller.lock()) controller->layoutViews();
    }

private:
    // Weak because the controller owns this view as its root; a strong reference back would keep
    // both alive.
    platform::Weak<DJTSamplerViewController> _controller;
};

// The layout's fixed distances in points: the margin around the grid and the strip below it, the
// gap between pads, the column kept free at the right for the volume slider, and the height of the
// strip.
constexpr double kPadAreaMargin = 10.0;
constexpr double kPadSpacing = 8.0;
constexpr double kVolumeColumn = 40.0;
constexpr double kSideAreaHeight = 44.0;

/// `screen` in a navigation controller as large as the screen wants to be, with the bar.
platform::Ref<platform::ViewController> panelInNavigationController(const platform::Ref<platform::ViewController>& screen)
{
    // Asking for the view first makes the screen load, and its viewDidLoad is where the preferred
    // size is set. Read earlier, the size would not be there yet. The presets screen, for
    // instance, reports 320 by 460, and the bar's height is added to the 460.
    auto navigation = platform::make<platform::NavigationController>(screen);
    screen->view();
    const platform::Size size = screen->preferredContentSize();
    navigation->setPreferredContentSize({size.width, size.height + platform::NavigationController::kBarHeight});
    return navigation;
}

// Null when the tag is absent or belongs to a view of another type. The pointer does not own the
// view; the view tree keeps it alive, so it should not be stored.
template <class T>
T* taggedView(platform::View& root, std::int64_t tag)
{
    return dynamic_cast<T*>(root.viewWithTag(tag).get());
}

}  // namespace

const platform::ClassInfo& DJTSamplerViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTSamplerViewController>(
        "DJTSamplerViewController", DJTAbstractDeckToolViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTSamplerViewController);

DJTSamplerViewController::~DJTSamplerViewController() = default;

// The layout relies on these counts filling whole rows: 6 pads make 3 by 2, 8 make 4 by 2 and 12
// make 4 by 3.
std::int32_t DJTSamplerViewController::samplerCount() const noexcept
{
    if (viewMode() == 2) return 6;
    if (viewMode() == 4) return 8;
    return 12;
}

// Deck 2's pads continue after deck 1's, so the two decks never share a player in the same mode.
// With 8 pads deck 1 has players 1 to 8 and deck 2 has players 9 to 16.
std::int32_t DJTSamplerViewController::samplerOffset() const noexcept
{
    return turntableNumber() == 2 ? samplerCount() : 0;
}

void DJTSamplerViewController::loadView()
{
    auto root = platform::make<SamplerPanelRootView>(platform::Weak<DJTSamplerViewController>(this));
    // A starting size; layoutViews recomputes the frames of the pads and the strip from the real
    // bounds.
    root->setFrame({0, 0, 1024, 560});
    root->setBackgroundColor(platform::Color::hsb(220.0 / 360.0, 0.25, 0.25, 1.0));
    auto pads = platform::make<platform::View>(platform::Rect{0, 0, 512, 560});
    pads->setTag(kPadAreaTag);
    pads->setBackgroundColor(platform::Color::clearColor());
    pads->setOpaque(false);
    root->addSubview(pads);
    for (std::int32_t i = 0; i < samplerCount(); ++i) {
        // Pads count from 0 and players from 1. On deck 2 with 6 pads, pad 0 is 0 + 6 + 1 = player
        // 7, so its bindings start with "sampler.player7.".
        const std::int32_t player = i + samplerOffset() + 1;
        const std::string node = "sampler.player" + std::to_string(player) + ".";
        auto pad = platform::make<DJTSampleButton>(platform::Rect{0, 0, 100, 100});
        pad->setTag(kFirstPadTag + i);
        pad->titleLabel()->setFont(platform::Font::boldSystemFont(15));
        pad->titleLabel()->setNumberOfLines(2);
        pad->setColor(0);
        // These calls declare the bindings; viewWillAppear connects them, so the paths have to be
        // in place before then.
        DJTPanelControls::declareControlModelBinding(*pad, std::nullopt, node + "playing", std::nullopt, false);
        DJTPanelControls::declareModelBinding(*pad, "title", node + "name");
        DJTPanelControls::declareModelBinding(*pad, "color", node + "colorIndex");
        pads->addSubview(pad);
        // The edit button is a sibling added after its pad, so it lies on top and takes the
        // touches in the pad's corner. Added first, it would be covered by the pad.
        auto edit = DJTPanelControls::button("\u270E", {0, 0, 30, 30}, kFirstEditTag + i);
        edit->layer()->setCornerRadius(15);
        edit->addTarget(*this, &DJTSamplerViewController::a_editSamplePlayer, platform::ControlEvent::touchUpInside);
        pads->addSubview(edit);
    }
    // The volume's groove under its slider.
    auto groove = platform::make<platform::View>(platform::Rect{0, 0, 6, 120});
    groove->setTag(kVolumeGrooveTag);
    groove->setBackgroundColor(platform::Color::white(0.02));
    groove->layer()->setCornerRadius(3);
    groove->layer()->setBorderColor(platform::Color::white(1.0, 0.12));
    groove->layer()->setBorderWidth(1);
    // The groove is decoration, so touches must pass it by. The slider is added after it and is
    // drawn over it.
    groove->setUserInteractionEnabled(false);
    pads->addSubview(groove);
    auto volume = platform::make<platform::Slider>(platform::Rect{0, 0, 26, 136});
    volume->setTag(kVolumeSliderTag);
    volume->setMinimumValue(0.0f);
    volume->setMaximumValue(1.0f);
    DJTPanelControls::declareControlModelBinding(*volume, "value", "sampler.volume", "sampler.volume", true);
    pads->addSubview(volume);

    auto side = platform::make<platform::View>(platform::Rect{0, 0, 512, kSideAreaHeight});
    side->setTag(kSideAreaTag);
    side->setBackgroundColor(platform::Color::clearColor());
    side->setOpaque(false);
    auto editing = DJTPanelControls::button("EDIT", {0, 0, 80, kSideAreaHeight}, kEditButtonTag);
    editing->addTarget(*this, &DJTSamplerViewController::a_toggleEditing, platform::ControlEvent::touchUpInside);
    auto presets = DJTPanelControls::button("PRESETS", {88, 0, 100, kSideAreaHeight}, kPresetsButtonTag);
    presets->addTarget(*this, &DJTSamplerViewController::a_showSamplerPresets, platform::ControlEvent::touchUpInside);
    auto name = DJTPanelControls::label("", {196, 0, 300, kSideAreaHeight}, 15, true);
    name->setTag(kPresetLabelTag);
    name->setTextColor(platform::Color::white(0.9));
    name->setTextAlignment(platform::TextAlignment::left);
    DJTPanelControls::declareModelBinding(*name, "text", "sampler.presetName");
    // The element type is spelled out because buttons and a label are listed together, which
    // leaves no common type to deduce.
    for (const auto& view : std::initializer_list<platform::Ref<platform::View>>{editing, presets, name}) side->addSubview(view);
    pads->addSubview(side);
    setView(root);
}

void DJTSamplerViewController::viewDidLoad()
{
    platform::View& root = *view();
    // The portrait layout's second deck has the side area and the pads the other way round.
    if (viewMode() == 2 && turntableNumber() == 2)
        for (const std::int64_t tag : {kSideAreaTag, kPadAreaTag})
            if (const auto area = root.viewWithTag(tag)) {
                platform::Rect frame = area->frame();
                frame.x = root.bounds().width - frame.x - frame.width;
                area->setFrame(frame);
            }
    if (auto* editing = taggedView<DJTStyledStateButton>(root, kEditButtonTag)) {
        using namespace platform::ControlState;
        editing->setTitle("EDIT", normal);
        editing->setTitle("DONE", selected);
        // Pressing the button while it is selected is a state of its own. Without this title it
        // would fall back to the normal one and flash "EDIT" under the finger.
        editing->setTitle("DONE", selected | highlighted);
        editing->setBackgroundColorForState(DJTPanelControls::highlightedButtonColor(), highlighted);
        editing->setBackgroundColorForState(platform::Color::hsb(215.0 / 360.0, 0.9, 1.0, 1.0), selected);
    }
    if (auto* presets = taggedView<DJTStyledStateButton>(root, kPresetsButtonTag))
        presets->setBackgroundColorForState(DJTPanelControls::highlightedButtonColor(), platform::ControlState::highlighted);
    for (std::int32_t i = 0; i < samplerCount(); ++i) {
        if (auto* pad = taggedView<DJTSampleButton>(root, kFirstPadTag + i)) pad->titleLabel()->setTextAlignment(platform::TextAlignment::center);
        // Editing may have been switched before the view existed, so the buttons start from the
        // stored state.
        if (const auto edit = root.viewWithTag(kFirstEditTag + i)) edit->setAlpha(m_editing ? 1.0 : 0.0);
    }
    if (auto* volume = taggedView<platform::Slider>(root, kVolumeSliderTag)) {
        // The slider's size is settled here once per mode; layoutViews later moves its centre
        // alone.
        const platform::Size size = viewMode() == 2 ? platform::Size{40, 204} : viewMode() == 4 ? platform::Size{26, 106} : platform::Size{26, 136};
        DJTSliderConfiguration::configureVerticalWithSize(*volume, size);
    }
    DJTAbstractDeckToolViewController::viewDidLoad();
    layoutViews();
}

// Computes square pads that fit the space and centres the grid. In mode 0 a 1024 by 560 root gives
// a pad area 512 wide: the grid may take 512 - 20 - 40 = 452 by 560 - 30 - 44 = 486. Four columns
// allow (452 - 24) / 4 = 107 and three rows allow about 156, so the side is 107 and the left edge
// 10.
void DJTSamplerViewController::layoutViews()
{
    // Returns early so that a layout request does not itself load the view.
    if (!isViewLoaded()) return;
    platform::View& root = *view();
    const auto pads = root.viewWithTag(kPadAreaTag);
    if (!pads) return;
    const platform::Rect bounds = root.bounds();
    // In mode 0 the pads take half of the root but at least 360 points; the other modes use the
    // full width.
    const double width = viewMode() == 0 ? std::max(360.0, std::floor(bounds.width / 2)) : bounds.width;
    pads->setFrame({pads->frame().x, 0, width, bounds.height});
    const std::int32_t columns = samplerCount() == 6 ? 3 : 4;
    const std::int32_t rows = samplerCount() / columns;
    const double gridWidth = width - 2 * kPadAreaMargin - kVolumeColumn;
    // Three margins are taken off the height: above the grid, between grid and strip, and below
    // the strip.
    const double gridHeight = bounds.height - 3 * kPadAreaMargin - kSideAreaHeight;
    // The smaller of the two fits decides, rounded down to whole points. The lower bound of 40
    // keeps the pads usable in a very small panel, even if the grid then no longer fits.
    const double side = std::max(40.0, std::floor(std::min((gridWidth - (columns - 1) * kPadSpacing) / columns,
                                                           (gridHeight - (rows - 1) * kPadSpacing) / rows)));
    const double left = kPadAreaMargin + std::floor((gridWidth - (columns * side + (columns - 1) * kPadSpacing)) / 2);
    for (std::int32_t i = 0; i < samplerCount(); ++i) {
        // Pads fill row by row. With 4 columns and a side of 107, pad 5 is in column 1 of row 1,
        // at x = 10 + 115 = 125 and y = 125.
        const double x = left + (i % columns) * (side + kPadSpacing);
        const double y = kPadAreaMargin + (i / columns) * (side + kPadSpacing);
        if (const auto pad = root.viewWithTag(kFirstPadTag + i)) pad->setFrame({x, y, side, side});
        // The button is 30 points wide, so starting 34 from the pad's right edge leaves a gap of
        // 4, the same as at the top.
        if (const auto edit = root.viewWithTag(kFirstEditTag + i)) edit->setFrame({x + side - 34, y + 4, 30, 30});
    }
    const double gridBottom = kPadAreaMargin + rows * side + (rows - 1) * kPadSpacing;
    // Centres the slider in its column and on the height of the grid. For the 512-point area,
    // where the grid ends at 347, that is x = 512 - 10 - 20 = 482 and y = 10 + 173.5 = 183.5.
    const platform::Point volumeCentre{width - kPadAreaMargin - kVolumeColumn / 2, kPadAreaMargin + gridBottom / 2};
    if (const auto volume = root.viewWithTag(kVolumeSliderTag)) volume->setCenter(volumeCentre);
    if (const auto groove = root.viewWithTag(kVolumeGrooveTag)) groove->setCenter(volumeCentre);
    if (const auto area = root.viewWithTag(kSideAreaTag)) area->setFrame({left, gridBottom + kPadAreaMargin, width - left - kPadAreaMargin, kSideAreaHeight});
    // The pad area's x depends on its width, which may just have changed, so the last half-mode
    // placement is applied again.
    configureHalfModeForTurntableNumberAnimationOffset(m_halfModeTurntable, m_halfModeOffset);
}

// Slides the pad area between the centre and one side. In a 1024-point root with pads 512 wide the
// centred x is 256. Offset 0 shifts by the full 256, to x = 0 for deck 1 and 512 for deck 2;
// offset 100 leaves a shift of 156, giving 100 and 412. From offset 256 on the area stays centred,
// as it does for any other deck number.
void DJTSamplerViewController::configureHalfModeForTurntableNumberAnimationOffset(std::int32_t turntable, double offset)
{
    // Stored before the early return, so a placement requested before loading takes effect at the
    // first layout.
    m_halfModeTurntable = turntable;
    m_halfModeOffset = offset;
    if (!isViewLoaded()) return;
    const auto pads = view()->viewWithTag(kPadAreaTag);
    const auto superview = pads ? pads->superview() : nullptr;
    if (!superview) return;
    platform::Rect frame = pads->frame();
    const double w = frame.width;
    const double centred = superview->bounds().midX() - w / 2;
    const double shift = w / 2 - std::min(offset, w / 2);
    frame.x = turntable == 2 ? centred + shift : turntable == 1 ? centred - shift : centred;
    pads->setFrame(frame);
}

void DJTSamplerViewController::viewWillAppear(bool animated)
{
    DJTAbstractDeckToolViewController::viewWillAppear(animated);
    QBBinding::bindControlsWithTurntableNumber(*view(), static_cast<std::uint32_t>(turntableNumber()));
    // Cleared first, so appearing again without a disappearance in between does not leave two
    // observations per pad.
    m_playingObservations.clear();
    const platform::Ref<Sampler> sampler = DJModel::sharedDJModel().sampler();
    for (std::int32_t i = 0; sampler && i < samplerCount(); ++i) {
        const platform::Ref<SamplePlayer> player = sampler->playerNumber(i + samplerOffset() + 1);
        if (!player) continue;
        // The initial notice shows a pad as playing at once if its sample is already running. The
        // callback keeps the pad's index, not the player's number, because showPlaying looks the
        // pad up by tag.
        m_playingObservations.push_back(player->observe(
            platform::KeyPath("playing"), platform::Observe::initial | platform::Observe::newValue,
            [weak = platform::Weak<DJTSamplerViewController>(this), i](const platform::Change& change) {
                if (const auto panel = weak.lock()) panel->showPlaying(i, change.newValue.toBool());
            }));
    }
    platform::NotificationCenter::defaultCenter().post(QBSamplerWillAppear);
}

void DJTSamplerViewController::viewWillDisappear(bool animated)
{
    // Undoes what viewWillAppear set up, so a hidden panel no longer follows the model.
    QBBinding::unbindControls(*view());
    m_playingObservations.clear();
    DJTAbstractDeckToolViewController::viewWillDisappear(animated);
}

void DJTSamplerViewController::viewDidDisappear(bool animated)
{
    DJTAbstractDeckToolViewController::viewDidDisappear(animated);
    // Editing ends once the panel is out of sight, without animation, so it comes back with its
    // pads ready to play.
    setEditingAnimated(false, false);
    platform::NotificationCenter::defaultCenter().post(QBSamplerWillDisappear);
}

void DJTSamplerViewController::showPlaying(std::int32_t pad, bool playing)
{
    const auto button = view()->viewWithTag(kFirstPadTag + pad);
    if (!button) return;
    const auto layer = button->layer();
    layer->setShadowColor(platform::Color::hsb(215.0 / 360.0, 0.9, 1.0, 1.0));
    layer->setShadowOffset({0, 0});
    layer->setShadowRadius(8.0);
    // Glow and border are switched through opacity and width, so a stopped pad goes to 0 for both
    // while the colours can stay set.
    layer->setShadowOpacity(playing ? 1.0f : 0.0f);
    layer->setBorderColor(platform::Color::hsb(215.0 / 360.0, 0.9, 1.0, 1.0));
    layer->setBorderWidth(playing ? 3.0 : 0.0);
}

void DJTSamplerViewController::setEditingAnimated(bool editing, bool animated)
{
    if (editing == m_editing) return;
    // Recorded before the view is tested, so a change made before loading is picked up by
    // viewDidLoad.
    m_editing = editing;
    if (!isViewLoaded()) return;
    platform::View& root = *view();
    if (auto* button = taggedView<platform::Control>(root, kEditButtonTag)) button->setSelected(editing);
    for (std::int32_t i = 0; i < samplerCount(); ++i)
        if (auto* pad = taggedView<DJTSampleButton>(root, kFirstPadTag + i)) pad->setEditMode(editing);
    // Holds the root view and copies the count instead of using the controller, so the block stays
    // valid if the controller goes away during the animation.
    const auto fade = [root = platform::retained(&root), editing, count = samplerCount()] {
        for (std::int32_t i = 0; i < count; ++i)
            if (const auto edit = root->viewWithTag(kFirstEditTag + i)) edit->setAlpha(editing ? 1.0 : 0.0);
    };
    if (animated) platform::View::animate(0.2, fade);
    else fade();
}

void DJTSamplerViewController::a_toggleEditing(platform::Control&)
{
    // An open popover is closed first, since it may be anchored to an edit button that is about to
    // fade out.
    if (const auto presenter = QBTPopoverPresenter::applicationPresenter().lock()) presenter->dismissPopover(true);
    setEditingAnimated(!m_editing, true);
}

// Takes a factory instead of a finished screen, so nothing is built when there is no presenter.
// The inset moves the anchor inwards from the button's edges: 4 points on a 30 by 30 edit button
// leave 22 by 22.
void DJTSamplerViewController::presentInPopover(QBTPopoverPresenter::ContentFactory content, platform::Control& sender, double inset,
                                                std::uint64_t arrows)
{
    const auto presenter = QBTPopoverPresenter::applicationPresenter().lock();
    if (!presenter) return;
    presenter->presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(std::move(content), sender.bounds().insetBy(inset, inset),
                                                                                 sender, arrows, /*customPopover=*/false);
}

void DJTSamplerViewController::a_editSamplePlayer(platform::Control& sender)
{
    const std::int32_t player = samplerOffset() + static_cast<std::int32_t>(sender.tag() - 420);
    // The factory captures the player's number by value and not the sender, so it does not depend
    // on the button when it runs. In mode 4 the arrow must point down, which puts the popover
    // above the button.
    presentInPopover(
        [player]() -> platform::Ref<platform::ViewController> {
            return panelInNavigationController(platform::make<DJTSampleLibraryViewController>(player));
        },
        sender, 4.0, viewMode() == 4 ? platform::PopoverArrow::down : platform::PopoverArrow::any);
}

void DJTSamplerViewController::a_showSamplerPresets(platform::Control& sender)
{
    presentInPopover(
        []() -> platform::Ref<platform::ViewController> {
            return panelInNavigationController(platform::make<DJTSamplerPresetsViewController>());
        },
        sender, 2.0, viewMode() == 4 ? platform::PopoverArrow::down : platform::PopoverArrow::up);
}
