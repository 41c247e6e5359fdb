/*
 * Describes and registers the bar class by name; DJTMidiBarController's table gives that name for
 * three different USB IDs.
 */
#include "Classes/iOS/screens/DJTMidiBar3FXViewController.h"

const platform::ClassInfo& DJTMidiBar3FXViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTMidiBar3FXViewController>("DJTMidiBar3FXViewController",
                                                                                        DJTMidiBarViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTMidiBar3FXViewController);
