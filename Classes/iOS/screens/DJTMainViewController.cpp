#include "Classes/iOS/screens/DJTMainViewController.h"

#include "Classes/iOS/screens/DJTLandscapeViewController.h"

const platform::ClassInfo& DJTMainViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTMainViewController>("DJTMainViewController",
                                                                                  QBTMainViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTMainViewController);

DJTMainViewController::~DJTMainViewController() = default;

platform::Ref<DJTLandscapeViewController> DJTMainViewController::landscapeViewController()
{
    if (!m_landscapeViewController) m_landscapeViewController = platform::make<DJTLandscapeViewController>();
    return m_landscapeViewController;
}
