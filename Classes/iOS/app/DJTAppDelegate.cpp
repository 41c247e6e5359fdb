#include "Classes/iOS/app/DJTAppDelegate.h"

#include "Classes/iOS/app/QBTWindow.h"
#include "Classes/iOS/screens/DJTMainViewController.h"
#include "Platform/UI/ApplicationHost.h"
#include "Platform/UI/View.h"

const platform::ClassInfo& DJTAppDelegate::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTAppDelegate>("DJTAppDelegate", QBTAppDelegate::staticClassInfo());
    return info;
}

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

platform::Ref<DJTMainViewController> DJTAppDelegate::mainViewController() const
{
    return platform::dynamicRefCast<DJTMainViewController>(QBTAppDelegate::mainViewController());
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

bool DJTAppDelegate::isDisplayLinkPaused() const
{
    const auto main = mainViewController();
    return main && main->isDisplayLinkPaused();
}

void DJTAppDelegate::setDisplayLinkPaused(bool paused)
{
    if (const auto main = mainViewController()) main->setDisplayLinkPaused(paused);
}
