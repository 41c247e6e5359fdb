/*
 * Describes and registers the bar class by name; DJTMidiBarController's table gives that name for
 * USB ID 0x26AD8893.
 */
#include "Classes/iOS/screens/DJTMidiBar2FXViewController.h"

const platform::ClassInfo& DJTMidiBar2FXViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTMidiBar2FXViewController>("DJTMidiBar2FXViewController",
                                                                                        DJTMidiBarViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTMidiBar2FXViewController);
