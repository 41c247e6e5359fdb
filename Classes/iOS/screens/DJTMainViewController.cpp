#include "Classes/iOS/screens/DJTMainViewController.h"

#include "Classes/core/QBSingletonController.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/QBAudioController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/View.h"

const platform::ClassInfo& DJTMainViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTMainViewController>(
        "DJTMainViewController", platform::ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTMainViewController);

platform::Ref<platform::View> DJTMainViewController::turntableView(int) const
{
    return nullptr;
}

platform::Ref<platform::View> DJTMainViewController::vinylAnimationContentView(int) const
{
    return nullptr;
}

platform::Ref<platform::View> DJTMainViewController::vinylAnimationTurntableView(int) const
{
    return nullptr;
}

void DJTMainViewController::viewDidLoad()
{
    QBSingletonController::registerSharedInstanceForClass(platform::retained(this), staticClassInfo());
}

void DJTMainViewController::viewDidAppear(bool)
{
    if (std::exchange(m_didShowMainWindow, true)) return;
    platform::NotificationCenter::defaultCenter().post(std::string(QBApplicationDidShowMainWindow), this);
}
