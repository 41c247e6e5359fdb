#include "Classes/midi/QBMidiMixer.h"

const platform::ClassInfo& QBMidiMixer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMidiMixer>("QBMidiMixer", platform::Object::staticClassInfo())
                                 .readOnly(kIsCutting, &QBMidiMixer::isCutting);
    return info;
}

void QBMidiMixer::setIsCutting(bool cutting)
{
    if (cutting == m_isCutting) return;
    const platform::ChangeNotice notice(*this, kIsCutting);
    m_isCutting = cutting;
}
