/*
 * Drives the button family with touches injected into a window and by setting properties, then
 * checks what comes out: events sent to targets, styles on the layer, images and titles chosen,
 * and frames after layout. A shared fixture holds the window, a recorder of control events and a
 * running touch time. The sync button cases extend it with decks that record the values sent to
 * them, reached through an application-wide lookup that is installed and cleared around each case.
 * Layout cases force the layout pass before they read frames.
 */
#include "Classes/iOS/kit/DJTBounceLoopButton.h"
#include "Classes/iOS/kit/DJTButton.h"
#include "Classes/iOS/kit/DJTCuePlayButton.h"
#include "Classes/iOS/kit/DJTMidiBarButton.h"
#include "Classes/iOS/kit/DJTRightImageButton.h"
#include "Classes/iOS/kit/DJTSampleButton.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/kit/DJTSyncButton.h"

#include "Support/GuiApplicationSuite.h"

#include "Classes/midi/QBMidiDeckCommands.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Color;
using platform::make;
using platform::Rect;
using platform::Ref;
using platform::TouchPhase;
using platform::Value;
namespace Event = platform::ControlEvent;
namespace State = platform::ControlState;

/// Records the events of the controls it listens to, named by the control's tag.
class Recorder : public platform::Object {
public:
    std::vector<std::pair<std::int64_t, std::uint64_t>> events;
    void listen(platform::Control& control)
    {
        // The callback is not told which event fired, so one target is added per event and each
        // closure carries its own copy of the event value. Events land in one list, which is what
        // lets a case check the order between two controls.
        for (const std::uint64_t each : {Event::touchDown, Event::touchUpInside, Event::touchUpOutside})
            control.addTarget(
                *this, [this, each](Object&, platform::Control& sender, platform::Event*) { events.emplace_back(sender.tag(), each); },
                each);
    }
};

class DJTButtonTest : public qbtest::GuiApplicationSuite {
protected:
    DJTButtonTest() { window->drawFrame(); }
    // Takes a point in window coordinates and moves the time on by 0.3 before each touch, so the
    // phases of one gesture stay in order.
    void touch(TouchPhase phase, double x, double y) { window->injectTouch(0, phase, {x, y}, time += 0.3); }

    Ref<platform::Window> window = make<platform::Window>(Rect{0, 0, 400, 200});
    Ref<Recorder> recorder = make<Recorder>();
    double time = 100.0;
};

// Gives 0 when the value is empty or holds something other than a colour. The opaque colours
// compared here have a full alpha byte, so a missing entry cannot pass for one of them.
std::uint32_t argbOf(const Value& value)
{
    const auto* color = value.as<Color>();
    return color ? color->argb() : 0u;
}

TEST_F(DJTButtonTest, TheFirstStateColourKeepsTheEarlierColourForTheOtherStates)
{
    auto button = make<DJTStyledStateButton>(Rect{10, 10, 80, 40});
    window->addSubview(button);
    // The plain colour has to be set before the first per-state colour, because it is what the
    // other states are then filled with.
    button->setBackgroundColor(Color::white(0.5));
    button->setBackgroundColorForState(Color::rgb(1, 0, 0), State::highlighted);
    const std::uint32_t grey = Color::white(0.5)->argb();
    EXPECT_EQ(argbOf(button->styleForKeyState("backgroundColor", State::normal)), grey);
    EXPECT_EQ(argbOf(button->styleForKeyState("backgroundColor", State::selected)), grey);
    EXPECT_EQ(argbOf(button->styleForKeyState("backgroundColor", State::disabled)), grey);
    EXPECT_EQ(argbOf(button->styleForKeyState("backgroundColor", State::highlighted)), 0xFFFF0000u);
    EXPECT_TRUE(button->styleForKeyState("backgroundColor", State::highlighted | State::selected).isNone());   // exact state only

    // The point is inside the button, so the press highlights it and the red entry applies;
    // lifting the finger returns it to normal and to the grey that was carried over.
    touch(TouchPhase::began, 20, 20);
    EXPECT_EQ(button->backgroundColor()->argb(), 0xFFFF0000u);
    touch(TouchPhase::ended, 20, 20);
    EXPECT_EQ(button->backgroundColor()->argb(), grey);
}

TEST_F(DJTButtonTest, ShadowsFollowTheStateAndRasterizeOnlyWhenShown)
{
    auto button = make<DJTStyledStateButton>(Rect{10, 10, 80, 40});
    button->setBackgroundColor(Color::white(0.5));
    button->setShadowColorForState(Color::blackColor(), State::selected);
    button->setShadowRadiusForState(3.5, State::selected);
    button->setShadowOffsetForState({0, 2}, State::selected);
    // Selecting comes after the three shadow entries are stored, so this change of state is what
    // must bring them to the layer.
    button->setSelected(true);
    EXPECT_EQ(button->layer()->shadowOpacity(), 1.0f);   // a colour with no opacity shows fully
    EXPECT_EQ(button->layer()->shadowRadius(), 3.5);
    EXPECT_EQ(button->layer()->shadowOffset(), (platform::Size{0, 2}));
    EXPECT_TRUE(button->layer()->shouldRasterize());

    // Selected and highlighted (5) has no entries: the colour stays, the shadow goes.
    button->setHighlighted(true);
    EXPECT_EQ(button->state(), State::selected | State::highlighted);
    // No per-state background colour was stored in this case, so there is nothing to replace the
    // plain grey. Shadow entries do exist, for another state, and so the shadow is cleared.
    EXPECT_EQ(button->backgroundColor()->argb(), Color::white(0.5)->argb());
    EXPECT_EQ(button->layer()->shadowColor(), nullptr);
    EXPECT_EQ(button->layer()->shadowOpacity(), 0.0f);
    EXPECT_FALSE(button->layer()->shouldRasterize());

    // Removing a value makes no table, and a button without one keeps its layer alone.
    auto plain = make<DJTStyledStateButton>();
    plain->setStyleForKeyState(Value(), "shadowColor", State::normal);
    plain->layer()->setShadowOpacity(0.25f);
    plain->setSelected(true);
    // The opacity was set directly on the layer. A button that wrote shadow values on each change
    // of state, even with none stored, would have overwritten the 0.25.
    EXPECT_EQ(plain->layer()->shadowOpacity(), 0.25f);
}

TEST_F(DJTButtonTest, ASkinGivesPerStateColoursAndShadowsOnlyToAStyledButton)
{
    auto button = make<DJTStyledStateButton>();
    // The dictionary keys are control states written as decimal numbers: "1" is highlighted and
    // "4" is selected. A state that is not listed has no entry, as the normal state shows below.
    const Value shadow(platform::ValueDictionary{{"1", Value(Color::rgb(0, 0, 1))}});
    const Value radius(platform::ValueDictionary{{"1", Value(4)}});
    // A style name that is not known must leave the button able to take the values that follow.
    button->setThemeStyleName(Value("noSuchStyle"));
    button->setValueForKey(shadow, platform::Key("shadowColor"));
    button->setValueForKey(radius, platform::Key("shadowRadius"));
    EXPECT_EQ(argbOf(button->styleForKeyState("shadowColor", State::highlighted)), 0xFF0000FFu);
    EXPECT_TRUE(button->styleForKeyState("shadowColor", State::normal).isNone());
    EXPECT_EQ(button->styleForKeyState("shadowRadius", State::highlighted).toFloat(), 4.0f);

    // The same key accepts two shapes: a dictionary fills the per-state entries, while a single
    // colour becomes the button's background.
    button->setValueForKey(Value(platform::ValueDictionary{{"4", Value(Color::rgb(0, 1, 0))}}), platform::View::kBackgroundColor);
    EXPECT_EQ(argbOf(button->styleForKeyState("backgroundColor", State::selected)), 0xFF00FF00u);
    // A plain colour is set the ordinary way.
    button->setValueForKey(Value(Color::rgb(1, 1, 0)), platform::View::kBackgroundColor);
    EXPECT_EQ(button->backgroundColor()->argb(), 0xFFFFFF00u);
}

TEST_F(DJTButtonTest, ANewTitleLaysOutAtOnceOutsideTheNormalState)
{
    auto button = make<DJTButton>(Rect{10, 10, 80, 40});
    window->addSubview(button);
    button->setTitle("Cue");
    EXPECT_EQ(button->title(), "Cue");
    button->setSelected(true);
    // The frame settles the layout that adding and selecting the button asked for, so that
    // needsLayout below can only come from the new title.
    window->drawFrame();
    button->setTitle("Play");
    EXPECT_TRUE(button->needsLayout());
    window->drawFrame();
    EXPECT_EQ(button->titleLabel()->text(), "Play");   // the selected state falls back to it
}

TEST_F(DJTButtonTest, AFingerSlidingAcrossPadsPressesAndReleasesEachInTurn)
{
    auto panel = make<platform::View>(Rect{0, 0, 400, 100});
    window->addSubview(panel);
    for (int index = 0; index < 3; ++index) {
        // The pads cover x 10 to 90, 110 to 190 and 210 to 290, so the touches at 50, 150 and 250
        // fall in the middle of one pad each.
        auto pad = make<DJTBounceLoopButton>(Rect{10.0 + index * 100.0, 10, 80, 80});
        pad->setTag(index + 1);
        recorder->listen(*pad);
        panel->addSubview(pad);
    }
    touch(TouchPhase::began, 50, 50);
    touch(TouchPhase::moved, 150, 50);   // onto pad 2
    EXPECT_TRUE(panel->subviews()[1]->isDescendantOf(*panel));
    EXPECT_TRUE(platform::dynamicRefCast<platform::Button>(panel->subviews()[1])->isHighlighted());
    touch(TouchPhase::moved, 160, 50);   // still on it: nothing new
    touch(TouchPhase::moved, 250, 50);   // onto pad 3
    touch(TouchPhase::ended, 250, 50);
    using Events = std::vector<std::pair<std::int64_t, std::uint64_t>>;
    // The pad being entered is pressed before the one being left is released, so for a moment two
    // are down. The last pad also ends with touchUpOutside, although the finger lifts over it: a
    // listener for touchUpInside alone would miss the end of a slide.
    EXPECT_EQ(recorder->events, (Events{{1, Event::touchDown},
                                        {2, Event::touchDown},
                                        {1, Event::touchUpOutside},
                                        {3, Event::touchDown},
                                        {2, Event::touchUpOutside},
                                        {3, Event::touchUpOutside}}));
    for (const auto& pad : panel->subviews()) EXPECT_FALSE(platform::dynamicRefCast<platform::Button>(pad)->isHighlighted());
}

TEST_F(DJTButtonTest, LiftingTheCueFingerOverPlayTapsPlay)
{
    auto play = make<DJTButton>(Rect{200, 10, 80, 80});
    play->setTag(2);
    auto cue = make<DJTCuePlayButton>(Rect{10, 10, 80, 80});
    cue->setTag(1);
    cue->setPlayButton(play);
    window->addSubview(play);
    window->addSubview(cue);
    recorder->listen(*play);
    recorder->listen(*cue);
    using Events = std::vector<std::pair<std::int64_t, std::uint64_t>>;

    touch(TouchPhase::began, 50, 50);
    touch(TouchPhase::moved, 240, 50);
    touch(TouchPhase::ended, 240, 50);
    // Play gets a complete tap, press and release inside, before the cue button hears of its own
    // release. Code that acts on the cue release can therefore count on play having been tapped
    // already.
    EXPECT_EQ(recorder->events, (Events{{1, Event::touchDown}, {2, Event::touchDown}, {2, Event::touchUpInside}, {1, Event::touchUpOutside}}));

    recorder->events.clear();
    touch(TouchPhase::began, 50, 50);
    // This point is over neither button, so play must stay silent and the cue button just ends its
    // press.
    touch(TouchPhase::moved, 150, 150);
    touch(TouchPhase::ended, 150, 150);
    EXPECT_EQ(recorder->events, (Events{{1, Event::touchDown}, {1, Event::touchUpOutside}}));
}

// Expects, for one colour number, the part of the image name that stands for the colour and the
// title colour of the normal state.
struct PadCase {
    std::int32_t color;
    const char* suffix;
    std::uint32_t title;
};

TEST_F(DJTButtonTest, SamplerPadsTakeTheirColourImagesAndTitleColours)
{
    const std::uint32_t white = 0xFFFFFFFFu;
    const std::uint32_t dark = Color::white(0.0, 0.7)->argb();
    // Numbers outside 0 to 6 wrap around by sevens: 9 becomes 2, and -1 becomes 6, the same red as
    // 6 itself. A bare remainder would leave -9 at -2, so negative numbers need a further 7 to
    // reach 5.
    for (const PadCase& pad : {PadCase{0, "", white}, PadCase{9, "-yellow", dark}, PadCase{6, "-red", white},
                               PadCase{-1, "-red", white}, PadCase{-9, "-purple", dark}}) {
        SCOPED_TRACE(pad.color);
        auto button = make<DJTSampleButton>();
        button->setColor(pad.color);
        EXPECT_GE(button->color(), 0);
        EXPECT_LT(button->color(), 7);
        EXPECT_EQ(button->backgroundImageForState(State::normal), platform::Image::named(std::string("button-sample") + pad.suffix + ".png"));
        EXPECT_EQ(button->backgroundImageForState(State::highlighted),
                  platform::Image::named(std::string("button-sample") + pad.suffix + "-pressed.png"));
        // Two images that both failed to load would compare equal above, so the image is also
        // required to exist.
        EXPECT_NE(button->backgroundImageForState(State::normal), nullptr);
        EXPECT_EQ(button->titleColorForState(State::normal)->argb(), pad.title);
        EXPECT_DOUBLE_EQ(button->titleColorForState(State::highlighted)->alpha(), 0.5);
    }
}

TEST_F(DJTButtonTest, EditModeOnATallPhoneTakesItsOwnPadImages)
{
    platform::DeviceProfile phone;
    phone.idiom = platform::DeviceProfile::Idiom::phone;
    phone.screenSizeInPoints = {320.0, 568.0};
    // The override lasts until the end of the case and is in place before the button is made, so
    // the images are chosen for the tall screen.
    const platform::DeviceProfileOverride tall(phone);
    auto button = make<DJTSampleButton>();
    button->setColor(6);
    button->setEditMode(true);
    // Two changes to the name meet here: edit mode uses the "sample2" set, and the tall screen
    // adds "-568h" at the very end, after "-pressed".
    EXPECT_EQ(button->backgroundImageForState(State::normal), platform::Image::named("button-sample2-red-568h.png"));
    EXPECT_EQ(button->backgroundImageForState(State::highlighted), platform::Image::named("button-sample2-red-pressed-568h.png"));
    EXPECT_NE(button->backgroundImageForState(State::highlighted), nullptr);
}

/// A deck node of the control model, as the sync button sees it.
class RecordingDeck final : public QBMidiDeckCommands {
public:
    std::vector<float> values;
    void setBpmSync(float value) override { values.push_back(value); }
};

class DJTSyncButtonTest : public DJTButtonTest {
protected:
    DJTSyncButtonTest()
    {
        QBMidiDeckCommands::setApplicationLookup([this](std::int32_t number) -> QBMidiDeckCommands* {
            // The count is checked first because indexing a map would create the missing deck. Map
            // elements keep their address, so the pointer handed out stays good while the fixture
            // lives.
            return decks.count(number) ? &decks[number] : nullptr;
        });
        button->setTurntableNumber(1);
        button->setCanSync(true);
        window->addSubview(button);
    }
    ~DJTSyncButtonTest() override
    {
        // The lookup captures the fixture and must not outlive it. The menu is shared by the
        // application too, so one left open would leak into the next case.
        QBMidiDeckCommands::setApplicationLookup({});
        platform::MenuController::shared().setMenuVisible(false, false);
    }

    std::map<std::int32_t, RecordingDeck> decks{{1, {}}, {2, {}}, {3, {}}};
    Ref<DJTSyncButton> button = make<DJTSyncButton>(Rect{10, 10, 80, 40});
};

TEST_F(DJTSyncButtonTest, APressSyncsAndTheReleaseEndsTheHoldInsideOrOutside)
{
    touch(TouchPhase::began, 20, 20);
    touch(TouchPhase::ended, 20, 20);
    touch(TouchPhase::began, 20, 20);
    touch(TouchPhase::moved, 300, 150);
    touch(TouchPhase::ended, 300, 150);
    // A press sends 127 and a release sends 0. The second release happens at (300, 150), outside
    // the button, and must still send its 0, or the deck would stay held.
    EXPECT_EQ(decks[1].values, (std::vector<float>{127, 0, 127, 0}));
    EXPECT_TRUE(decks[2].values.empty());

    // Deck 3 has no node of the control model even where the lookup would give one.
    button->setTurntableNumber(3);
    // The fixture's lookup does hold a deck 3, so this null comes from the button itself refusing
    // the number.
    EXPECT_EQ(button->midiTurntable(), nullptr);
    touch(TouchPhase::began, 20, 20);
    touch(TouchPhase::ended, 20, 20);
    EXPECT_TRUE(decks[3].values.empty());

    // Without a control model nothing is sent and nothing fails.
    button->setTurntableNumber(2);
    QBMidiDeckCommands::setApplicationLookup({});
    touch(TouchPhase::began, 20, 20);
    touch(TouchPhase::ended, 20, 20);
    EXPECT_TRUE(decks[2].values.empty());
}

/// What the owner has the sync button observe: whether a peer is connected and can sync.
class SyncPeer final : public platform::Object {
    QB_OBJECT(SyncPeer)
public:
    bool connected() const { return _connected; }
    void setConnected(bool connected)
    {
        // The notice is a local that lives until the setter returns, so it spans the assignment;
        // created after it, there would be no change left to enclose. The setter below follows the
        // same pattern.
        const platform::ChangeNotice notice(*this, DJTSyncButton::kIsConnected);
        _connected = connected;
    }
    bool canSync() const { return _canSync; }
    void setCanSync(bool canSync)
    {
        const platform::ChangeNotice notice(*this, DJTSyncButton::kCanSyncRemote);
        _canSync = canSync;
    }

private:
    bool _connected = false;
    bool _canSync = false;
};

const platform::ClassInfo& SyncPeer::staticClassInfo()
{
    // Registers both properties under the keys the button uses, which ties the names that
    // observers ask for to the getters and setters of this class. The description is built once
    // and shared.
    static const auto info = platform::ClassInfo::describe<SyncPeer>("SyncPeer", platform::Object::staticClassInfo())
                                 .property(DJTSyncButton::kIsConnected, &SyncPeer::connected, &SyncPeer::setConnected)
                                 .property(DJTSyncButton::kCanSyncRemote, &SyncPeer::canSync, &SyncPeer::setCanSync);
    return info;
}

TEST_F(DJTSyncButtonTest, ConnectedItNeedsATempoAndAPeerThatCanSync)
{
    auto peer = make<SyncPeer>();
    peer->addObserver(*button, "isConnected", platform::Observe::newValue, nullptr);
    peer->addObserver(*button, "canSyncRemote", platform::Observe::newValue, nullptr);
    button->setCanSync(false);
    EXPECT_FALSE(button->isEnabled());
    peer->setConnected(true);
    peer->setCanSync(true);
    EXPECT_TRUE(button->isConnected());
    EXPECT_TRUE(button->canSyncRemote());
    // With its own canSync off, the button needs three things together: a connection, a peer that
    // can sync and a tempo. The first two hold here, and setting 120 completes them.
    EXPECT_FALSE(button->isEnabled());   // bpm 0
    button->setBpm(120.0f);
    EXPECT_TRUE(button->isEnabled());
    peer->setCanSync(false);
    EXPECT_FALSE(button->isEnabled());
    // Its own canSync is enough by itself: the button comes back although the peer still cannot
    // sync.
    button->setCanSync(true);
    EXPECT_TRUE(button->isEnabled());
    // The peer was given the button as an observer by reference, so both registrations are undone
    // before either object goes.
    peer->removeObserver(*button, "isConnected");
    peer->removeObserver(*button, "canSyncRemote");
}

/// A sync button that may take the focus and answers the menu's actions, so that its menu
/// can show.
class FocusableSyncButton final : public DJTSyncButton {
public:
    using DJTSyncButton::DJTSyncButton;
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(std::string_view action, Object*) const override
    {
        return action == "syncLocally:" || action == "syncRemote:";
    }
};

TEST_F(DJTSyncButtonTest, ConnectedATapTogglesTheLocalOrRemoteMenu)
{
    button->setIsConnected(true);
    touch(TouchPhase::began, 20, 20);
    touch(TouchPhase::ended, 20, 20);
    // While connected, a tap no longer syncs at once: the deck receives neither 127 nor 0, because
    // the choice is left to the menu.
    EXPECT_TRUE(decks[1].values.empty());
    EXPECT_FALSE(platform::MenuController::shared().isMenuVisible());   // it may not take the focus

    // Placed below the fixture's button, which ends at y 50, so that the touch at (20, 110)
    // reaches this one.
    auto focusable = make<FocusableSyncButton>(Rect{10, 100, 80, 40});
    focusable->setCanSync(true);
    focusable->setIsConnected(true);
    focusable->setMenuArrowDirection(static_cast<std::int64_t>(platform::MenuArrowDirection::down));
    window->addSubview(focusable);
    touch(TouchPhase::began, 20, 110);
    touch(TouchPhase::ended, 20, 110);
    platform::MenuController& menu = platform::MenuController::shared();
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_EQ(menu.menuItems().size(), 2u);
    EXPECT_EQ(menu.menuItems()[0].action, "syncLocally:");
    EXPECT_EQ(menu.menuItems()[1].action, "syncRemote:");
    EXPECT_EQ(menu.arrowDirection(), platform::MenuArrowDirection::down);
    // Stands for the second tap by calling the handler directly; with the menu already showing, it
    // closes it.
    focusable->touchUpInside(*focusable);
    EXPECT_FALSE(menu.isMenuVisible());
}

/// A button with a 20-point image and a title, laid out.
template <class Button>
Ref<Button> imageAndTitleButton()
{
    auto button = make<Button>(Rect{0, 0, 160, 40});
    // Called by hand because no interface file loads the button; it comes before the image and
    // title, so that whatever a subclass sets up at loading is there when they are laid out.
    button->awakeFromNib();
    button->setImage(platform::Image::filled(20, 20, 0xFFFF0000u));
    button->setTitle("Sync");
    button->setTitleEdgeInsets({0, 5, 0, 0});
    button->layoutIfNeeded();
    return button;
}

TEST_F(DJTButtonTest, ARightImageButtonShowsTheTitleFirstKeepingTheGapAndTheGroupCentred)
{
    // The ordinary layout puts the image first: read it off a plain button.
    const auto plain = imageAndTitleButton<DJTButton>();
    const Rect image = plain->imageView()->frame(), title = plain->titleLabel()->frame();
    const double gap = title.x - image.maxX();
    ASSERT_GT(title.width, 0.0);

    const auto button = imageAndTitleButton<DJTRightImageButton>();
    ASSERT_NE(button->leftImageView(), nullptr);
    // The title takes the place where the image began, and the image follows after the title's
    // width and the same gap. The group keeps its total width, so it stays centred without any
    // shift.
    EXPECT_EQ(button->titleLabel()->frame(), (Rect{image.x, title.y, title.width, title.height}.integral()));
    EXPECT_EQ(button->imageView()->frame(), (Rect{image.x + title.width + gap, image.y, 20, 20}.integral()));
    EXPECT_EQ(button->leftImageView()->frame(), Rect{});

    button->leftImageView()->setImage(platform::Image::filled(10, 8, 0xFF00FF00u));
    button->setNeedsLayout();
    button->layoutIfNeeded();
    // A left image widens the group by its own 10 points and one more gap, and centring moves the
    // rest right by half of that. With a gap of 5, say, the title moves by 7.5 and the left image
    // starts 7.5 before the old edge. Its y is (40 - 8) / 2 = 16.
    const double shift = (gap + 10.0) / 2.0;
    EXPECT_EQ(button->titleLabel()->frame(), (Rect{image.x + shift, title.y, title.width, title.height}.integral()));
    EXPECT_EQ(button->imageView()->frame(), (Rect{image.x + title.width + gap + shift, image.y, 20, 20}.integral()));
    EXPECT_EQ(button->leftImageView()->frame(), (Rect{image.x + shift - gap - 10.0, 16, 10, 8}.integral()));

    button->leftImageView()->setHidden(true);   // a hidden left image counts as none
    // layoutIfNeeded runs only a layout that is already due, so it is asked for explicitly after
    // the change to the inner view.
    button->setNeedsLayout();
    button->layoutIfNeeded();
    // The shift is gone again. Frames are widened to whole points, which rounds the left edge
    // down, hence the floor.
    EXPECT_EQ(button->titleLabel()->frame().x, std::floor(image.x));
}

TEST_F(DJTButtonTest, AControllerBarButtonHangsItsArrowUnderTheTitleAndShowsALockWhileLocked)
{
    const auto button = make<DJTMidiBarButton>(Rect{0, 0, 120, 60});
    button->awakeFromNib();
    ASSERT_NE(button->disclosureImageView(), nullptr);
    const auto arrow = button->disclosureImageView()->image();
    ASSERT_NE(arrow, nullptr);   // drawn into the bundle by the skin generator
    button->layoutIfNeeded();
    const platform::Size size = arrow->size();
    // Centred on half the width of 120, with its lower edge 12 points above the bottom of the
    // 60-point button.
    EXPECT_EQ(button->disclosureImageView()->frame(), (Rect{60 - size.width / 2, 60 - size.height - 12, size.width, size.height}.integral()));

    button->setLocked(true);
    EXPECT_TRUE(button->isLocked());
    const auto lock = button->image();
    ASSERT_NE(lock, nullptr);
    // The title makes room for the lock by its width less 2 points: a lock 14 wide would push it
    // by 12. Unlocking must undo both the image and this inset, or the title would stay off
    // centre.
    EXPECT_EQ(button->titleEdgeInsets().left, lock->size().width - 2);
    EXPECT_EQ(button->imageEdgeInsets().top, -1.0);
    button->setLocked(false);
    EXPECT_EQ(button->image(), nullptr);
    EXPECT_TRUE(button->titleEdgeInsets().isZero());
}

}  // namespace
