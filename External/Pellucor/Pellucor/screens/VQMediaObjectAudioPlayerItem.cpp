/*
 * Makes the preview item that remembers its row known to the object system, by name and as a child
 * of the plain item.
 */
#include "Pellucor/screens/VQMediaObjectAudioPlayerItem.h"

const platform::ClassInfo& VQMediaObjectAudioPlayerItem::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaObjectAudioPlayerItem>("VQMediaObjectAudioPlayerItem",
                                                                                          VQMediaAudioPlayerItem::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaObjectAudioPlayerItem);
