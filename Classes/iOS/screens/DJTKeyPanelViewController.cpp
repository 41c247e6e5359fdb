#include "Classes/iOS/screens/DJTKeyPanelViewController.h"

const platform::ClassInfo& DJTKeyPanelViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTKeyPanelViewController>(
        "DJTKeyPanelViewController", platform::ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTKeyPanelViewController);
