#include "Classes/iOS/screens/DJTBPMPanelViewController.h"

const platform::ClassInfo& DJTBPMPanelViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTBPMPanelViewController>(
        "DJTBPMPanelViewController", platform::ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTBPMPanelViewController);
