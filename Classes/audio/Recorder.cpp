/*
 * Holds a recording flag and publishes it under a key, so it can be read, set and observed by
 * name.
 */
#include "Classes/audio/Recorder.h"

const platform::ClassInfo& Recorder::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<Recorder>("Recorder", ModelComponent::staticClassInfo())
                                 .property(kIsRecording, &Recorder::isRecording, &Recorder::setIsRecording);
    return info;
}

void Recorder::setIsRecording(bool recording)
{
    // Declared before the assignment so that its lifetime spans the change.
    const platform::ChangeNotice notice(*this, kIsRecording);
    m_isRecording = recording;
}

QB_REGISTER_CLASS(Recorder);
