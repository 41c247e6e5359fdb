// A deck's tools in a window the test gives: the remembered page per deck and look, the
// toolbar, the equaliser page's road through the control model, the XY pad and the instant
// buttons as a finger uses them, and the effects chooser's sections and favourites.
#include "Classes/iOS/screens/DJTEQToolViewController.h"
#include "Classes/iOS/screens/DJTEffectsInstantToolViewController.h"
#include "Classes/iOS/screens/DJTEffectsManualToolViewController.h"
#include "Classes/iOS/screens/DJTEffectsPadControl.h"
#include "Classes/iOS/screens/DJTEffectsPadToolViewController.h"
#include "Classes/iOS/screens/DJTEffectTableViewCell.h"
#include "Classes/iOS/screens/DJTEffectsPanelBuiltInSectionHeaderView.h"
#include "Classes/iOS/screens/DJTEffectsPanelController.h"
#include "Classes/iOS/screens/DJTEffectsToolViewController.h"
#include "Classes/iOS/screens/DJTLoopingToolViewController.h"
#include "Classes/iOS/screens/DJTToolsSheetViewController.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBMidiModelBinding.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/core/QBTModelBinder.h"
#include "Classes/iOS/screens/DJTLoopingAutoToolViewController.h"
#include "Platform/UI/Label.h"
#include "Classes/decks/Turntable.h"
#include "Classes/effects/FX.h"
#include "Classes/effects/FXPack.h"
#include "Classes/effects/FXPackManager.h"
#include "Classes/iOS/kit/BeatIntervalUppercaseLabelTransformer.h"
#include "Classes/iOS/kit/DJTResettingSlider.h"
#include "Classes/midi/QBTMidiModelController.h"
#include "Classes/model/DJModel.h"
#include "Support/DeckViewFixtures.h"
#include "Support/GuiApplicationSuite.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <chrono>

namespace decktoolstests {

using namespace std::chrono_literals;
using platform::make;
using platform::Point;
using Values = std::vector<std::pair<std::string, double>>;

// Puts the real control-model binder between the views and a recorder, so a touch travels through
// the view, the binding and the binder and ends as a key path and value in controls->values. The
// views' model side is bound to the shared DJModel. Tests call show() first, inject touches into
// the window it makes, then read what was recorded.
class DJTDeckToolsTest : public qbtest::GuiApplicationSuite {
protected:
    DJTDeckToolsTest()
    {
        // Built in the body and not as a member initialiser; by now controls exists, which the
        // binder is given by reference.
        binder = make<QBTMidiModelController>(DJModel::sharedDJModel(), *controls);
        binder->installAsViewTreeBinder();
        modelBinder->setModel(platform::Ref<platform::Object>(&DJModel::sharedDJModel()));
        // Replaces the process-wide model binder. The old one was already fetched by a member
        // initialiser, which runs before this body.
        QBSingletonController::registerSharedInstanceForClass(modelBinder, QBTModelBinder::staticClassInfo());
    }
    // A destructor's body runs before the members are destroyed, so the binders are taken out of
    // their global places while the window, its views and the recorder still exist. The previous
    // model binder is then put back for whichever suite comes next.
    ~DJTDeckToolsTest() override
    {
        QBMidiModelBinding::installBinder({});
        modelBinder->unbindObjects();
        QBSingletonController::registerSharedInstanceForClass(previousModelBinder, QBTModelBinder::staticClassInfo());
    }
    /// `controller`'s view in a window of its own, laid out, on screen.
    template <class Controller>
    void show(const platform::Ref<Controller>& controller)
    {
        // Held in a member so the window outlives this call; the touches are injected into it
        // afterwards. A second show() in the same test replaces it.
        window = make<platform::Window>(platform::Rect{0, 0, 600, 400});
        window->addSubview(controller->view());
        // Moves only the origin to the corner; the view keeps the size it came with.
        controller->view()->setFrame({0, 0, controller->view()->frame().width, controller->view()->frame().height});
        // Laid out before the appearance calls, so the frames that the touches aim at are settled.
        window->layoutIfNeeded();
        // No container presents the controller here, so the appearance calls are made by hand and
        // in their usual order.
        controller->viewWillAppear(false);
        controller->viewDidAppear(false);
    }
    // The null target asks for window coordinates, which is what injectTouch is given.
    Point centreOf(const platform::View& view) const { return view.convertPointToView({view.bounds().midX(), view.bounds().midY()}, nullptr); }
    // A press and a release 0.02 seconds apart on the given clock. The time is the caller's own,
    // so successive taps pass rising values; close ones could be taken for a double tap.
    void tap(const platform::View& view, double time)
    {
        window->injectTouch(0, platform::TouchPhase::began, centreOf(view), time);
        window->injectTouch(0, platform::TouchPhase::ended, centreOf(view), time + 0.02);
    }
    // Turns the main run loop in slices of 5 ms until the condition holds, for at most 3 seconds.
    // Running out of time is not reported, so callers must check the result themselves afterwards.
    static void turnUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (!done() && std::chrono::steady_clock::now() < end) platform::RunLoop::main().runUntil(std::chrono::steady_clock::now() + 5ms);
    }
    /// The values sent to `keyPath`, in order.
    std::vector<double> sentTo(const std::string& keyPath) const
    {
        // A path that was never sent gives an empty list, and back() on that is undefined, hence
        // the emptiness checks in tests where sending is itself in question.
        std::vector<double> sent;
        for (const auto& [path, value] : controls->values)
            if (path == keyPath) sent.push_back(value);
        return sent;
    }

    platform::Ref<qbtest::RecordingControls> controls = make<qbtest::RecordingControls>();
    platform::Ref<QBTMidiModelController> binder;
    platform::Ref<platform::Window> window;
    // Read as the object is constructed, before the constructor body registers the test's own
    // binder; read any later it would return that one instead.
    const platform::Ref<platform::Object> previousModelBinder = QBSingletonController::sharedInstanceForClass(QBTModelBinder::staticClassInfo());
    const platform::Ref<QBTModelBinder> modelBinder = make<QBTModelBinder>();
};

// The key is made of the deck number and a suffix for the look. Modes 0 and 2 share the plain key
// and modes 1 and 3 the waveform key, so those pairs remember one page together, while mode 4
// keeps its own.
TEST_F(DJTDeckToolsTest, ThePageKeyFollowsDeckAndLookSoLandscapeAndPortraitShareIt)
{
    const struct {
        std::int32_t mode;
        const char* key;
        double toolbarHeight;
    } cases[] = {{0, "DJTToolsSheetViewController-2", 45},
                 {1, "DJTToolsSheetViewController-2-waveform", 45},
                 {2, "DJTToolsSheetViewController-2", 46},
                 {3, "DJTToolsSheetViewController-2-waveform", 51},
                 {4, "DJTToolsSheetViewController-2-portraitmidi", 45}};
    for (const auto& each : cases) {
        const auto sheet = make<DJTToolsSheetViewController>(2, each.mode);
        EXPECT_EQ(sheet->selectedToolUserDefaultsKey(), each.key) << "mode " << each.mode;
        EXPECT_EQ(sheet->toolbarHeight(), each.toolbarHeight) << "mode " << each.mode;
        // Mode 4 offers one tool fewer, which is another reason it cannot share a remembered page
        // with the others.
        EXPECT_EQ(sheet->toolCount(), each.mode == 4 ? 3u : 4u);
    }
    EXPECT_EQ(DJTAbstractDeckToolViewController::nibNameForViewMode("DJTEQToolViewController", 2), "DJTEQToolViewController");
}

TEST_F(DJTDeckToolsTest, SheetsOfOneKeyShowOnePageAndAStrayStoredNameSelectsTheFirst)
{
    const auto& state = DJTApplicationStateController::applicationUserInfo();
    // The state is shared by the whole process, so both keys are cleared to begin as on a first
    // launch.
    state->removeObjectForKey("DJTToolsSheetViewController-1");
    state->removeObjectForKey("DJTToolsSheetViewController-1-portraitmidi");
    // Modes 0 and 2 for the same deck have one key between them; mode 4 has a separate one and
    // serves as the control.
    const auto landscape = make<DJTToolsSheetViewController>(1, 0);
    const auto portrait = make<DJTToolsSheetViewController>(1, 2);
    const auto controller = make<DJTToolsSheetViewController>(1, 4);
    for (const auto& sheet : {landscape, portrait, controller}) {
        // Called for its effect of loading the view; the result is not needed.
        sheet->view();
        sheet->viewWillAppear(false);
        EXPECT_EQ(sheet->selectedToolNum(), 0);   // a fresh key holds the number 0
    }
    EXPECT_TRUE(landscape->setSelectedToolNum(2, false));
    // The portrait sheet was never told about the change. Both sheets take their page from the
    // shared key, so choosing in one changes the other.
    EXPECT_EQ(portrait->selectedToolNum(), 2);
    EXPECT_EQ(controller->selectedToolNum(), 0);
    // What is stored is the page's class name, not its number, which is why a name that this sheet
    // does not contain has to be dealt with below.
    EXPECT_EQ(state->objectForKey("DJTToolsSheetViewController-1").toString(), "DJTCuePointsToolViewController");
    EXPECT_FALSE(portrait->setSelectedToolNum(2, false));   // already shown
    // A page name of another container, or no name at all, shows the first page.
    state->setObjectForKey(platform::Value("DJTEffectsPadToolViewController"), "DJTToolsSheetViewController-1");
    EXPECT_EQ(landscape->selectedToolNum(), 0);
    EXPECT_EQ(portrait->selectedToolNum(), 0);
    // Numbers past the end wrap round: with four tools, 5 becomes page 1.
    EXPECT_TRUE(landscape->setSelectedToolNum(static_cast<std::int64_t>(landscape->toolCount()) + 1, false));
    EXPECT_EQ(landscape->selectedToolNum(), 1);
    // A sheet that comes back shows the page last chosen for its key.
    const auto later = make<DJTToolsSheetViewController>(1, 2);
    // This sheet is created after the choice was made, so it can know the page only through the
    // stored key.
    later->view();
    later->viewWillAppear(false);
    EXPECT_EQ(later->selectedToolNum(), 1);
    EXPECT_NE(dynamic_cast<DJTLoopingToolViewController*>(later->selectedToolViewController().get()), nullptr);
}

// The looping page is itself a container. A tap on its button while it is already shown moves that
// inner container on by one page, and the move is animated, so the test has to wait between taps.
TEST_F(DJTDeckToolsTest, TappingTheShownLoopingButtonStepsThroughItsInnerPagesAndAChangeRefusesWhileItRuns)
{
    DJTApplicationStateController::applicationUserInfo()->removeObjectForKey("DJTToolsSheetViewController-1");
    const auto sheet = make<DJTToolsSheetViewController>(1, 0);
    show(sheet);
    // Index 1 is the looping page; the cast below confirms it.
    ASSERT_TRUE(sheet->setSelectedToolNum(1, false));
    auto* looping = dynamic_cast<DJTToolsContainerViewController*>(sheet->selectedToolViewController().get());
    ASSERT_NE(looping, nullptr);
    // Sets a known inner page, so the sequence expected further down starts from 0.
    looping->setSelectedToolNum(0, false);
    std::vector<std::int64_t> inner;
    for (int time = 0; time < 3; ++time) {
        tap(*sheet->toolbarButton(1), 1.0 + time);
        // The transition is already running when the tap returns. A change asked for at this point
        // must return false, and the recorded pages show that it had no later effect either.
        EXPECT_TRUE(looping->isTransitioning());
        EXPECT_FALSE(looping->setSelectedToolNum(looping->selectedToolNum() + 1, false));
        // Needs the run loop, as the transition finishes there. Without the wait the next tap
        // would fall into a running transition.
        turnUntil([&] { return !looping->isTransitioning(); });
        inner.push_back(looping->selectedToolNum());
    }
    // Three taps from page 0 go to 1, to 2 and round to 0.
    EXPECT_EQ(inner, (std::vector<std::int64_t>{1, 2, 0}));
    EXPECT_TRUE(sheet->toolbarButton(1)->isKindOfClass(platform::Button::staticClassInfo()));
    EXPECT_TRUE(static_cast<platform::Button&>(*sheet->toolbarButton(1)).isSelected());
    EXPECT_FALSE(static_cast<platform::Button&>(*sheet->toolbarButton(0)).isSelected());
    // One page's view at a time in the content area.
    EXPECT_EQ(looping->contentView()->subviews().size(), 1u);
}

// Follows the low slider through a drag and a double tap, then a bounce button, reading what
// reaches the recorder each time. Values are on the 0 to 127 scale of the control model.
TEST_F(DJTDeckToolsTest, DeckTwosEqualiserPageActsOnItsOwnDeckAndADoubleTapPutsASliderBackInTheMiddle)
{
    const auto page = make<DJTEQToolViewController>(2, 0);
    show(page);
    const auto low = page->slider(DJTEQToolViewController::kLowTag);
    ASSERT_NE(low, nullptr);
    // Dragged to its bottom end: the low band killed.
    const Point middle = centreOf(*low);
    window->injectTouch(0, platform::TouchPhase::began, middle, 1.0);
    // 300 points below the middle is meant to overshoot the slider, so the value must stop at the
    // end, 0.
    window->injectTouch(0, platform::TouchPhase::moved, {middle.x, middle.y + 300}, 1.1);
    window->injectTouch(0, platform::TouchPhase::ended, {middle.x, middle.y + 300}, 1.2);
    ASSERT_FALSE(sentTo("turntable2.lowEQ").empty());
    EXPECT_EQ(sentTo("turntable2.lowEQ").back(), 0.0);
    // The same control exists for deck 1; nothing may arrive under that path.
    EXPECT_TRUE(sentTo("turntable1.lowEQ").empty());
    controls->values.clear();
    // Two quick taps, with 0.05 seconds between the first release and the second press, make the
    // double tap. The middle is 63.5, half of 127.
    window->injectTouch(0, platform::TouchPhase::began, centreOf(*low), 2.0);
    window->injectTouch(0, platform::TouchPhase::ended, centreOf(*low), 2.05);
    window->injectTouch(0, platform::TouchPhase::began, centreOf(*low), 2.1);
    window->injectTouch(0, platform::TouchPhase::ended, centreOf(*low), 2.15);
    // The reset may arrive some run-loop turns later, so the wait is for the final value and not
    // merely for something to be sent.
    turnUntil([&] { return !sentTo("turntable2.lowEQ").empty() && sentTo("turntable2.lowEQ").back() == 63.5; });
    // The wait above ends silently on a timeout, so the list may still be empty here.
    ASSERT_FALSE(sentTo("turntable2.lowEQ").empty());
    EXPECT_EQ(sentTo("turntable2.lowEQ").back(), 63.5);
    // The bounce buttons press and release.
    controls->values.clear();
    tap(*page->view()->viewWithTag(DJTEQToolViewController::kHighPassTag), 3.0);
    // Compared as the complete record, so an extra or repeated message would fail as well as a
    // missing one.
    EXPECT_EQ(controls->values, (Values{{"turntable2.fxBounceHighPass", 127.0}, {"turntable2.fxBounceHighPass", 0.0}}));
}

// The pad is a momentary control: touching it switches the effect on and sends both values, and
// lifting it must undo all of that. The test sets a parameter beforehand so there is something
// definite to return to.
TEST_F(DJTDeckToolsTest, LiftingThePadRestoresTheParameterAndTheFilterAndSwitchesTheEffectOff)
{
    const auto page = make<DJTEffectsPadToolViewController>(1, 0);
    show(page);
    const auto pad = page->pad();
    ASSERT_NE(pad, nullptr);
    // The horizontal value to come back to. 0.3 is neither an end nor the middle, so a plain reset
    // could not pass for a restore.
    pad->xEventControl()->setValue(0.3f);
    // Drops whatever setting the value sent, so that only the touch is recorded from here on.
    controls->values.clear();
    const platform::Rect box = pad->bounds();
    const Point start = pad->convertPointToView({box.width * 0.75, box.height * 0.5}, nullptr);
    window->injectTouch(0, platform::TouchPhase::began, start, 1.0);
    // Two points from the right and the top edge lies within the inset margin, where the value
    // already stands at its end.
    window->injectTouch(0, platform::TouchPhase::moved, pad->convertPointToView({box.width - 2, 2}, nullptr), 1.1);
    EXPECT_TRUE(pad->isTouched());
    EXPECT_EQ(pad->touchIndicator()->opacity(), 1.0f);
    // One message for two touch events: the effect is switched on when the finger lands and not
    // again as it moves.
    EXPECT_EQ(sentTo("turntable1.fx1EnabledPad"), (std::vector<double>{127.0}));
    // The inset margin reaches the ends, never past them.
    EXPECT_EQ(sentTo("turntable1.fx1ParameterValue").back(), 127.0);
    EXPECT_EQ(sentTo("turntable1.filter").back(), 127.0);
    window->injectTouch(0, platform::TouchPhase::ended, pad->convertPointToView({box.width - 2, 2}, nullptr), 1.2);
    EXPECT_FALSE(pad->isTouched());
    EXPECT_EQ(pad->touchIndicator()->opacity(), 0.0f);
    EXPECT_EQ(sentTo("turntable1.fx1EnabledPad"), (std::vector<double>{127.0, 0.0}));
    // 0.3 * 127 is 38.1. The tolerance is there because the value was held as a float.
    EXPECT_NEAR(sentTo("turntable1.fx1ParameterValue").back(), 0.3 * 127.0, 1e-3);
    // The filter does not return to an earlier value but to its middle, 63.5.
    EXPECT_EQ(sentTo("turntable1.filter").back(), 63.5);

    // Both the corner and the point 26 in from it read as 0, so the margin is at least that wide.
    // The far corner reads 1, not more, and the centre is exactly half.
    const struct {
        Point location;
        Point value;
    } cases[] = {{{0, 0}, {0, 0}}, {{26, 26}, {0, 0}}, {{box.width, box.height}, {1, 1}}, {{box.width / 2, box.height / 2}, {0.5, 0.5}}};
    for (const auto& each : cases) {
        const Point value = pad->valueForLocation(each.location);
        EXPECT_NEAR(value.x, each.value.x, 1e-9);
        EXPECT_NEAR(value.y, each.value.y, 1e-9);
    }
}

// One touch is never lifted between the buttons, so the page has to find the button under the
// finger on every move, releasing the one it left.
TEST_F(DJTDeckToolsTest, AFingerSlidingAlongTheInstantButtonsHoldsOneEffectAtATime)
{
    const auto page = make<DJTEffectsInstantToolViewController>(1, 0);
    show(page);
    platform::View& root = *page->view();
    // The buttons' tags run from 1 to 6 and also pick the title, so the view and titleForTag have
    // to agree on the numbering.
    for (std::int64_t tag = 1; tag <= 6; ++tag)
        EXPECT_EQ(static_cast<platform::Button&>(*root.viewWithTag(tag)).titleForState(platform::ControlState::normal).value_or(""),
                  DJTEffectsInstantToolViewController::titleForTag(tag));
    window->injectTouch(0, platform::TouchPhase::began, centreOf(*root.viewWithTag(1)), 1.0);
    window->injectTouch(0, platform::TouchPhase::moved, centreOf(*root.viewWithTag(2)), 1.1);
    window->injectTouch(0, platform::TouchPhase::moved, centreOf(*root.viewWithTag(6)), 1.2);
    window->injectTouch(0, platform::TouchPhase::ended, centreOf(*root.viewWithTag(6)), 1.3);
    // The order is the point of this check: each effect gets its 0 before the next gets its 127,
    // so two are never held together. Button 6 follows button 2 directly, as the finger jumps over
    // the others without an event on them.
    EXPECT_EQ(controls->values, (Values{{"turntable1.fxBounceLowPassEcho", 127.0},
                                        {"turntable1.fxBounceLowPassEcho", 0.0},
                                        {"turntable1.fxBounceHighPassEcho", 127.0},
                                        {"turntable1.fxBounceHighPassEcho", 0.0},
                                        {"turntable1.fxBounceEchoCensor", 127.0},
                                        {"turntable1.fxBounceEchoCensor", 0.0}}));
}

// Walks through the chooser in one sitting: sections, starring, choosing, un-starring and the
// sliders. Each step relies on the state left by the one before, so the order of the blocks cannot
// be changed freely.
TEST_F(DJTDeckToolsTest, TheChoosersSectionsFavouritesAndChoiceActOnTheSlot)
{
    FXPackManager& packs = FXPackManager::sharedInstance();
    // The favourites and the slot's effect belong to shared objects; they are kept here and put
    // back in the last lines.
    const std::vector<std::string> savedFavourites = packs.favoriteTypes();
    packs.setFavoriteTypes({});
    const auto deck = DJModel::sharedDJModel().turntable1();
    const auto fx = deck->fx1();
    const std::string savedType = fx->type();

    // The third slot has no visual sections: its second segment is the favourites.
    const auto third = make<DJTEffectsPanelController>(deck->fx3(), deck);
    EXPECT_TRUE(third->hideVisualEffects());
    EXPECT_EQ(third->sectionForSegmentedControlIndex(1), DJTEffectsPanelController::kFavoritesSection);
    // Section 2 has no segment in this slot, so asking for it gives the first segment.
    EXPECT_EQ(third->sectionSegmentedControlIndexForSection(2), 0);
    const auto panel = make<DJTEffectsPanelController>(fx, deck);
    EXPECT_FALSE(panel->hideVisualEffects());
    // Segment and section numbers differ in the middle: segment 1 is section 2 and segment 2 is
    // section 1. Segment 7 does not exist and falls back to section 0, which is why the way back
    // is checked only below 4.
    for (const auto& [segment, section] : std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {1, 2}, {2, 1}, {3, 3}, {7, 0}}) {
        EXPECT_EQ(panel->sectionForSegmentedControlIndex(segment), section);
        if (segment < 4) {
            EXPECT_EQ(panel->sectionSegmentedControlIndexForSection(section), segment);
        }
    }
    show(panel);
    EXPECT_FALSE(panel->showParameters());
    EXPECT_EQ(panel->preferredContentSize().width, 240);

    // No favourites yet: the placeholder, the edit button off.
    panel->setSelectedSection(DJTEffectsPanelController::kFavoritesSection);
    // The placeholder and the table take each other's place; with an empty list there is also
    // nothing to edit.
    EXPECT_FALSE(panel->favoritesPlaceholderView()->isHidden());
    EXPECT_TRUE(panel->tableView()->isHidden());
    EXPECT_FALSE(panel->editButton()->isEnabled());
    // Starred in the effects section, it shows among the favourites.
    panel->setSelectedSection(0);
    panel->setEditing(true, false);
    // Lays the cells out in their editing form, so the star has its final place before its centre
    // is used for the tap.
    window->layoutIfNeeded();
    const auto rows = panel->tableView()->indexPathsForVisibleRows();
    // The second row is used below, so there must be two. Taking the second rather than the first
    // shows that the row's own effect is starred.
    ASSERT_GE(rows.size(), 2u);
    const auto second = platform::dynamicRefCast<DJTEffectTableViewCell>(panel->tableView()->cellForRowAtIndexPath(rows[1]));
    ASSERT_NE(second, nullptr);
    tap(*second->favouriteButton(), 1.0);
    // Index 1 in the first pack matches the second visible row of the effects section.
    const std::string starred = packs.availablePacks().front()->types()[1];
    EXPECT_EQ(packs.favoriteTypes(), (std::vector<std::string>{starred}));
    EXPECT_TRUE(second->favouriteButton()->isSelected());
    panel->setSelectedSection(DJTEffectsPanelController::kFavoritesSection);
    EXPECT_TRUE(panel->favoritesPlaceholderView()->isHidden());
    EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 1);
    // Chosen from the favourites: the slot steps through them from now on.
    panel->didSelectRowAtIndexPath(*panel->tableView(), {0, 0});
    EXPECT_EQ(fx->type(), starred);
    // The type alone would not tell where the choice was made; the source records that it came
    // from the favourites.
    EXPECT_EQ(fx->typeSource(), FX::kTypeSourceFavorites);
    // Un-starred there, the last favourite leaves the list, the placeholder and editing ends.
    panel->setEditing(true, false);
    window->layoutIfNeeded();
    // After the section changed, the list has one row and its cell is fetched afresh; the cell
    // starred earlier belonged to the other section.
    const auto only = platform::dynamicRefCast<DJTEffectTableViewCell>(panel->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(only, nullptr);
    tap(*only->favouriteButton(), 2.0);
    EXPECT_TRUE(packs.favoriteTypes().empty());
    EXPECT_FALSE(panel->favoritesPlaceholderView()->isHidden());
    // Nobody switched editing off here. Emptying the list does it, in line with the edit button
    // being disabled for an empty list.
    EXPECT_FALSE(panel->isEditing());

    // With its sliders shown, they follow the slot and write it.
    panel->setShowParameters(true);
    EXPECT_TRUE(panel->showParameters());
    // From the slot to the slider: the model is changed and the view must follow.
    fx->setParameterValue(0.25f);
    EXPECT_FLOAT_EQ(panel->parameterSlider()->value(), 0.25f);
    // From the slider to the slot. Setting a value in code does not count as a user's change, so
    // the event is sent by hand.
    panel->wetDrySlider()->setValue(0.4f);
    panel->wetDrySlider()->sendActionsForControlEvents(platform::ControlEvent::valueChanged);
    EXPECT_FLOAT_EQ(fx->wetDryValue(), 0.4f);
    // Puts the source and the effect back and then the favourites, undoing the three shared
    // changes made above.
    fx->setTypeSource(FX::kTypeSourcePack);
    fx->setType(savedType);
    packs.setFavoriteTypes(savedFavourites);
}

// Two things that come from resources rather than from code: the placeholder's text, looked up in
// the strings table, and the section header, made by the table from its registered file.
TEST_F(DJTDeckToolsTest, TheChoosersPlaceholderSpeaksTheUsersLanguageAndItsTableKeepsTheBuiltInHeader)
{
    const auto deck = DJModel::sharedDJModel().turntable1();
    const auto panel = make<DJTEffectsPanelController>(deck->fx1(), deck);
    show(panel);
    // The placeholder's text came through the strings table, not as its key.
    const auto& placeholder = *panel->favoritesPlaceholderView();
    ASSERT_EQ(placeholder.subviews().size(), 1u);
    const auto text = platform::dynamicRefCast<platform::Label>(placeholder.subviews().front());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), platform::LocalizedStrings::main().localizedString(DJTEffectsPanelController::kFavoritesPlaceholderKey));
    // The equality above would also hold if the lookup merely handed the key back, so this rules
    // out an untranslated text.
    EXPECT_NE(text->text(), DJTEffectsPanelController::kFavoritesPlaceholderKey);

    // The header's file is registered with the table, which makes it with its outlets wired;
    // the chooser's own sections show none.
    const auto& table = *panel->tableView();
    // Asking the table, not constructing the header directly, is what tests the registration; the
    // label and icon checked next are set only if the outlets were connected.
    const auto header = platform::dynamicRefCast<DJTEffectsPanelBuiltInSectionHeaderView>(
        panel->tableView()->dequeueReusableHeaderFooterViewWithIdentifier(std::string(DJTEffectsPanelBuiltInSectionHeaderView::kIdentifier)));
    ASSERT_TRUE(header);
    ASSERT_TRUE(header->titleLabel());
    ASSERT_TRUE(header->iconView());
    EXPECT_EQ(header->contentView(), header->subviews().front());
    EXPECT_EQ(header->titleLabel()->superview(), header->contentView());
    // Without a section the loop below would check nothing and still pass.
    ASSERT_GT(table.numberOfSections(), 0);
    for (std::int64_t section = 0; section < table.numberOfSections(); ++section) EXPECT_EQ(table.rectForHeaderInSection(section).height, 0);
    // Reused, it shows nothing until it is filled again.
    header->titleLabel()->setText("Built-in");
    header->iconView()->setImage(platform::Image::filled(4, 4, 0xFF808080));
    // Called directly after filling both views, so the empty text and the missing image can only
    // be the result of this call.
    header->prepareForReuse();
    EXPECT_EQ(header->titleLabel()->text(), "");
    EXPECT_FALSE(header->iconView()->image());
}

// The chooser's views come from its interface file: four kinds for a deck's first slot, the
// effects and the favourites alone for its third, named in the user's language; shown, the
// sliders take the room under the list, hidden they give it back.
TEST_F(DJTDeckToolsTest, TheChoosersFileGivesItsSegmentsListAndSliders)
{
    const auto deck = DJModel::sharedDJModel().turntable1();
    const auto& strings = platform::LocalizedStrings::main();
    // The titles are keys for the strings table and are translated before they are compared, so
    // the test holds in any language.
    struct Case {
        platform::Ref<FX> slot;
        std::vector<std::string> titles;
    };
    // Both slots run through the same layout checks, so the sliders' behaviour is shown not to
    // depend on the number of segments.
    for (const Case& c : {Case{deck->fx1(), {"Effects", "Video", "Visual", "Favorites"}}, Case{deck->fx3(), {"Effects", "Favorites"}}}) {
        const auto panel = make<DJTEffectsPanelController>(c.slot, deck);
        show(panel);
        const auto& segments = *panel->fxSectionSegmentedControl();
        std::vector<std::string> expected;
        for (const auto& title : c.titles) expected.push_back(strings.localizedString(title));
        EXPECT_EQ(segments.titles(), expected);
        EXPECT_EQ(segments.segment(0)->accessibilityLabel(), expected.front());
        EXPECT_EQ(segments.selectedSegmentIndex(), 0);
        EXPECT_EQ(panel->tableView()->rowHeight(), 36);

        const platform::Rect bounds = panel->view()->bounds();
        const auto& table = *panel->tableView();
        EXPECT_TRUE(panel->footerView()->isHidden());
        // With the sliders hidden the list reaches the bottom edge of the view.
        EXPECT_DOUBLE_EQ(table.frame().maxY(), bounds.height);
        panel->setShowParameters(true);
        EXPECT_FALSE(panel->footerView()->isHidden());
        // The list's bottom constant takes the footer's height. In a view 400 high with a footer
        // of 100, the list and the placeholder would both end at 300, where the footer begins, and
        // the footer at 400.
        EXPECT_DOUBLE_EQ(panel->tableViewBottomLayoutConstant(), panel->footerView()->frame().height);
        EXPECT_DOUBLE_EQ(table.frame().maxY(), panel->footerView()->frame().y);
        EXPECT_DOUBLE_EQ(panel->favoritesPlaceholderView()->frame().maxY(), panel->footerView()->frame().y);
        EXPECT_DOUBLE_EQ(panel->footerView()->frame().maxY(), bounds.height);
        // Hiding must give back all of the room, so the constant returns to 0 and not just to a
        // smaller value.
        panel->setShowParameters(false);
        EXPECT_DOUBLE_EQ(table.frame().maxY(), bounds.height);
        EXPECT_DOUBLE_EQ(panel->tableViewBottomLayoutConstant(), 0.0);
    }
}

// Tests both directions on deck 2: the label reads the deck's loop length, and the buttons send
// under the deck's own key paths.
TEST_F(DJTDeckToolsTest, TheAutoLoopPageShowsTheDecksLoopLengthAndSendsItsButtons)
{
    Turntable& deck = *DJModel::sharedDJModel().turntable2();
    // The deck is the shared one, so its length is restored at the end.
    const float saved = deck.autoLoopBeatInterval();
    deck.setAutoLoopBeatInterval(4.0f);
    const auto page = make<DJTLoopingAutoToolViewController>(2, 0);
    show(page);
    // Tag 4 is the label that sits among the buttons, which is why the list of tapped tags skips
    // from 3 to 5.
    const auto& length = static_cast<platform::Label&>(*page->view()->viewWithTag(4));
    EXPECT_EQ(length.text(), "4 BEATS");
    // Changed elsewhere (a controller's knob), the label follows.
    deck.setAutoLoopBeatInterval(0.5f);
    // Checked straight after the change with no layout or run-loop turn between, so the label has
    // to be updated at once.
    EXPECT_EQ(length.text(), "1/2 BEAT");
    for (std::int64_t tag : {1, 2, 3, 5, 6}) tap(*page->view()->viewWithTag(tag), 1.0 + static_cast<double>(tag));
    // In the order of the tapped tags: 1 goes with autoLoopOnOff, 3 with autoLoopDurationDouble, 5
    // with loopIn and 6 with loopOut.
    const std::vector<std::string> keys{"autoLoopOnOff", "autoLoopDurationHalf", "autoLoopDurationDouble", "loopIn", "loopOut"};
    Values expected;
    for (const auto& key : keys) {
        expected.emplace_back("turntable2." + key, 127.0);
        // A button sends 127 on the press and 0 on the release, so five taps make ten entries.
        expected.emplace_back("turntable2." + key, 0.0);
    }
    EXPECT_EQ(controls->values, expected);
    deck.setAutoLoopBeatInterval(saved);
}

// The mode settles where the chooser's arrow may point and which effect slot the pad page drives.
// In mode 4 the two pages differ: the pad page allows only down, the manual page both directions.
TEST_F(DJTDeckToolsTest, TheEffectPagesSlotAndChooserArrowFollowTheViewMode)
{
    constexpr std::uint64_t up = platform::PopoverArrow::up, down = platform::PopoverArrow::down;
    // Only mode 4 looks at the device: the pad uses the second slot on a dual-core or better
    // device and the first slot otherwise. The expectation asks the same question, so the test
    // passes on either kind.
    const std::string controllerSlot = QBDeviceInfo::isDualCoreOrBetter() ? "fx2" : "fx1";
    const struct {
        std::int32_t mode;
        std::uint64_t padArrows, manualArrows;
        std::string padSlot;
    } cases[] = {{0, up | down, up | down, "fx1"}, {1, down, down, "fx1"}, {2, up | down, up | down, "fx1"},
                 {3, down, down, "fx1"},         {4, down, up | down, controllerSlot}};
    for (const auto& each : cases) {
        EXPECT_EQ(make<DJTEffectsPadToolViewController>(1, each.mode)->effectsPanelArrowDirections(), each.padArrows) << each.mode;
        EXPECT_EQ(make<DJTEffectsManualToolViewController>(1, each.mode)->effectsPanelArrowDirections(), each.manualArrows) << each.mode;
        EXPECT_EQ(make<DJTEffectsPadToolViewController>(1, each.mode)->fxName(), each.padSlot) << each.mode;
    }
}

// The mode is kept in the defaults as a plain integer, so any number may turn up there. Only 0 and
// 1 are modes; the test also stores 7 and -1 and expects mode 0 for both.
TEST_F(DJTDeckToolsTest, TheManualPagesModeIsKeptAndAStrayStoredModeShowsThePad)
{
    platform::Defaults& defaults = platform::Defaults::standard();
    const platform::Value saved = defaults.objectForKey("DJTEffectsManualToolViewController");
    for (const auto& [stored, shown] : std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 1}, {0, 0}, {7, 0}, {-1, 0}}) {
        // Written before the page is made, since the stored mode is to be picked up when the page
        // is built and shown.
        defaults.setIntegerForKey(stored, "DJTEffectsManualToolViewController");
        const auto page = make<DJTEffectsManualToolViewController>(1, 0);
        show(page);
        platform::View& root = *page->view();
        // Tags 4 and 5 are the views of the two modes, and exactly one of them is visible in each
        // case.
        EXPECT_EQ(root.viewWithTag(4)->isHidden(), shown != 0) << stored;
        EXPECT_EQ(root.viewWithTag(5)->isHidden(), shown != 1) << stored;
        // The children of the view with tag 20 are the mode buttons in mode order, so the shown
        // mode is also the index.
        EXPECT_EQ(static_cast<platform::Button&>(*root.viewWithTag(20)->subviews()[static_cast<std::size_t>(shown)]).isSelected(), true);
    }
    // A tap on the second mode button is remembered for the next launch.
    const auto page = make<DJTEffectsManualToolViewController>(1, 0);
    show(page);
    // At this point the last stored value is -1, so finding 1 afterwards can only come from this
    // tap.
    tap(*page->view()->viewWithTag(20)->subviews()[1], 5.0);
    EXPECT_EQ(defaults.integerForKey("DJTEffectsManualToolViewController"), 1);
    // When nothing was stored before, the key is removed instead of being written with an empty
    // value, leaving the defaults as they were found.
    if (saved.isNoneOrNull()) defaults.removeObjectForKey("DJTEffectsManualToolViewController");
    else defaults.setObjectForKey(saved, "DJTEffectsManualToolViewController");
}

// The singular is used up to and including one beat, so 0.75 reads "3/4 BEAT" and 4 reads "4
// BEATS". Lengths below one are written as fractions: 0.0625 becomes 1/16.
TEST_F(DJTDeckToolsTest, ALoopLengthReadsAsBeats)
{
    const BeatIntervalUppercaseLabelTransformer transformer;
    for (const auto& [beats, text] : std::vector<std::pair<double, std::string>>{
             {1.0, "1 BEAT"}, {4.0, "4 BEATS"}, {0.5, "1/2 BEAT"}, {0.75, "3/4 BEAT"}, {0.0625, "1/16 BEAT"}, {32.0, "32 BEATS"}})
        EXPECT_EQ(transformer.transformedValue(platform::Value(beats)).toString(), text) << beats;
    // A value that is not a number gives no text at all, rather than the reading of a zero length.
    EXPECT_TRUE(transformer.transformedValue(platform::Value("four")).isNoneOrNull());
}

}  // namespace decktoolstests
