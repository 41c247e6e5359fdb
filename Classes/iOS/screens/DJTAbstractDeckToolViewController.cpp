#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

#include "Platform/UI/View.h"

const platform::ClassInfo& DJTAbstractDeckToolViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTAbstractDeckToolViewController>(
        "DJTAbstractDeckToolViewController", platform::ViewController::staticClassInfo());
    return info;
}
