/*
 * Builds the popover in code and keeps it live only between appearing and disappearing. loadView
 * lays out tagged buttons and declares the model paths they belong to; viewDidLoad finds them
 * again by tag, colours them and settles the height. viewWillAppear then binds the declarations to
 * this deck's number and starts the observations, and viewWillDisappear undoes both. The two
 * toggles with actions of their own never set their selected state there: they change the
 * application state or the song, and the button follows through an observation or a binding.
 */
#include "Classes/iOS/screens/DJTDownbeatPanelViewController.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBBinding.h"
#include "Classes/decks/DJBpmSavingUtils.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTPanelControls.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/MutableDictionary.h"

const platform::ClassInfo& DJTDownbeatPanelViewController::staticClassInfo()
{
    // Built on the first call and shared from then on. Asking the base for its info here makes
    // that exist first, whatever order the static initialisers run in.
    static const auto info = platform::ClassInfo::describe<DJTDownbeatPanelViewController>(
        "DJTDownbeatPanelViewController", DJTAbstractDeckToolViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTDownbeatPanelViewController);

std::string DJTDownbeatPanelViewController::waveformModeKey(std::int32_t turntable)
{
    return "DJTWaveformMode-" + std::to_string(turntable);
}

void DJTDownbeatPanelViewController::loadView()
{
    using Panel = DJTPanelControls;
    auto root = platform::make<platform::View>(platform::Rect{0, 0, 232, 179});
    root->setBackgroundColor(Panel::panelBackgroundColor());
    // Makes one row of two buttons. The widths are 115.5 + 1 + 115.5 = 232, so a one-point gap
    // stays between them. Rows are 44 high and start 45 apart, which puts the same gap between
    // rows and ends the last one at 135 + 44 = 179, the root's height.
    const auto pair = [&](const std::string& left, std::int64_t leftTag, const std::string& right, std::int64_t rightTag, double y) {
        auto first = Panel::button(left, {0, y, 115.5, 44}, leftTag);
        auto second = Panel::button(right, {116.5, y, 115.5, 44}, rightTag);
        root->addSubview(first);
        root->addSubview(second);
        return std::pair{first, second};
    };
    const auto [shiftLeft, shiftRight] = pair("\u25C0 GRID", kShiftLeftTag, "GRID \u25B6", kShiftRightTag, 0);
    Panel::declareControlModelBinding(*shiftLeft, std::nullopt, "turntable.beatShiftLeft");
    Panel::declareControlModelBinding(*shiftRight, std::nullopt, "turntable.beatShiftRight");
    const auto [downBeat, restore] = pair("DOWNBEAT", kDownBeatTag, "RESTORE", kRestoreDownBeatTag, 45);
    Panel::declareControlModelBinding(*downBeat, std::nullopt, "turntable.downBeat");
    Panel::declareControlModelBinding(*restore, std::nullopt, "turntable.downBeatRestoreAnalyzed");
    // Slip mode only in the variant with every control; else the detail mode takes the row.
    platform::Ref<platform::Button> detail;
    if (offersEveryControl()) {
        const auto [withSlip, slip] = pair("DETAIL", kDetailModeTag, "SLIP", kSlipTag, 90);
        // Slip names the property selected and a second path, deckSlip, besides the toggle. The
        // grid and downbeat buttons pass no property, as they have no lasting state to show.
        Panel::declareControlModelBinding(*slip, "selected", "turntable.deckSlipToggle", "turntable.deckSlip");
        detail = withSlip;
    } else {
        detail = Panel::button("DETAIL", {0, 90, 232, 44}, kDetailModeTag);
        root->addSubview(detail);
    }
    detail->addTarget(*this, &DJTDownbeatPanelViewController::a_toggleWaveformDetailMode, platform::ControlEvent::touchUpInside);
    auto straight = Panel::button("STRAIGHT TEMPO", {0, 135, 232, 44}, kStraightTempoTag);
    straight->setTitle("STRAIGHT TEMPO \u2713", platform::ControlState::selected);
    Panel::declareModelBinding(*straight, "selected", "turntable.song.useStraightBeatInfo");
    straight->addTarget(*this, &DJTDownbeatPanelViewController::a_toggleStraightTempo, platform::ControlEvent::touchUpInside);
    root->addSubview(straight);
    setView(root);
}

void DJTDownbeatPanelViewController::viewDidLoad()
{
    DJTAbstractDeckToolViewController::viewDidLoad();
    platform::View& root = *view();
    using namespace platform::ControlState;
    DJTPanelControls::colourButtons(root, {kDownBeatTag, kRestoreDownBeatTag, kShiftLeftTag, kShiftRightTag}, highlighted);
    DJTPanelControls::colourButtons(root, {kDetailModeTag, kSlipTag, kStraightTempoTag}, highlighted);
    DJTPanelControls::colourButtons(root, {kDetailModeTag, kSlipTag, kStraightTempoTag}, selected | highlighted);
    // In the variant without slip there is no view with kSlipTag; the cast then gives null and the
    // tag is skipped, so one list serves both variants.
    for (const std::int64_t tag : {kDetailModeTag, kSlipTag, kStraightTempoTag})
        if (auto* toggle = dynamic_cast<DJTStyledStateButton*>(root.viewWithTag(tag).get()))
            toggle->setBackgroundColorForState(platform::Color::hsb(0.65, 0.794, 0.992, 1.0), selected);
    if (auto* straight = dynamic_cast<platform::Button*>(root.viewWithTag(kStraightTempoTag).get())) {
        // Repeats the ticked title for the pressed state of a selected button, so that the tick
        // stays while a finger is on it.
        straight->setTitle(straight->titleForState(selected).value_or(""), selected | highlighted);
        // Without straight-tempo analysis chosen the bottom row stays out of the popover.
        if (!platform::Defaults::standard().boolForKey(kStraightTempoSetting)) {
            // The height becomes 179 - (44 + 1) = 134, exactly where the detail row ends (90 +
            // 44); the extra point is the gap above the dropped row. The button itself stays in
            // the view tree, so looking it up by tag still works.
            platform::Rect bounds = root.bounds();
            bounds.height -= straight->frame().height + 1.0;
            root.setBounds(bounds);
        }
    }
    // Has to come after the trimming above, since the size is taken from the bounds as they are
    // now.
    setPreferredContentSize(root.bounds().size());
}

void DJTDownbeatPanelViewController::viewWillAppear(bool animated)
{
    DJTAbstractDeckToolViewController::viewWillAppear(animated);
    QBBinding::bindControlsWithTurntableNumber(*view(), static_cast<std::uint32_t>(turntableNumber()));
    // Drops observations left from an earlier appearance, so that a second call without a
    // disappearance between does not make each change arrive twice.
    m_observations.clear();
    const platform::Ref<Turntable> deck = DJModel::sharedDJModel().turntableNumber(turntableNumber());
    // The panel is captured weakly because it owns the observations that hold this closure; a
    // strong reference would let the panel keep itself alive. One handler serves all three song
    // paths, as songStateChanged reads everything afresh and ignores the change.
    const auto follow = [weak = platform::Weak<DJTDownbeatPanelViewController>(this)](const platform::Change&) {
        if (const auto panel = weak.lock()) panel->songStateChanged();
    };
    if (deck) {
        // Only this path asks for an initial call: one is enough to set the restore button on
        // appearing, and the other two would just repeat it. The paths start at the deck, not at
        // the song, so they name whatever song the deck has.
        m_observations.push_back(deck->observe(platform::KeyPath("song.manualFirstDownBeatIndex"),
                                               platform::Observe::initial | platform::Observe::newValue, follow));
        m_observations.push_back(deck->observe(platform::KeyPath("song.manualGridStartPoint"), platform::Observe::newValue, follow));
        m_observations.push_back(deck->observe(platform::KeyPath("song.isProcessing"), platform::Observe::newValue, follow));
    }
    // Stands outside the deck check because the mode lives in the application state, not in the
    // deck. The initial call makes the button show the stored mode at once; a mode that was never
    // stored arrives as none or null and counts as off, and so does a number other than 1.
    m_observations.push_back(DJTApplicationStateController::applicationUserInfo()->observe(
        platform::KeyPath(waveformModeKey(turntableNumber())), platform::Observe::initial | platform::Observe::newValue,
        [weak = platform::Weak<DJTDownbeatPanelViewController>(this)](const platform::Change& change) {
            const auto panel = weak.lock();
            if (!panel) return;
            if (const auto detail = panel->view()->viewWithTag(kDetailModeTag))
                if (auto* button = dynamic_cast<platform::Control*>(detail.get()))
                    button->setSelected(!change.newValue.isNoneOrNull() && change.newValue.toInt() == 1);
        }));
}

void DJTDownbeatPanelViewController::viewWillDisappear(bool animated)
{
    QBBinding::unbindControls(*view());
    m_observations.clear();
    DJTAbstractDeckToolViewController::viewWillDisappear(animated);
}

// Enables RESTORE only while the deck has an analysed downbeat to go back to; without a deck it is
// disabled. Called by the song observations set up in viewWillAppear.
void DJTDownbeatPanelViewController::songStateChanged()
{
    const platform::Ref<Turntable> deck = DJModel::sharedDJModel().turntableNumber(turntableNumber());
    if (auto* restore = dynamic_cast<platform::Control*>(view()->viewWithTag(kRestoreDownBeatTag).get()))
        restore->setEnabled(deck && DJBpmSavingUtils::canRestoreAnalyzedDownBeatOfTurntable(*deck));
}

void DJTDownbeatPanelViewController::a_toggleWaveformDetailMode(platform::Control& sender)
{
    // The sender's look decides the new value. With deck 2 and an unselected button, 1 is stored
    // under "DJTWaveformMode-2"; the observation on that key then selects the button, so the next
    // tap stores 0. Writing and observing must both take the key from waveformModeKey, or the
    // button would stop following.
    DJTApplicationStateController::applicationUserInfo()->setObjectForKey(
        platform::Value(static_cast<std::uint64_t>(sender.isSelected() ? 0 : 1)), waveformModeKey(turntableNumber()));
}

void DJTDownbeatPanelViewController::a_toggleStraightTempo(platform::Control&)
{
    // The deck is looked up at each tap instead of being kept, and without one the tap does
    // nothing.
    if (const platform::Ref<Turntable> deck = DJModel::sharedDJModel().turntableNumber(turntableNumber()))
        DJBpmSavingUtils::toggleStraightTempoBeatAnalysisForTurntable(*deck);
}
