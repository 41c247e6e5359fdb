#pragma once
#include "Classes/core/ModelComponent.h"

/// The mix recorder's model: whether a recording runs. The recording itself is done by the
/// audio side, which sets the flag. Owned by the shared model (and one by the microphone);
/// main thread.
class Recorder : public ModelComponent {
    QB_OBJECT(Recorder)
public:
    static inline const platform::Key kIsRecording{"isRecording"};

    bool isRecording() const { return m_isRecording; }
    void setIsRecording(bool recording);

private:
    bool m_isRecording = false;
};
