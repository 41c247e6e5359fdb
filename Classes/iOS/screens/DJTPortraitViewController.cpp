/*
 * Builds a screen with a bar of two deck buttons above a container that holds both decks. loadView
 * creates the views, viewDidLoad adds the deck controllers and selects deck 1, and
 * viewDidLayoutSubviews gives everything its real size. A selection goes through the base class
 * first, and the buttons change only when it accepts. Appearance calls are passed by hand to both
 * decks, on screen or not, before the base class gets them.
 */
#include "Classes/iOS/screens/DJTPortraitViewController.h"

#include "Classes/core/QBDeviceInfo.h"
#include "Classes/iOS/decks/DJTTurntableView.h"
#include "Classes/iOS/screens/DJTDeckControls.h"
#include "Classes/iOS/screens/DJTPortraitDeckViewController.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"

const platform::ClassInfo& DJTPortraitViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTPortraitViewController>(
        "DJTPortraitViewController", DJTAbstractDeckContainerViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTPortraitViewController);

DJTPortraitViewController::DJTPortraitViewController() = default;

DJTPortraitViewController::~DJTPortraitViewController() = default;

void DJTPortraitViewController::loadView()
{
    // The 768 x 1024 frames are starting values that viewDidLayoutSubviews replaces. With the bar
    // at 52 the container starts out 972 high.
    auto root = makeRootView();
    root->setFrame({0.0, 0.0, 768.0, 1024.0});
    root->setBackgroundColor(platform::Color::white(0.07));
    auto decks = platform::make<platform::View>(platform::Rect{0.0, kDeckBarHeight, 768.0, 1024.0 - kDeckBarHeight});
    decks->setBackgroundColor(platform::Color::white(0.07));
    // Both decks are subviews of this one container, so clipping keeps whatever lies outside its
    // bounds from being drawn over the bar.
    decks->layer()->setMasksToBounds(true);
    root->addSubview(decks);
    setDeckContainerView(decks);

    // The bar of deck buttons: the deck on screen lit.
    m_deckBar = platform::make<platform::View>(platform::Rect{0.0, 0.0, 768.0, kDeckBarHeight});
    m_deckBar->setBackgroundColor(platform::Color::white(0.04));
    root->addSubview(m_deckBar);
    for (const std::int32_t number : {1, 2}) {
        // Both buttons start at x = 0, on top of each other; viewDidLayoutSubviews moves them
        // apart.
        auto button = platform::make<platform::Button>(platform::Rect{0.0, 6.0, 120.0, 40.0});
        const std::string name = "portrait-deck" + std::to_string(number);
        button->setImage(DJTTurntableView::themedImageNamed(name + ".png"), platform::ControlState::normal);
        button->setImage(DJTTurntableView::themedImageNamed(name + "-active.png"), platform::ControlState::selected);
        button->setTitle("DECK " + std::to_string(number), platform::ControlState::normal);
        button->setTitleColor(platform::Color::white(0.55), platform::ControlState::normal);
        button->setTitleColor(platform::Color::white(0.95), platform::ControlState::selected);
        // The two buttons share one action, so the tag is what carries the deck number along with
        // the button.
        button->setTag(number);
        button->setOpaque(false);
        // The cast gives the target the type of the class that the action's member pointer belongs
        // to.
        button->addTarget(static_cast<DJTAbstractDeckContainerViewController&>(*this), &DJTAbstractDeckContainerViewController::a_selectTurntable,
                          platform::ControlEvent::touchUpInside);
        m_deckBar->addSubview(button);
        (number == 1 ? m_turntable1Button : m_turntable2Button) = button;
    }
    setView(root);
}

void DJTPortraitViewController::viewDidLoad()
{
    DJTAbstractDeckContainerViewController::viewDidLoad();
    for (const std::int32_t number : {1, 2}) {
        auto deck = platform::make<DJTPortraitDeckViewController>(number, this);
        setDeckViewController(number, deck);
        addChildViewController(deck);
        deckContainerView()->addSubview(deck->view());
    }
    // Comes last because a selection needs both deck controllers in place and the two buttons from
    // loadView. It is not animated, so the screen opens with deck 1 already there.
    selectTurntableAnimated(1, false);
}

void DJTPortraitViewController::viewDidLayoutSubviews()
{
    const platform::Rect bounds = view()->bounds();
    m_deckBar->setFrame({0.0, 0.0, bounds.width, kDeckBarHeight});
    // The buttons sit on either side of the centre with a gap of 16. At a width of 768 the first
    // spans 256 to 376 and the second starts at 392.
    m_turntable1Button->setFrame({bounds.width / 2 - 128.0, 6.0, 120.0, 40.0});
    m_turntable2Button->setFrame({bounds.width / 2 + 8.0, 6.0, 120.0, 40.0});
    // The container takes what the bar leaves, and gets it before the base class runs, so the base
    // layout works with the sizes of this pass.
    deckContainerView()->setFrame({0.0, kDeckBarHeight, bounds.width, bounds.height - kDeckBarHeight});
    DJTAbstractDeckContainerViewController::viewDidLayoutSubviews();
}

bool DJTPortraitViewController::selectTurntableAnimatedForAutomix(std::int32_t turntable, bool animated, bool forAutomix)
{
    // A refused selection returns before the buttons are touched, so the lit button still matches
    // the deck that was selected before.
    if (!DJTAbstractDeckContainerViewController::selectTurntableAnimatedForAutomix(turntable, animated, forAutomix)) return false;
    // The two tests are opposites, so exactly one button is lit; a number other than 2 lights the
    // first.
    m_turntable1Button->setSelected(turntable != 2);
    m_turntable2Button->setSelected(turntable == 2);
    return true;
}

void DJTPortraitViewController::willAnimateDeckContainer()
{
    // Must use the same condition as didAnimateDeckContainer, or a pause made here would not be
    // lifted after the slide.
    if (!QBDeviceInfo::isDualCoreOrBetter()) setDisplayLinkPaused(true);
}

void DJTPortraitViewController::didAnimateDeckContainer()
{
    if (!QBDeviceInfo::isDualCoreOrBetter()) setDisplayLinkPaused(false);
}

void DJTPortraitViewController::viewWillAppear(bool animated)
{
    // deckViewController must return a controller for 1 and 2 here, so viewDidLoad has to have run
    // before the first appearance call.
    for (const std::int32_t number : {1, 2}) deckViewController(number)->viewWillAppear(animated);
    DJTAbstractDeckContainerViewController::viewWillAppear(animated);
}

void DJTPortraitViewController::viewDidAppear(bool animated)
{
    for (const std::int32_t number : {1, 2}) deckViewController(number)->viewDidAppear(animated);
    DJTAbstractDeckContainerViewController::viewDidAppear(animated);
}

void DJTPortraitViewController::viewWillDisappear(bool animated)
{
    for (const std::int32_t number : {1, 2}) deckViewController(number)->viewWillDisappear(animated);
    DJTAbstractDeckContainerViewController::viewWillDisappear(animated);
}

void DJTPortraitViewController::viewDidDisappear(bool animated)
{
    for (const std::int32_t number : {1, 2}) deckViewController(number)->viewDidDisappear(animated);
    DJTAbstractDeckContainerViewController::viewDidDisappear(animated);
}
