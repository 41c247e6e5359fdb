/*
 * Makes the sample recorders on their sources' units and stands between them and an outside
 * delegate. Each recorder gets this controller as its delegate, so its questions arrive here and
 * go on, with their tag unchanged, to the delegate held weakly, or get a default answer. A graph
 * rebuild changes the units but keeps the recorder objects. The recorders can also be read by key.
 */
#include "Classes/model/QBAudioSampleRecorderController.h"

const platform::ClassInfo& QBAudioSampleRecorderController::staticClassInfo()
{
    using T = QBAudioSampleRecorderController;
    // A deck recorder that was not made reads as an empty value, not as an object value around
    // null.
    const auto object = [](platform::Ref<QBAudioSampleRecorder> recorder) {
        return recorder ? platform::Value(platform::Ref<platform::Object>(recorder.get())) : platform::Value();
    };
    static const auto info =
        platform::ClassInfo::describe<T>("QBAudioSampleRecorderController", platform::Object::staticClassInfo())
            .property(platform::Key("recorderTurntable1"), platform::ValueKind::object,
                      [object](platform::Object& o) { return object(static_cast<T&>(o).recorderTurntable1()); })
            .property(platform::Key("recorderTurntable2"), platform::ValueKind::object,
                      [object](platform::Object& o) { return object(static_cast<T&>(o).recorderTurntable2()); })
            .property(platform::Key("recorderMic"), platform::ValueKind::object,
                      [object](platform::Object& o) { return object(static_cast<T&>(o).recorderMic()); });
    return info;
}

QBAudioSampleRecorderController::QBAudioSampleRecorderController(platform::AudioProcessor* turntable1,
                                                                 platform::AudioProcessor* turntable2,
                                                                 platform::AudioProcessor* microphone)
{
    if (turntable1) m_recorderTurntable1 = makeRecorder(turntable1, QBAudioSampleRecorder::kTagTurntable1);
    if (turntable2) m_recorderTurntable2 = makeRecorder(turntable2, QBAudioSampleRecorder::kTagTurntable2);
    // Made even for a null unit, so replaceRecordingUnits can use m_recorderMic without a check.
    m_recorderMic = makeRecorder(microphone, QBAudioSampleRecorder::kTagMicrophone);
}

platform::Ref<QBAudioSampleRecorder> QBAudioSampleRecorderController::makeRecorder(platform::AudioProcessor* unit,
                                                                                  std::int32_t tag)
{
    auto recorder = platform::make<QBAudioSampleRecorder>(unit);
    recorder->setTag(tag);
    recorder->setDelegate(this);
    return recorder;
}

void QBAudioSampleRecorderController::replaceRecordingUnits(platform::AudioProcessor* turntable1,
                                                            platform::AudioProcessor* turntable2,
                                                            platform::AudioProcessor* microphone)
{
    // A null unit leaves the recorder on its former one. A unit for a deck that had none at
    // construction is ignored, since recorders are made only in the constructor.
    if (turntable1 && m_recorderTurntable1) m_recorderTurntable1->setAudioUnit(turntable1);
    if (turntable2 && m_recorderTurntable2) m_recorderTurntable2->setAudioUnit(turntable2);
    if (microphone) m_recorderMic->setAudioUnit(microphone);
}

float QBAudioSampleRecorderController::sampleRecorderOverallVolumeForTurntableNumber(std::int32_t tag)
{
    const auto delegate = m_delegate.lock();
    // An expired delegate counts as none: the volume factor is then 1.0.
    return delegate ? delegate->sampleRecorderOverallVolumeForTurntableNumber(tag) : 1.0f;
}

bool QBAudioSampleRecorderController::recordingEnabledWithTag(bool enabled, std::int32_t tag)
{
    const auto delegate = m_delegate.lock();
    // Without a delegate the answer is false, whatever `enabled` says.
    return delegate && delegate->recordingEnabledWithTag(enabled, tag);
}
