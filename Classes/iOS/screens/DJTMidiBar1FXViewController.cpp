/*
 * Describes and registers the bar class by name; DJTMidiBarController's table gives that name for
 * USB ID 0x26AD65A2.
 */
#include "Classes/iOS/screens/DJTMidiBar1FXViewController.h"

const platform::ClassInfo& DJTMidiBar1FXViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTMidiBar1FXViewController>("DJTMidiBar1FXViewController",
                                                                                        DJTMidiBarViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTMidiBar1FXViewController);
