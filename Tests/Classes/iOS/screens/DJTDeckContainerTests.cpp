// The layouts that show one deck at a time and the root that swaps the layouts: where the
// decks lie, the slide between them with the pictures of the controls both decks show, the
// container's answers for the deck on screen, and the swap between landscape and portrait as
// the window turns between wider and taller, on the manual clock.
#include "Classes/iOS/screens/DJTAbstractDeckContainerViewController.h"
#include "Classes/iOS/screens/DJTAbstractDeckViewController.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTMainViewController.h"
#include "Classes/iOS/screens/DJTPortraitDeckViewController.h"
#include "Classes/iOS/screens/DJTPortraitMidiViewController.h"
#include "Classes/iOS/screens/DJTPortraitViewController.h"

#include "Classes/core/Mixer.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/iOS/decks/DJTTurntableViewController.h"
#include "Classes/midi/QBTMidiModelController.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/QBAudioController.h"
#include "Support/DeckViewFixtures.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/ScreenProfile.h"

#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DisplayLink.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <map>

namespace deckcontainertests {

using namespace std::chrono_literals;
using platform::make;
using platform::Rect;
using platform::Ref;

// A blank picture of side by side pixels at scale 1, so its size in points is the same. The side
// is cut to a whole number: 20 gives 20 by 20. Nothing is painted, as the tests compare the image
// object and not its pixels.
Ref<platform::Image> square(double side)
{
    auto context = platform::GraphicsContext::makeBitmap(static_cast<int>(side), static_cast<int>(side));
    return context->makeImage(1.0);
}

/// A deck whose carried controls the test chooses.
class ListDeck final : public DJTAbstractDeckViewController {
public:
    using DJTAbstractDeckViewController::DJTAbstractDeckViewController;
    std::vector<Ref<platform::View>> viewsAnimatedBetweenDecks() override { return carried; }
    bool isShowingWaveformView() const override { return false; }
    // Records the looks asked for and ignores whether they were animated, so a test can compare
    // the history of both decks.
    void showWaveformViewAnimated(bool show, bool) override { looks.push_back(show); }
    bool isShowingSampler() const override { return false; }
    void showSamplerAnimated(bool, bool) override {}
    // Counts the notices given before a slide; a slide should bring one to each deck, the leaving
    // one included.
    void willAnimateDeck() override { ++slides; }
    std::vector<Ref<platform::View>> carried;
    std::vector<bool> looks;
    int slides = 0;
};

// The smallest layout that the shared container code can run on: a root, a deck area of 400 by 300
// and two ListDecks. It holds no sliding logic, so what the tests see comes from the base class.
class ListContainer final : public DJTAbstractDeckContainerViewController {
public:
    void loadView() override
    {
        auto root = makeRootView();
        root->setFrame({0, 0, 400, 300});
        auto decks = make<platform::View>(Rect{0, 0, 400, 300});
        root->addSubview(decks);
        // Has to be set here, because viewDidLoad puts the decks into this view.
        setDeckContainerView(decks);
        setView(root);
    }
    void viewDidLoad() override
    {
        DJTAbstractDeckContainerViewController::viewDidLoad();
        for (const std::int32_t number : {1, 2}) {
            auto deck = make<ListDeck>(number, this);
            deck->setView(make<platform::View>(Rect{0, 0, 400, 300}));
            // A deck must be known to the container by number, be a child controller and have its
            // view in the deck area. All of this is done for both decks before the first
            // selection.
            setDeckViewController(number, deck);
            addChildViewController(deck);
            deckContainerView()->addSubview(deck->view());
        }
        // Starts on deck 1 without a slide, so a test begins with the decks at rest.
        selectTurntableAnimated(1, false);
    }
    // The unchecked cast holds because viewDidLoad registers ListDecks and nothing else. The view
    // must have been loaded and the number be 1 or 2.
    ListDeck& deck(std::int32_t number) { return static_cast<ListDeck&>(*deckViewController(number)); }
};

// The fixture fixes the device scale at 1 and drives the main run loop by a manual clock, so
// animations advance by exactly the time that a test lets pass.
class DJTDeckContainerTest : public qbtest::GuiApplicationSuite {
protected:
    DJTDeckContainerTest() : profile(qbtest::profileOfScale(1.0)) {}
    // One test registers a shared MIDI model controller built on its own local recorder; clearing
    // the entry keeps it from being found by later tests.
    ~DJTDeckContainerTest() override { QBSingletonController::registerSharedInstanceForClass(nullptr, QBTMidiModelController::staticClassInfo()); }
    /// Shows `controller` filling a window of `size`.
    void show(const Ref<platform::ViewController>& controller, platform::Size size)
    {
        window = make<platform::Window>(Rect{0, 0, size.width, size.height});
        // Asking for the view loads it, so the container's loadView and viewDidLoad have run
        // before the frame is set and laid out.
        window->addSubview(controller->view());
        controller->view()->setFrame(window->bounds());
        window->layoutIfNeeded();
    }
    /// The x of deck `number`'s view as it is drawn now.
    double drawnX(DJTAbstractDeckContainerViewController& container, std::int32_t number)
    {
        const auto& layer = *container.deckViewController(number)->view()->layer();
        // The view's frame already holds the end of a slide, so the place on the way has to come
        // from the layer's presentation at the clock's time. The position is the layer's middle:
        // 1152 with a width of 768 gives a left edge of 768.
        const auto drawn = layer.presentation(driver.now());
        return drawn.position.x - drawn.bounds.width / 2;
    }

    // Declared first among the members, so the override is in force while the driver and the
    // window are made.
    const platform::DeviceProfileOverride profile;
    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    Ref<platform::Window> window;
};

TEST_F(DJTDeckContainerTest, TheDeckOnScreenSitsInTheContainerWithTheOtherBesideItAndTheSlideTakesItsTime)
{
    const auto portrait = make<DJTPortraitViewController>();
    show(portrait, {768, 1024});
    DJTAbstractDeckContainerViewController& container = *portrait;
    // Distances are taken from the deck area and not from the window, since the decks are placed
    // side by side in it.
    const double width = container.deckContainerView()->bounds().width;
    EXPECT_EQ(container.deckViewController(1)->view()->frame().x, 0.0);
    EXPECT_EQ(container.deckViewController(2)->view()->frame().x, width);
    EXPECT_TRUE(portrait->turntable1Button()->isSelected());
    EXPECT_FALSE(portrait->turntable2Button()->isSelected());
    // Only the deck on screen answers for the record's fly-in; no deck 3.
    EXPECT_EQ(container.turntableView(3), nullptr);
    EXPECT_NE(container.turntableView(2), nullptr);
    EXPECT_NE(container.vinylAnimationContentView(1), nullptr);
    EXPECT_EQ(container.vinylAnimationContentView(2), nullptr);
    EXPECT_EQ(container.vinylAnimationTurntableView(2), nullptr);
    // Deck 1 is on screen already, so there is nothing to select and the call answers false.
    EXPECT_FALSE(container.selectTurntableAnimated(1, true));

    // A press on deck 2's button, with the crossfader in the middle, slides to it in 0.3 s; a
    // layout meanwhile leaves the decks be.
    DJModel::sharedDJModel().mixer()->setMasterCrossfade(0.5f);
    const platform::Point button = portrait->turntable2Button()->convertPointToView(
        {portrait->turntable2Button()->bounds().midX(), portrait->turntable2Button()->bounds().midY()}, nullptr);
    // Down and up 0.05 s apart at the button's middle, sent through the window so that hit testing
    // and the button's own action take part.
    window->injectTouch(0, platform::TouchPhase::began, button, 1.0);
    window->injectTouch(0, platform::TouchPhase::ended, button, 1.05);
    EXPECT_TRUE(container.isAnimatingDeckContainer());
    // The current deck and the buttons change when the slide starts, not when it ends.
    EXPECT_EQ(container.currentDeckViewController(), container.deckViewController(2));
    EXPECT_TRUE(portrait->turntable2Button()->isSelected());
    EXPECT_FALSE(portrait->turntable1Button()->isSelected());
    // Half of the 0.3 s. The drawn edge should be about half a width away, and the slack of a
    // fifth of the width leaves room for an easing curve.
    driver.runFor(150ms);
    EXPECT_NEAR(drawnX(container, 2), width / 2, width * 0.2);
    // A layout in mid-slide must neither put the decks back nor end the slide.
    container.view()->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(container.deckViewController(2)->view()->frame().x, 0.0);   // where the slide puts it
    EXPECT_TRUE(container.isAnimatingDeckContainer());
    // 150 and 200 ms make 350 ms, which is past the 0.3 s; the idle run then lets the completion
    // work finish.
    driver.runFor(200ms);
    driver.runUntilIdle();
    EXPECT_FALSE(container.isAnimatingDeckContainer());
    // The deck that left now lies one width to the left, whereas deck 2 had waited to the right.
    EXPECT_EQ(container.deckViewController(1)->view()->frame().x, -width);
    EXPECT_EQ(drawnX(container, 2), 0.0);
    // The deck button was pressed with the crossfader in the middle: deck 1 no longer follows it.
    EXPECT_TRUE(container.isAutoscrollDeckLocked(0));
    // The lock is asked for by an index from 0, so index 0 is deck 1 and index 1 is deck 2.
    EXPECT_FALSE(container.isAutoscrollDeckLocked(1));

    // For automix the slide takes a second.
    EXPECT_TRUE(container.selectTurntableAnimatedForAutomix(1, true, true));
    // 900 ms is short of the second and 1050 ms in all is past it, which brackets the longer
    // duration; the usual 0.3 s would fail the next check.
    driver.runFor(900ms);
    EXPECT_TRUE(container.isAnimatingDeckContainer());
    driver.runFor(150ms);
    driver.runUntilIdle();
    EXPECT_FALSE(container.isAnimatingDeckContainer());
    EXPECT_EQ(container.deckViewController(1)->view()->frame().x, 0.0);

    // The library of the hidden deck: the container slides to it first.
    const Rect rect = container.libraryButtonRectForTurntableNrInView(2, window.get());
    EXPECT_EQ(container.currentDeckViewController(), container.deckViewController(2));
    EXPECT_GT(rect.width, 0.0);
    driver.runFor(400ms);
    driver.runUntilIdle();
    const auto library = container.deckViewController(2)->libraryButton();
    // Measured again at rest to have something to compare the early answer with.
    const Rect settled = library->convertRectToView(library->bounds(), window.get());
    EXPECT_NEAR(rect.x, settled.x, 1e-6);   // where the button ends up, not where it started
}

TEST_F(DJTDeckContainerTest, TheSlideCarriesPicturesOfTheControlsBothDecksShowAndShowsTheLiveOnesAfter)
{
    const auto container = make<ListContainer>();
    show(container, {400, 300});
    const auto picture = square(20);
    // Gives both decks the same list, since the controls are paired by their place in it: 0 image,
    // 1 button, 2 slider, 3 plain view, 4 the one made invisible later. Views must also be in the
    // deck's own view, or they would have no place to fly from.
    const auto carry = [&](ListDeck& deck) {
        auto image = make<platform::ImageView>(picture);
        image->setFrame({10, 10, 20, 20});
        auto button = make<platform::Button>(Rect{40, 10, 60, 30});
        button->setImage(picture, platform::ControlState::normal);
        // With a background and an image the button needs two pictures in the slide.
        button->setBackgroundImage(square(8), platform::ControlState::normal);
        auto slider = make<platform::Slider>(Rect{10, 60, 200, 30});
        slider->setThumbImage(picture, platform::ControlState::normal);
        auto plain = make<platform::View>(Rect{10, 100, 20, 20});
        auto hidden = make<platform::ImageView>(picture);
        auto extra = make<platform::ImageView>(picture);   // only deck 1 lists a sixth
        deck.carried = {image, button, slider, plain, hidden};
        // The lists have different lengths now: place 5 has no partner on deck 2 and has to be
        // left out of the slide.
        if (deck.turntableNumber() == 1) deck.carried.push_back(extra);
        for (const auto& view : deck.carried) deck.view()->addSubview(view);
    };
    carry(container->deck(1));
    carry(container->deck(2));
    // Alpha and not setHidden makes it invisible here, so isHidden() can still show below whether
    // the slide touched it.
    container->deck(2).carried[4]->setAlpha(0.0);   // a pair with one side invisible stays with its deck

    std::vector<std::string> lines;
    // The sink that was in place is returned and put back after the slide starts, so the captured
    // lines cover the selection alone.
    const auto previous = platform::setLogSink([&](const std::string& line) { lines.push_back(line); });
    // Counted before the slide, so the pictures are whatever is added beyond this number.
    const std::size_t before = container->deckContainerView()->subviews().size();
    ASSERT_TRUE(container->selectTurntableAnimated(2, true));
    platform::setLogSink(previous);
    // Image, button with its background, slider's thumb, and the plain view without a picture.
    EXPECT_EQ(container->deckContainerView()->subviews().size(), before + 5);
    // One complaint for the whole slide, not one per deck, although both list a plain view.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Warning: invalid view in -viewsAnimatedBetweenDecks:"), std::string::npos) << lines[0];
    for (const std::int32_t number : {1, 2}) {
        const auto& carried = container->deck(number).carried;
        // The four live controls of both decks are hidden while their pictures fly; otherwise each
        // would be seen twice.
        for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(carried[i]->isHidden()) << number << " " << i;
        EXPECT_FALSE(carried[4]->isHidden());
        EXPECT_EQ(container->deck(number).slides, 1);
    }
    EXPECT_FALSE(container->deck(1).carried[5]->isHidden());
    // The slider's thumb flies from deck 1's thumb to deck 2's, which lies a deck width on.
    const auto thumb = platform::dynamicRefCast<platform::ImageView>(container->deckContainerView()->subviews()[before + 3]);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->image(), picture);
    // Past the 0.3 s, after which the pictures must be gone and the live controls shown again.
    driver.runFor(350ms);
    driver.runUntilIdle();
    EXPECT_EQ(container->deckContainerView()->subviews().size(), before);
    for (const std::int32_t number : {1, 2})
        for (const auto& view : container->deck(number).carried) EXPECT_FALSE(view->isHidden());

    // Both decks keep one look.
    container->showWaveformViewAnimated(true, false);
    EXPECT_EQ(container->deck(1).looks, std::vector<bool>{true});
    EXPECT_EQ(container->deck(2).looks, std::vector<bool>{true});
}

TEST_F(DJTDeckContainerTest, APortraitDeckDrawsAllFirstThenItsLookAndItsStripsInTurnAndItsOtherDeckButtonFollowsTheCrossfader)
{
    const auto portrait = make<DJTPortraitViewController>();
    show(portrait, {768, 1024});
    // Appearing draws a frame, so the counter read below is not at its starting value.
    portrait->viewWillAppear(false);
    portrait->viewDidAppear(false);
    auto& deck = static_cast<DJTPortraitDeckViewController&>(*portrait->deckViewController(1));
    EXPECT_EQ(deck.currentUpdateValue(), 2);   // the frame drawn on appearing drew everything
    std::vector<std::int32_t> phases;
    for (int frame = 0; frame < 4; ++frame) {
        // The link is ticked by hand with the clock standing still: the phase moves on by the
        // frame and not by the time.
        portrait->displayLink()->tick(driver.now());
        phases.push_back(deck.currentUpdateValue());
    }
    // After the first full drawing the phases alternate between 1 and 2, so each part of the deck
    // is refreshed on every second frame.
    EXPECT_EQ(phases, (std::vector<std::int32_t>{1, 2, 1, 2}));
    // The deck not on screen is not drawn.
    EXPECT_EQ(static_cast<DJTPortraitDeckViewController&>(*portrait->deckViewController(2)).currentUpdateValue(), 0);

    const auto mixer = DJModel::sharedDJModel().mixer();
    // The mixer belongs to the shared model, so its value is kept here and put back after the
    // loop.
    const float crossfade = mixer->masterCrossfade();
    // For deck 1 the button to the other deck lights up with the crossfader fully at 1.0; the
    // middle and 0.0 leave it dark.
    for (const auto& [value, lit] : {std::pair{1.0f, true}, {0.5f, false}, {0.0f, false}}) {
        mixer->setMasterCrossfade(value);
        // The button follows the mixer through the frame's drawing, so a tick is needed between
        // setting the value and reading the button.
        portrait->displayLink()->tick(driver.now());
        EXPECT_EQ(deck.selectOtherTurntableButton()->isSelected(), lit) << value;
    }
    mixer->setMasterCrossfade(crossfade);
    EXPECT_EQ(deck.viewsAnimatedBetweenDecks().size(), 1u);
    EXPECT_EQ(deck.viewsAnimatedBetweenDecks()[0]->tag(), DJTPortraitDeckViewController::kCarriedViewTag);
    EXPECT_FALSE(portrait->isShowingWaveformView());
    EXPECT_NE(portrait->vinylAnimationTurntableView(1), nullptr);
}

TEST_F(DJTDeckContainerTest, APortraitDecksControlsActOnlyAsControlModelValuesOfItsDeck)
{
    const auto controls = make<qbtest::RecordingControls>();
    // Registered before the layout is made, so that its controls find this instance, whose
    // recorder keeps the values instead of passing them to the mixer or the players.
    QBSingletonController::registerSharedInstanceForClass(make<QBTMidiModelController>(DJModel::sharedDJModel(), *controls),
                                                          QBTMidiModelController::staticClassInfo());
    const auto portrait = make<DJTPortraitViewController>();
    show(portrait, {768, 1024});
    // The point is worked out at the moment of the press in window coordinates, so the view has to
    // lie inside the window by then.
    const auto press = [&](const Ref<platform::View>& view) {
        const platform::Point at = view->convertPointToView({view->bounds().midX(), view->bounds().midY()}, nullptr);
        window->injectTouch(0, platform::TouchPhase::began, at, 1.0);
        window->injectTouch(0, platform::TouchPhase::ended, at, 1.05);
    };
    // The play button has the same tag on both decks, so the search starts at the deck's own
    // turntable controller.
    const auto play = [&](std::int32_t number) {
        return static_cast<DJTPortraitDeckViewController&>(*portrait->deckViewController(number)).turntableViewController()->viewWithTag(410);
    };
    press(play(1));
    // Deck 2 waits one width to the right of the deck area. It is brought in without a slide and
    // laid out, or the presses below would miss its buttons.
    portrait->selectTurntableAnimated(2, false);
    window->layoutIfNeeded();
    auto& deck = static_cast<DJTPortraitDeckViewController&>(*portrait->deckViewController(2));
    press(deck.viewWithTag(DJTPortraitDeckViewController::kCarriedViewTag));   // pre-cue
    press(deck.turntableViewController()->viewWithTag(410));                      // play
    using Values = std::vector<std::pair<std::string, double>>;
    // A press gives two values, 127 on touching and 0 on letting go. The names carry the deck's
    // number, and the order shows that no control of the other deck answered.
    EXPECT_EQ(controls->values, (Values{{"turntable1.playPause", 127.0},
                                        {"turntable1.playPause", 0.0},
                                        {"mixer.monitorActive2", 127.0},
                                        {"mixer.monitorActive2", 0.0},
                                        {"turntable2.playPause", 127.0},
                                        {"turntable2.playPause", 0.0}}));
    // Drops the button values, so the checks below are about the fader alone.
    controls->values.clear();
    // The channel fader, up at full, pulled down from its knob.
    const auto fader = platform::dynamicRefCast<platform::Slider>(deck.viewWithTag(DJTPortraitDeckViewController::kChannelFaderTag));
    ASSERT_NE(fader, nullptr);
    // The knob's rectangle comes from the slider itself for its present value, so the touch begins
    // on the knob wherever the track puts it.
    const Rect knob = fader->thumbRectForBounds(fader->bounds(), fader->trackRectForBounds(fader->bounds()), fader->value());
    const platform::Point middle = fader->convertPointToView({knob.midX(), knob.midY()}, nullptr);
    window->injectTouch(0, platform::TouchPhase::began, middle, 2.0);
    // 400 points down is meant to run past the end of the track, where the value stops at the
    // minimum.
    window->injectTouch(0, platform::TouchPhase::moved, {middle.x, middle.y + 400}, 2.1);
    window->injectTouch(0, platform::TouchPhase::ended, {middle.x, middle.y + 400}, 2.2);
    ASSERT_FALSE(controls->values.empty());
    // The number of values on the way is left open; the last one has to be the fully closed 0.0 on
    // deck 2's channel.
    EXPECT_EQ(controls->values.back(), (std::pair<std::string, double>{"mixer.lineVolume2", 0.0}));
}

TEST_F(DJTDeckContainerTest, TheRootSwapsToPortraitWhenTheWindowTurnsTallerAndDropsASwapAskedForWhileOneFades)
{
    const auto root = make<DJTMainViewController>();
    // Counts how often the main window is announced; the swaps below must not repeat the
    // announcement.
    int announcements = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(QBApplicationDidShowMainWindow), nullptr, [&](const platform::Notification&) { ++announcements; });
    // Wider than tall, so the root starts with the landscape layout.
    show(root, {1280, 800});
    EXPECT_FALSE(root->isShowingPortraitView());
    EXPECT_EQ(root->currentViewController(), root->landscapeViewController());
    // Off screen the swap is at once.
    root->view()->setFrame({0, 0, 800, 1280});
    window->layoutIfNeeded();
    EXPECT_TRUE(root->isShowingPortraitView());
    EXPECT_FALSE(root->isAnimatingViewTransition());
    const auto portrait = root->portraitViewController();
    EXPECT_EQ(root->currentViewController(), portrait);
    EXPECT_EQ(portrait->view()->superview(), root->contentView());
    // The layout that went is taken out of the view tree, and the child count below shows that its
    // controller is no longer a child either.
    EXPECT_EQ(root->landscapeViewController()->view()->superview(), nullptr);
    EXPECT_EQ(root->childViewControllers().size(), 1u);
    // The portrait layout keeps its own width of 768 although the root is 800 wide.
    EXPECT_NEAR(portrait->view()->bounds().width, 768.0, 1e-6);

    // From here the root counts as on screen, which is what turns the next swap from an immediate
    // one into a fade.
    root->viewWillAppear(false);
    root->viewDidAppear(false);
    EXPECT_FALSE(portrait->isDisplayLinkPaused());
    // On screen it cross-fades; meanwhile the record's fly-in has no target and a turn back
    // is dropped.
    root->view()->setFrame({0, 0, 1280, 800});
    window->layoutIfNeeded();
    const auto landscape = root->landscapeViewController();
    EXPECT_TRUE(root->isAnimatingViewTransition());
    // The answer changes as the fade begins, so during it the root already names the incoming
    // layout.
    EXPECT_FALSE(root->isShowingPortraitView());
    EXPECT_EQ(root->vinylAnimationTurntableView(1), nullptr);
    EXPECT_EQ(landscape->view()->alpha(), 1.0);   // fading in from 0
    // Both layouts remain children while they fade; the leaving one goes at the end.
    EXPECT_EQ(root->childViewControllers().size(), 2u);
    // Still wider than tall, so this layout pass asks for what is already coming in, and the fade
    // has to run on undisturbed.
    root->view()->setFrame({0, 0, 1300, 800});
    window->layoutIfNeeded();
    driver.runFor(100ms);
    EXPECT_TRUE(root->isAnimatingViewTransition());
    // 100 and 250 ms make 350 ms, enough for the fade to finish.
    driver.runFor(250ms);
    driver.runUntilIdle();
    EXPECT_FALSE(root->isAnimatingViewTransition());
    EXPECT_EQ(root->childViewControllers().size(), 1u);
    EXPECT_EQ(portrait->view()->superview(), nullptr);
    // A layout off screen has its display link paused and the one shown has it running, so just
    // one of them is drawn.
    EXPECT_TRUE(portrait->isDisplayLinkPaused());
    EXPECT_FALSE(landscape->isDisplayLinkPaused());
    EXPECT_NE(root->vinylAnimationTurntableView(1), nullptr);

    // A turn back while the layouts fade is dropped; the window's shape is looked at again
    // once the fade ended.
    root->view()->setFrame({0, 0, 800, 1280});
    window->layoutIfNeeded();
    EXPECT_TRUE(root->isShowingPortraitView());
    root->view()->setFrame({0, 0, 1280, 800});
    window->layoutIfNeeded();
    // The window is wide again, but the fade to portrait is still running, so the answer stays
    // portrait for now.
    EXPECT_TRUE(root->isShowingPortraitView());
    // Long enough for the first fade to end and for its end to start a second one, which is still
    // running when checked. The second wait then finishes that one.
    driver.runFor(350ms);
    driver.runUntilIdle();
    EXPECT_FALSE(root->isShowingPortraitView());
    EXPECT_TRUE(root->isAnimatingViewTransition());
    driver.runFor(350ms);
    driver.runUntilIdle();
    EXPECT_FALSE(root->isAnimatingViewTransition());
    EXPECT_EQ(root->currentViewController(), landscape);
    // One announcement in all, after several swaps in both directions.
    EXPECT_EQ(announcements, 1);
    root->viewWillDisappear(false);
    root->viewDidDisappear(false);
}

TEST_F(DJTDeckContainerTest, TheDockedLayoutOfAOneCoreDeviceHasNoKeyLockAndItsLabelsTakeThatRoom)
{
    using Screen = DJTPortraitMidiViewController;
    // The left edge of the tempo label by core count and deck, so labelsX[4][0] is deck 1 on four
    // cores.
    std::map<unsigned, std::array<double, 2>> labelsX;
    for (const unsigned cores : {4u, 1u}) {
        platform::DeviceProfile device = qbtest::profileOfScale(1.0);
        device.coreCount = cores;
        // Covers the fixture's own override for one round of the loop, and has to exist before the
        // layout is made, which chooses its views by the core count.
        const platform::DeviceProfileOverride override(device);
        const auto docked = make<Screen>();
        show(docked, {768, 1024});
        for (const std::int32_t deck : {1, 2}) {
            // Deck 2's views have the tags of deck 1's plus 100.
            const std::int64_t offset = deck == 2 ? 100 : 0;
            EXPECT_EQ(static_cast<bool>(docked->viewWithTag(Screen::kKeyLockAreaTag + offset)), cores > 1) << cores << " cores, deck " << deck;
            const auto& label = *docked->viewWithTag(Screen::kTempoLabelTag + offset);
            // Converted to the layout's root view, so the places from the two separate layouts can
            // be compared.
            labelsX[cores][std::size_t(deck - 1)] = label.convertRectToView(label.bounds(), docked->view().get()).x;
            // Tempo label and readout share a left edge, so both must have moved together.
            EXPECT_EQ(docked->viewWithTag(Screen::kReadoutLabelTag + offset)->frame().x, label.frame().x);
        }
        // Lets go of the window that holds the layout's view before the layout and the device
        // override end with this round.
        window = nullptr;
    }
    // Deck 1's labels move left and deck 2's right, by the area's width but 10 points.
    EXPECT_DOUBLE_EQ(labelsX[4][0] - labelsX[1][0], Screen::kKeyLockAreaWidth - 10);
    // The terms are the other way round than for deck 1, because this label moves right on one
    // core. With an area 50 wide, each deck's label would shift by 40.
    EXPECT_DOUBLE_EQ(labelsX[1][1] - labelsX[4][1], Screen::kKeyLockAreaWidth - 10);
}

}  // namespace deckcontainertests
