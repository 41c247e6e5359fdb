/*
 * Swaps the landscape and portrait deck layouts inside one content view as the window turns. Each
 * layout is made once and reused, and willRotateToInterfaceOrientation picks the one to show, puts
 * its view over the old one and fades it in. A flag marks the running swap and blocks a second
 * one; the closing step removes the old layout, clears the flag and lays out again.
 */
#include "Classes/iOS/screens/DJTMainViewController.h"

#include "Classes/decks/Turntable.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTPortraitMidiViewController.h"
#include "Classes/iOS/screens/DJTPortraitViewController.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Defaults.h"

const platform::ClassInfo& DJTMainViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTMainViewController>("DJTMainViewController",
                                                                                  QBTMainViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTMainViewController);

DJTMainViewController::DJTMainViewController() = default;

DJTMainViewController::~DJTMainViewController() = default;

platform::Ref<DJTLandscapeViewController> DJTMainViewController::landscapeViewController()
{
    if (!m_landscapeViewController) m_landscapeViewController = platform::make<DJTLandscapeViewController>();
    return m_landscapeViewController;
}

platform::Ref<DJTPortraitViewController> DJTMainViewController::portraitViewController()
{
    if (!m_portraitViewController) m_portraitViewController = platform::make<DJTPortraitViewController>();
    return m_portraitViewController;
}

platform::Ref<DJTPortraitMidiViewController> DJTMainViewController::portraitMidiViewController()
{
    if (!m_portraitMidiViewController) m_portraitMidiViewController = platform::make<DJTPortraitMidiViewController>();
    return m_portraitMidiViewController;
}

bool DJTMainViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation) const
{
    return !portraitMidiMode();
}

void DJTMainViewController::willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation, double duration)
{
    QBTMainViewController::willRotateToInterfaceOrientation(orientation, duration);
    // A turn that arrives during a fade is dropped here; finish calls layoutContent afterwards for
    // that case.
    if (!shouldAutorotateToInterfaceOrientation(orientation) || isAnimatingViewTransition()) return;
    const bool toPortrait = platform::isPortrait(orientation);
    // An orientation that is neither portrait nor landscape changes nothing.
    if (toPortrait == isShowingPortraitView() || !(toPortrait || platform::isLandscape(orientation))) return;
    const platform::Ref<platform::ViewController> old = currentViewController();
    const platform::Ref<platform::ViewController> target =
        toPortrait ? platform::Ref<platform::ViewController>(portraitViewController()) : platform::Ref<platform::ViewController>(landscapeViewController());
    const platform::Ref<platform::View> targetView = target->view();
    // portraitViewController() above has already filled m_portraitViewController, so it can be
    // used directly. The deck is picked without animation, before the fade starts.
    if (toPortrait && platform::Defaults::standard().boolForKey("DJTSelectActiveTurntableInPortraitMode"))
        if (const auto active = DJModel::sharedDJModel().activeTurntable())
            m_portraitViewController->selectTurntableAnimated(active->turntableNumber(), false);

    // Read once, so that the will and did appearance calls stay paired even if the window's state
    // changes during the fade.
    const bool onScreen = isOnScreen();
    targetView->setAlpha(0.0);
    targetView->setFrame(contentView()->bounds());
    const bool added = !targetView->superview();
    if (added) {
        addChildViewController(target);
        if (old && old->isViewLoaded()) contentView()->insertSubviewAbove(targetView, *old->view());
        else contentView()->addSubview(targetView);
    } else if (old && old->isViewLoaded()) {
        contentView()->sendSubviewToBack(*old->view());
    }
    if (old && onScreen) old->viewWillDisappear(duration > 0.0);
    setShowingPortraitView(toPortrait);
    // Set before the fade, so that a turn during it meets the guard at the top.
    setAnimatingViewTransition(true);
    if (onScreen) target->viewWillAppear(duration > 0.0);

    // The completion holds this controller as well as both layouts, so none of them is destroyed
    // in mid-fade.
    const platform::Ref<DJTMainViewController> keep = platform::retained(this);
    const auto finish = [keep, old, target, onScreen, animated = duration > 0.0](bool) {
        if (old) {
            if (old->isViewLoaded()) old->view()->removeFromSuperview();
            old->removeFromParentViewController();
            if (onScreen) old->viewDidDisappear(animated);
        }
        if (onScreen) target->viewDidAppear(animated);
        // Cleared before layoutContent, since a rotation started from there would otherwise be
        // refused.
        keep->setAnimatingViewTransition(false);
        // The window may have turned again while the layouts faded.
        keep->layoutContent();
    };
    const auto fadeIn = [targetView] { targetView->setAlpha(1.0); };
    if (duration > 0.0) {
        platform::View::animate(duration, fadeIn, finish);
    } else {
        // With no duration both steps run at once; without fadeIn the target would stay at alpha
        // 0.
        fadeIn();
        finish(true);
    }
}
