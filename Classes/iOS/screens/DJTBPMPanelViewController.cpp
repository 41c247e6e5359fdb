/*
 * Offers tempo shortcuts for one deck as a strip of buttons whose work is done by control-model
 * bindings, not by code here. loadView builds the full strip, and viewDidLoad then reads the
 * deck's song, asks offeredTags what fits and lets layOutOffered drop the rest and close the gaps.
 * The choice is made once per load, so a later change of tempo or analysis does not bring a
 * removed button back. The declared bindings are attached in viewWillAppear and released in
 * viewWillDisappear.
 */
#include "Classes/iOS/screens/DJTBPMPanelViewController.h"

#include "Classes/core/QBBinding.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/decks/DJBpmSavingUtils.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTPanelControls.h"
#include "Classes/model/DJModel.h"
#include "Platform/UI/Label.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kShortcutWidth = 96.0;
constexpr double kShortcutHeight = 64.0;

/// A shortcut: its title in the upper part, room below for a label of what it gives.
platform::Ref<DJTStyledStateButton> bpmShortcut(const std::string& title, std::int64_t tag, bool hasLabel)
{
    auto button = DJTPanelControls::button(title, {0, 0, kShortcutWidth, kShortcutHeight}, tag);
    // The bottom inset equals the 22-point height of the result label, which pushes the title
    // clear of it.
    if (hasLabel) button->setTitleEdgeInsets({0, 0, 22, 0});
    return button;
}

platform::Ref<platform::Label> bpmResultLabel(std::int64_t tag)
{
    // The label spans y 34 to 56 inside the 64-point button, in panel coordinates, because it is a
    // sibling of the button and not its child.
    auto label = DJTPanelControls::label("", {0, 34, kShortcutWidth, 22}, 13, false);
    label->setTextColor(platform::Color::white(1.0, 0.75));
    label->setTag(tag);
    return label;
}

}  // namespace

const platform::ClassInfo& DJTBPMPanelViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTBPMPanelViewController>(
        "DJTBPMPanelViewController", DJTAbstractDeckToolViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTBPMPanelViewController);

std::string DJTBPMPanelViewController::bpmText(float bpm)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f BPM", static_cast<double>(bpm));
    return text;
}

void DJTBPMPanelViewController::loadView()
{
    // Room for all four buttons with three 1-point gaps, 4 * 96 + 3 = 387; layOutOffered narrows
    // it later.
    auto root = platform::make<platform::View>(platform::Rect{0, 0, 4 * kShortcutWidth + 3, kShortcutHeight});
    root->setBackgroundColor(DJTPanelControls::panelBackgroundColor());
    // In the order they are laid out: each label rides on the button before it.
    auto tap = bpmShortcut("TAP", kTapTag, false);
    // Tap gets no a_close target below, so the panel stays open while the user taps out a tempo.
    DJTPanelControls::declareControlModelBinding(*tap, std::nullopt, "turntable.bpmTap");
    auto halve = bpmShortcut("\u00BD \u00D7 BPM", kHalveTag, true);
    DJTPanelControls::declareControlModelBinding(*halve, std::nullopt, "turntable.bpmHalf");
    auto doubled = bpmShortcut("2 \u00D7 BPM", kDoubleTag, true);
    DJTPanelControls::declareControlModelBinding(*doubled, std::nullopt, "turntable.bpmDouble");
    auto restore = bpmShortcut("ANALYSED", kRestoreTag, false);
    DJTPanelControls::declareControlModelBinding(*restore, std::nullopt, "turntable.bpmRestoreAnalyzed");
    root->addSubview(tap);
    root->addSubview(halve);
    root->addSubview(bpmResultLabel(kHalfLabelTag));
    root->addSubview(doubled);
    root->addSubview(bpmResultLabel(kDoubleLabelTag));
    root->addSubview(restore);
    // A changed tempo is all these buttons are for: the panel closes after it.
    for (const auto& button : {halve, doubled, restore})
        button->addTarget(*this, &DJTBPMPanelViewController::a_close, platform::ControlEvent::touchUpInside);
    setView(root);
}

void DJTBPMPanelViewController::viewDidLoad()
{
    platform::View& root = *view();
    DJTPanelControls::colourButtons(root, {kHalveTag, kDoubleTag, kTapTag, kRestoreTag}, platform::ControlState::highlighted);
    const platform::Ref<Turntable> deck = DJModel::sharedDJModel().turntableNumber(turntableNumber());
    // A missing deck gives a null song and so `loaded` is false, which is what keeps `*deck` from
    // being dereferenced two lines down.
    const platform::Ref<Song> song = deck ? deck->song() : nullptr;
    const bool loaded = song && song->loadingSuccess();
    const bool analysedInUse = loaded && DJBpmSavingUtils::analyzedBpmIsEqualToModelBpmOfTurntable(*deck);
    const auto beatGrid = loaded ? song->processor(Song::kBeatGridInfo) : nullptr;
    const float bpm = loaded ? song->bpm() : 0.0f;
    const std::vector<std::int64_t> offered = offeredTags(loaded, analysedInUse, bpm, beatGrid && beatGrid->isProcessing());
    // With no loaded song the labels are written as "0.0 BPM", but offeredTags leaves them out and
    // they are removed before they can show.
    const auto show = [&](std::int64_t tag, float value) {
        if (auto* label = dynamic_cast<platform::Label*>(root.viewWithTag(tag).get())) label->setText(bpmText(value));
    };
    show(kHalfLabelTag, bpm * 0.5f);
    show(kDoubleLabelTag, bpm * 2.0f);
    // Runs before the size is reported at the end, since it sets the bounds that
    // preferredContentSize is taken from.
    layOutOffered(offered);
    DJTAbstractDeckToolViewController::viewDidLoad();
    setPreferredContentSize(root.bounds().size());
}

// Both limits are strict, so halving needs more than 100 BPM and doubling less than 100, and the
// two never appear together. At 128 the half is 64, which passes, and the double is 256, which
// fails: the result is {3, 1, 11}. At 90 it is {3, 2, 12}, and at exactly 100 only the tap button
// remains.
std::vector<std::int64_t> DJTBPMPanelViewController::offeredTags(bool loaded, bool analysedInUse, float bpm, bool beatGridRunning)
{
    std::vector<std::int64_t> offered{kTapTag};
    if (loaded && analysedInUse) {
        if (bpm * 0.5f > 50.0f) offered.insert(offered.end(), {kHalveTag, kHalfLabelTag});
        if (bpm * 2.0f < 200.0f) offered.insert(offered.end(), {kDoubleTag, kDoubleLabelTag});
    } else if (loaded && !beatGridRunning)
        offered.push_back(kRestoreTag);
    return offered;
}

void DJTBPMPanelViewController::layOutOffered(const std::vector<std::int64_t>& offered)
{
    platform::View& root = *view();
    // A copy of the list, because removeFromSuperview changes the root's own list during the loop.
    const std::vector<platform::Ref<platform::View>> subviews = root.subviews();
    std::optional<platform::Rect> last;
    for (const auto& subview : subviews) {
        if (std::find(offered.begin(), offered.end(), subview->tag()) == offered.end()) {
            subview->removeFromSuperview();
            continue;
        }
        platform::Rect frame = subview->frame();
        if (dynamic_cast<platform::Label*>(subview.get())) {
            // A label takes the x of the last kept button and leaves `last` alone, so the next
            // button follows the button and not the label. This relies on loadView adding each
            // label right after its button.
            frame.x = last ? last->x : 0.0;
        } else {
            frame.x = last ? last->maxX() + 1.0 : 0.0;
            last = frame;
        }
        subview->setFrame(frame);
    }
    platform::Rect bounds = root.bounds();
    // For tap and halve the frames are 0 to 96 and 97 to 193, so the panel becomes 193 wide.
    bounds.width = last ? last->maxX() : 0.0;
    root.setBounds(bounds);
}

void DJTBPMPanelViewController::viewWillAppear(bool animated)
{
    DJTAbstractDeckToolViewController::viewWillAppear(animated);
    QBBinding::bindControlsWithTurntableNumber(*view(), static_cast<std::uint32_t>(turntableNumber()));
}

void DJTBPMPanelViewController::viewWillDisappear(bool animated)
{
    QBBinding::unbindControls(*view());
    DJTAbstractDeckToolViewController::viewWillDisappear(animated);
}

void DJTBPMPanelViewController::a_close(platform::Control&)
{
    // The presenter is held weakly; if it is gone, there is nothing to dismiss.
    if (const auto presenter = QBTPopoverPresenter::applicationPresenter().lock()) presenter->dismissPopover(true);
}
