/*
 * Connects application-level requests to the main view controller, which owns the turntable views
 * and the landscape layout. Both constructors install that controller as the root, and the other
 * methods fetch it again through mainViewController on each call. It can be null, so each caller
 * tests it and falls back to an empty result or does nothing.
 */
#include "Classes/iOS/app/DJTAppDelegate.h"

#include "Classes/decks/Turntable.h"
#include "Classes/iOS/app/QBTWindow.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTMainViewController.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/ApplicationHost.h"
#include "Platform/UI/View.h"

const platform::ClassInfo& DJTAppDelegate::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTAppDelegate>("DJTAppDelegate", QBTAppDelegate::staticClassInfo());
    return info;
}

// Null when the shared delegate is not a DJTAppDelegate, so callers must test the result.
DJTAppDelegate* DJTAppDelegate::sharedAppDelegate()
{
    return dynamic_cast<DJTAppDelegate*>(QBTAppDelegate::sharedAppDelegate());
}

DJTAppDelegate::DJTAppDelegate(platform::ApplicationHost* host) : QBTAppDelegate(host)
{
    setRootViewController(platform::make<DJTMainViewController>());
}

DJTAppDelegate::DJTAppDelegate(platform::ApplicationHost* host, DJModel& model, std::string documentsFolder,
                               QBObjectFactory& factory)
    : QBTAppDelegate(host, model, std::move(documentsFolder), factory)
{
    setRootViewController(platform::make<DJTMainViewController>());
}

// Narrows the base class's controller to the type used here; the result is null if it is of
// another type.
platform::Ref<DJTMainViewController> DJTAppDelegate::mainViewController() const
{
    return platform::dynamicRefCast<DJTMainViewController>(QBTAppDelegate::mainViewController());
}

bool DJTAppDelegate::applicationOpenDroppedURL(const platform::URL& url, platform::Point location)
{
    const auto main = mainViewController();
    const std::int32_t deck = main ? main->turntableNumberAtWindowPoint(location) : 0;
    // Deck 0 stands for a drop outside the turntables or for no main controller; the URL then
    // takes the general opening path, marked "drop".
    if (deck == 0) return applicationOpenURL(url, "drop", platform::Value());
    platform::log("Open '%@' dropped on deck %d", url.lastPathComponent(), deck);
    openFileURLOnTurntable(url, model().turntableNumber(deck));
    // Reports the drop as handled once it is passed to a deck, whatever comes of the loading.
    return true;
}

platform::Ref<platform::ViewController> DJTAppDelegate::landscapeViewController() const
{
    const auto main = mainViewController();
    return main ? platform::Ref<platform::ViewController>(main->landscapeViewController()) : nullptr;
}

bool DJTAppDelegate::windowIsKey() const
{
    return window() && window()->isKeyWindow();
}

platform::Ref<platform::View> DJTAppDelegate::turntableView(int turntable) const
{
    const auto main = mainViewController();
    return main ? main->turntableView(turntable) : nullptr;
}

// Unlike turntableView, this and the next method return a view only while the window is key, so an
// animation finds nothing to draw in otherwise.
platform::Ref<platform::View> DJTAppDelegate::vinylAnimationContentView(int turntable) const
{
    const auto main = mainViewController();
    return main && windowIsKey() ? main->vinylAnimationContentView(turntable) : nullptr;
}

platform::Ref<platform::View> DJTAppDelegate::vinylAnimationTurntableView(int turntable) const
{
    const auto main = mainViewController();
    return main && windowIsKey() ? main->vinylAnimationTurntableView(turntable) : nullptr;
}

// Reports the main controller's state alone, and false without one.
bool DJTAppDelegate::isDisplayLinkPaused() const
{
    const auto main = mainViewController();
    return main && main->isDisplayLinkPaused();
}

void DJTAppDelegate::setDisplayLinkPaused(bool paused)
{
    const auto main = mainViewController();
    if (!main) return;
    main->setDisplayLinkPaused(paused);
    // The landscape layout has its own pause switch, so both are set together; it is skipped while
    // no layout exists.
    if (const auto layout = main->landscapeViewController()) layout->setDisplayLinkPaused(paused);
}
