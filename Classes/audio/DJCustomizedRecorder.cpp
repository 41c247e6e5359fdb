/*
 * Turns the volume factor into the write gain its base class applies.
 */
#include "Classes/audio/DJCustomizedRecorder.h"

const platform::ClassInfo& DJCustomizedRecorder::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJCustomizedRecorder>("DJCustomizedRecorder", DJRecorder::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJCustomizedRecorder);

void DJCustomizedRecorder::setRecordingVolumeFactor(float factor)
{
    m_recoringVolumeFactor = factor;
    // A NaN factor fails the first comparison, so it writes at gain 1 too.
    const bool scales = factor > 0.0f && (factor < 0.98f || factor > 1.02f);
    setWriteGain(scales ? factor : 1.0f);
}
