// The small deck panels as the code builds them: which BPM shortcuts a deck's analysis
// offers and how they stand, the auto-loop list and the deck's length, the downbeat panel's
// bottom row and the waveform mode it follows only while on screen, the key panel's colours
// and the sampler panel's pads, players and placement.
#include "Classes/iOS/screens/DJTBPMPanelViewController.h"
#include "Classes/iOS/screens/DJTDownbeatPanelViewController.h"
#include "Classes/iOS/screens/DJTKeyPanelViewController.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTLoopDurationPanelController.h"
#include "Classes/iOS/screens/DJTSamplerViewController.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBBindingsContainer.h"
#include "Classes/core/QBBinding.h"
#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/kit/DJTSampleButton.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/SharedDecks.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableViewCell.h"

#include <gtest/gtest.h>

namespace deckpanelstests {

using platform::make;

// gtest builds a new fixture object for every test, so the constructor runs before each body and
// the panels are made over freshly emptied shared decks. The tests that expect a deck without a
// song, such as the lone tap button and the disabled restore button, depend on this.
class DJTDeckPanelsTest : public qbtest::GuiApplicationSuite {
protected:
    DJTDeckPanelsTest() { qbtest::emptySharedDecks(); }
};

// One row of the table: the first four fields are the arguments of offeredTags in its own
// parameter order, the last is the expected answer. Rows are written as positional braces, so
// reordering the fields silently changes what the two adjacent bools mean.
struct OfferCase {
    bool loaded;
    bool analysedInUse;
    float bpm;
    bool beatGridRunning;
    // Compared as a whole vector, so the order counts as well as the content: {3, 1, 11} and {1,
    // 3, 11} are different answers.
    std::vector<std::int64_t> tags;
};

class DJTBPMPanelOfferTest : public ::testing::TestWithParam<OfferCase> {};

// offeredTags is static and takes everything it needs as arguments, so this test needs neither a
// deck nor the GUI fixture.
TEST_P(DJTBPMPanelOfferTest, OffersTheShortcutsTheStateOfTheAnalysisAllows)
{
    const OfferCase& c = GetParam();
    EXPECT_EQ(DJTBPMPanelViewController::offeredTags(c.loaded, c.analysedInUse, c.bpm, c.beatGridRunning), c.tags);
}

// Tag 3 stands in every row; the others depend on the tempo. At 120 the half is 60, above 50, so 1
// and 11 are offered, while the double, 240, is too high. At 90 the half is 45 and the double 180,
// so 2 and 12 come instead. At 100 both land exactly on a limit, which pins the comparisons as
// strict.
INSTANTIATE_TEST_SUITE_P(
    Table, DJTBPMPanelOfferTest,
    ::testing::Values(OfferCase{true, true, 120.0f, false, {3, 1, 11}},    // half is above 50
                      OfferCase{true, true, 90.0f, false, {3, 2, 12}},     // double is below 200
                      OfferCase{true, true, 100.0f, false, {3}},           // neither: 50 and 200 are the edges
                      OfferCase{true, false, 123.4f, false, {3, 4}},       // a tempo of the user's: back to the analysed one
                      OfferCase{true, false, 123.4f, true, {3}},           // … not while the grid is being found
                      OfferCase{false, false, 120.0f, false, {3}},         // no song, or one that failed to load
                      OfferCase{false, true, 120.0f, false, {3}}));

TEST_F(DJTDeckPanelsTest, TheBPMPanelOfAnEmptyDeckIsItsTapButtonAlone)
{
    const auto panel = make<DJTBPMPanelViewController>(2);
    platform::View& root = *panel->view();
    // An assertion rather than an expectation, because the lines below call front(), which is
    // undefined on an empty list.
    ASSERT_EQ(root.subviews().size(), 1u);
    EXPECT_EQ(root.subviews().front()->tag(), DJTBPMPanelViewController::kTapTag);
    EXPECT_DOUBLE_EQ(root.subviews().front()->frame().x, 0.0);
    // The panel is as wide as its buttons, and says so to its popover.
    EXPECT_DOUBLE_EQ(root.bounds().width, root.subviews().front()->frame().width);
    EXPECT_EQ(panel->preferredContentSize(), root.bounds().size());
    EXPECT_EQ(DJTBPMPanelViewController::bpmText(60.0f), "60.0 BPM");
    EXPECT_EQ(panel->turntableNumber(), 2);
    EXPECT_EQ(panel->viewMode(), 0);
}

// The lengths double from row to row, starting at a sixteenth of a beat, and the bold row is found
// by matching the deck's interval against them. The test drives the deck and the table from both
// sides: first the deck changes and the list follows, then a row is chosen and the deck follows.
TEST_F(DJTDeckPanelsTest, TheLoopListHasTenLengthsAndTheDecksOwnIsTheBoldRow)
{
    const auto model = qbtest::DeckTestModel::withTwoDecks();
    Turntable& deck = *model->deck1;
    deck.setAutoLoopBeatInterval(4.0f);
    const auto panel = make<DJTLoopDurationPanelController>(model->deck1);
    const auto table = panel->tableView();
    // The table gets its height before it is laid out: 440 over ten rows is 44 each. The bold
    // check below skips a row that has no cell, so a row without one would go missing from the
    // result instead of failing loudly.
    panel->view()->setFrame({0, 0, 76, 440});
    table->setFrame({0, 0, 76, 440});
    panel->viewDidLoad();
    EXPECT_DOUBLE_EQ(panel->preferredContentSize().width, DJTLoopDurationPanelController::kWidth);
    EXPECT_DOUBLE_EQ(panel->preferredContentSize().height, table->contentHeight());
    ASSERT_EQ(table->numberOfRowsInSection(0), 10);
    const char* texts[] = {"1/16", "1/8", "1/4", "1/2", "1", "2", "4", "8", "16", "32"};
    for (std::int64_t row = 0; row < 10; ++row) {
        // 1 << row gives the doubling: row 0 is 0.0625, row 4 is 0.0625 * 16 = 1 and row 9 is
        // 0.0625 * 512 = 32.
        EXPECT_FLOAT_EQ(DJTLoopDurationPanelController::beatIntervalForRow(row), 0.0625f * float(1 << row));
        EXPECT_EQ(DJTLoopDurationPanelController::beatIntervalText(DJTLoopDurationPanelController::beatIntervalForRow(row)), texts[row]);
    }
    table->layoutSubviews();
    // Collects every bold row instead of looking at the expected one, so a row that stays bold
    // after the length has changed is caught too.
    const auto bold = [&] {
        std::vector<std::int64_t> rows;
        for (std::int64_t row = 0; row < 10; ++row)
            if (const auto cell = table->cellForRowAtIndexPath({0, row}); cell && cell->textLabel()->font()->isBold()) rows.push_back(row);
        return rows;
    };
    // 4 beats is 0.0625 * 64, and 64 is 1 << 6.
    EXPECT_EQ(bold(), std::vector<std::int64_t>{6});
    // A length set elsewhere moves the bold row; one not in the list leaves none bold.
    deck.setAutoLoopBeatInterval(0.5f);
    // The cells are read only after another layout pass. 0.5 is 0.0625 * 8, hence row 3; the 0.75
    // that follows lies between row 3 and row 4 and matches neither.
    table->layoutSubviews();
    EXPECT_EQ(bold(), std::vector<std::int64_t>{3});
    deck.setAutoLoopBeatInterval(0.75f);
    table->layoutSubviews();
    EXPECT_TRUE(bold().empty());
    // Choosing the first row gives the deck a sixteenth of a beat.
    panel->didSelectRowAtIndexPath(*table, {0, 0});
    EXPECT_FLOAT_EQ(deck.autoLoopBeatInterval(), 0.0625f);
    // The choice is shown by the bold text, so the table must not keep the tapped row selected as
    // well.
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

// Two separate checks share this test: the panel's height with and without the optional row, then
// the button that mirrors the waveform mode. Both work on storage that outlives the test, the
// standard defaults and the application state, so what they write is put back or removed.
TEST_F(DJTDeckPanelsTest, TheDownbeatPanelLeavesTheStraightRowOutUnlessChosenAndFollowsTheWaveformModeOnlyOnScreen)
{
    platform::Defaults& defaults = platform::Defaults::standard();
    // Kept as a raw Value rather than read as a bool, so that the loop's writes can be replaced by
    // what was there before.
    const platform::Value straight = defaults.objectForKey(DJTDownbeatPanelViewController::kStraightTempoSetting);
    for (const bool chosen : {false, true}) {
        // Written before the panel is made, and each pass makes a new panel, since the height is
        // expected to reflect the setting at the time the view is built.
        defaults.setBoolForKey(chosen, DJTDownbeatPanelViewController::kStraightTempoSetting);
        const auto panel = make<DJTDownbeatPanelViewController>(1);
        // Four rows of 44 and three one-point gaps make 179. Without the optional row, its 44 and
        // one gap go, leaving 134.
        const double full = 4 * 44.0 + 3;
        EXPECT_DOUBLE_EQ(panel->view()->bounds().height, chosen ? full : full - 45.0) << chosen;
        EXPECT_DOUBLE_EQ(panel->preferredContentSize().height, panel->view()->bounds().height);
    }
    defaults.setObjectForKey(straight, DJTDownbeatPanelViewController::kStraightTempoSetting);

    const auto panel = make<DJTDownbeatPanelViewController>(2);
    auto& detail = static_cast<platform::Control&>(*panel->view()->viewWithTag(DJTDownbeatPanelViewController::kDetailModeTag));
    const auto& state = DJTApplicationStateController::applicationUserInfo();
    const std::string key = DJTDownbeatPanelViewController::waveformModeKey(2);
    EXPECT_EQ(key, "DJTWaveformMode-2");
    // Stored before the panel appears, so the selected state checked below must come from reading
    // the present value on appearing, not from a change the panel was told about.
    state->setObjectForKey(platform::Value(1), key);
    panel->viewWillAppear(false);
    EXPECT_TRUE(panel->isObserving());
    EXPECT_TRUE(detail.isSelected());
    // The button turns the mode off and on again; the selected state follows the value.
    panel->a_toggleWaveformDetailMode(detail);
    EXPECT_EQ(state->objectForKey(key).toInt(), 0);
    EXPECT_FALSE(detail.isSelected());
    panel->a_toggleWaveformDetailMode(detail);
    EXPECT_EQ(state->objectForKey(key).toInt(), 1);
    EXPECT_TRUE(detail.isSelected());
    // Off screen the panel no longer follows.
    panel->viewWillDisappear(false);
    EXPECT_FALSE(panel->isObserving());
    // The stored mode is now 0 while the button still shows 1. That mismatch is the proof that the
    // panel stopped listening.
    state->setObjectForKey(platform::Value(0), key);
    EXPECT_TRUE(detail.isSelected());
    // Removes the entry from the shared state, so the next appearance starts without a stored mode
    // and nothing is left for other tests.
    state->removeObjectForKey(key);
    // Without a song nothing can be restored.
    panel->viewWillAppear(false);
    EXPECT_FALSE(static_cast<platform::Control&>(*panel->view()->viewWithTag(DJTDownbeatPanelViewController::kRestoreDownBeatTag)).isEnabled());
    panel->viewWillDisappear(false);
}

// The panel holds no logic of its own for these buttons that the test could call; what matters is
// that each one carries the right binding, so the binding info itself is inspected.
TEST_F(DJTDeckPanelsTest, TheKeyPanelsControlsAreTheDecksControlModelKeys)
{
    const auto panel = make<DJTKeyPanelViewController>(2);
    platform::View& root = *panel->view();
    // Key lock is bound through its selected state; the other four are bound under the literal
    // name "nil". The key paths say plain "turntable" without a number, even though the panel is
    // made for deck 2.
    const struct {
        std::int64_t tag;
        const char* key;
        const char* keyPath;
    } controls[] = {{DJTKeyPanelViewController::kKeyLockTag, "selected", "turntable.key"},
                    {DJTKeyPanelViewController::kMatchKeyTag, "nil", "turntable.matchKey"},
                    {DJTKeyPanelViewController::kPitchMinusTag, "nil", "turntable.pitchMinus"},
                    {DJTKeyPanelViewController::kPitchPlusTag, "nil", "turntable.pitchPlus"},
                    {DJTKeyPanelViewController::kResetPitchTag, "nil", "turntable.resetPitch"}};
    for (const auto& control : controls) {
        const auto button = root.viewWithTag(control.tag);
        ASSERT_TRUE(button) << control.tag;
        EXPECT_EQ(QBBinding::bindings(*button)->bindingInfoForKey(control.key)->objectForKey("keyPath").toString(), control.keyPath);
        // Pressed, every button of the panel takes the panels' pressed colour.
        const auto& styled = static_cast<DJTStyledStateButton&>(*button);
        // as<Color>() gives null when the style is absent or is not a colour, so this checks only
        // that a pressed colour exists, not which one it is.
        EXPECT_TRUE(styled.styleForKeyState("backgroundColor", platform::ControlState::highlighted).as<platform::Color>() != nullptr) << control.tag;
    }
    const auto& keyLock = static_cast<DJTStyledStateButton&>(*root.viewWithTag(DJTKeyPanelViewController::kKeyLockTag));
    const auto* selected = keyLock.styleForKeyState("backgroundColor", platform::ControlState::selected).as<platform::Color>();
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->isEqual(*platform::Color::hsb(0.65, 0.794, 0.992, 1.0)));
    EXPECT_EQ(panel->preferredContentSize(), root.bounds().size());
}

// A deck and a view mode go in; the number of pads and the player behind the first pad come out.
struct PadCase {
    std::int32_t deck;
    std::int32_t viewMode;
    std::int32_t count;
    std::int32_t firstPlayer;
};

// Takes WithParamInterface rather than TestWithParam, because the panel fixture already brings in
// the gtest base class and a second copy of it would make the class ambiguous.
class DJTSamplerPadsTest : public DJTDeckPanelsTest, public ::testing::WithParamInterface<PadCase> {};

TEST_P(DJTSamplerPadsTest, TheLayoutChoosesThePadsAndThePlayersTheyTrigger)
{
    const PadCase& c = GetParam();
    const auto sampler = make<DJTSamplerViewController>(c.deck, c.viewMode);
    EXPECT_EQ(sampler->samplerCount(), c.count);
    platform::View& root = *sampler->view();
    // Runs to 12, the largest count in the table, whatever the case's own count is. With six pads,
    // tags 6 to 11 past the first must find no view, so surplus pads are caught as well as missing
    // ones.
    for (std::int32_t i = 0; i < 12; ++i) {
        const auto pad = root.viewWithTag(DJTSamplerViewController::kFirstPadTag + i);
        ASSERT_EQ(static_cast<bool>(pad), i < c.count) << i;
        if (!pad) continue;
        // Players are numbered from 1 and pads from 0. For deck 2 in mode 2 the first player is 7,
        // so the sixth pad, i = 5, triggers player 12.
        const std::string node = "sampler.player" + std::to_string(c.firstPlayer + i);
        const auto bindings = QBBinding::bindings(*pad);
        EXPECT_EQ(bindings->bindingInfoForKey("nil")->objectForKey("keyPath").toString(), node + ".playing");
        EXPECT_EQ(bindings->bindingInfoForKey("title")->objectForKey("modelKeyPath").toString(), node + ".name");
        EXPECT_EQ(bindings->bindingInfoForKey("color")->objectForKey("modelKeyPath").toString(), node + ".colorIndex");
        // The edit buttons exist from the start and are hidden by their alpha, so outside edit
        // mode they are found but fully transparent.
        EXPECT_DOUBLE_EQ(root.viewWithTag(DJTSamplerViewController::kFirstEditTag + i)->alpha(), 0.0);
    }
}

// In mode 2 the twelve players are split between the decks, 1 to 6 for deck 1 and 7 to 12 for deck
// 2. Deck 0 gets all twelve in mode 0 and the first eight in mode 4.
INSTANTIATE_TEST_SUITE_P(Table, DJTSamplerPadsTest,
                         ::testing::Values(PadCase{0, 0, 12, 1}, PadCase{1, 2, 6, 1}, PadCase{2, 2, 6, 7}, PadCase{0, 4, 8, 1}));

TEST_F(DJTDeckPanelsTest, ThePadAreaMovesBetweenTheCentreAndADecksHalf)
{
    const auto sampler = make<DJTSamplerViewController>(0, 0);
    platform::View& root = *sampler->view();
    root.setFrame({0, 0, 1024, 560});
    sampler->layoutViews();
    const auto pads = root.viewWithTag(DJTSamplerViewController::kPadAreaTag);
    const double w = pads->frame().width;
    ASSERT_DOUBLE_EQ(w, 512.0);
    // With a width of 512 the centred left edge is 256. Deck 1 moves it by half a width to 0, deck
    // 2 to 512.
    const double centred = 512.0 - w / 2;
    // The offset pulls the pads from a deck's half back towards the centre: 128 puts deck 1 at 128
    // and deck 2 at 384. Past half a width it has no further effect, so an offset of 512 still
    // ends at 256. Deck 0 is centred already and ignores its offset of 100.
    const struct {
        std::int32_t deck;
        double offset;
        double x;
    } cases[] = {{0, 0.0, centred},         {1, 0.0, centred - w / 2},     {2, 0.0, centred + w / 2},
                 {1, w / 4, centred - w / 4}, {2, w / 4, centred + w / 4}, {1, w, centred},
                 {2, w / 2, centred},       {0, 100.0, centred}};
    // One sampler serves all the cases in turn, so each expected position must come from the
    // arguments alone and not build on the previous call.
    for (const auto& c : cases) {
        sampler->configureHalfModeForTurntableNumberAnimationOffset(c.deck, c.offset);
        EXPECT_DOUBLE_EQ(pads->frame().x, c.x) << c.deck << " " << c.offset;
        EXPECT_DOUBLE_EQ(pads->frame().width, w);
    }
}

TEST_F(DJTDeckPanelsTest, EditModeShowsThePadsEditButtonsAndEndsWhenThePanelLeaves)
{
    const auto sampler = make<DJTSamplerViewController>(0, 0);
    platform::View& root = *sampler->view();
    auto& edit = static_cast<platform::Control&>(*root.viewWithTag(DJTSamplerViewController::kEditButtonTag));
    sampler->a_toggleEditing(edit);
    EXPECT_TRUE(sampler->isEditing());
    EXPECT_TRUE(edit.isSelected());
    EXPECT_TRUE(static_cast<DJTSampleButton&>(*root.viewWithTag(DJTSamplerViewController::kFirstPadTag)).editMode());
    sampler->setEditingAnimated(true, false);   // no change: nothing happens
    // The leaving calls are made in their usual order, and the edit state is looked at only after
    // the last of them.
    sampler->viewWillAppear(false);
    sampler->viewWillDisappear(false);
    sampler->viewDidDisappear(false);
    EXPECT_FALSE(sampler->isEditing());
    EXPECT_FALSE(edit.isSelected());
    // Pad 11 is the last of the twelve in this layout; checking it after the first pad was checked
    // above shows that the mode reaches the whole row of pads.
    EXPECT_FALSE(static_cast<DJTSampleButton&>(*root.viewWithTag(DJTSamplerViewController::kFirstPadTag + 11)).editMode());
    EXPECT_DOUBLE_EQ(root.viewWithTag(DJTSamplerViewController::kFirstEditTag + 11)->alpha(), 0.0);
}

TEST(DJTLandscapeSamplerDragTest, AReleasedDragOpensOnAFlickOrPastAThirdStillMovingOutward)
{
    // The width is 512, so a third is about 170.7: 171 is past it and 170 is not. Over 1000 the
    // speed alone opens, exactly 1000 does not. Past a third the drag must still be moving
    // outward, so a speed of 0 or -50 closes, and so does 400 at -2000.
    const struct {
        double offset, velocity;
        bool opens;
    } cases[] = {{10, 1001, true},  {10, 1000, false}, {171, 1, true}, {171, 0, false},
                 {171, -50, false}, {170, 500, false}, {400, -2000, false}};
    for (const auto& c : cases)
        EXPECT_EQ(DJTLandscapeViewController::samplerDragOpens(c.offset, 512.0, c.velocity), c.opens) << c.offset << " " << c.velocity;
    // No speed settles in 0.4 s, a flick in no less than 0.1 s.
    EXPECT_DOUBLE_EQ(DJTLandscapeViewController::samplerSettleDuration(300, 0), 0.4);
    EXPECT_DOUBLE_EQ(DJTLandscapeViewController::samplerSettleDuration(300, 100000), 0.1);
    // 0.2 lies between the two limits, so here the calculation itself shows through. The distance
    // is negative, yet the duration comes out positive.
    EXPECT_DOUBLE_EQ(DJTLandscapeViewController::samplerSettleDuration(-100, 1000), 0.2);
    // Slow movement would take longer than the limit, so it is held at 0.4, the same as no speed
    // at all.
    EXPECT_DOUBLE_EQ(DJTLandscapeViewController::samplerSettleDuration(300, 100), 0.4);
}

}  // namespace deckpanelstests
