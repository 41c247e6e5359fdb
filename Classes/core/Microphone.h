#pragma once
#include "Classes/core/Recorder.h"
#include "Classes/core/ModelComponent.h"


/// The microphone's model: its switch, meters and clip flags, its controls kept as effect
/// descriptions (dictionaries with the keys of `Effect`), a view reference and its own
/// recorder. Owned by the shared model; main thread.
class Microphone : public ModelComponent {
    QB_OBJECT(Microphone)
public:
    static inline const platform::Key kActive{"active"};
    static inline const platform::Key kLeftClipping{"leftClipping"};
    static inline const platform::Key kRightClipping{"rightClipping"};
    static inline const platform::Key kInputPossible{"inputPossible"};
    static inline const platform::Key kLeftMeter{"leftMeter"};
    static inline const platform::Key kRightMeter{"rightMeter"};
    static inline const platform::Key kEffects{"effects"};
    static inline const platform::Key kGenericView{"genericView"};
    static inline const platform::Key kRecorder{"recorder"};

    Microphone();
    ~Microphone() override;

    bool active() const { return m_active; }
    /// Switching off also zeroes both meters.
    void setActive(bool active);
    bool leftClipping() const { return m_leftClipping; }
    void setLeftClipping(bool clipping);
    bool rightClipping() const { return m_rightClipping; }
    void setRightClipping(bool clipping);
    bool inputPossible() const { return m_inputPossible; }
    void setInputPossible(bool possible);
    float leftMeter() const { return m_leftMeter; }
    void setLeftMeter(float meter);
    float rightMeter() const { return m_rightMeter; }
    void setRightMeter(float meter);
    /// "inputVolume", "outputVolume", "pitch", "overlap", "delay" and "generic".
    const platform::ValueDictionary& effects() const { return m_effects; }
    platform::Value genericView() const { return m_genericView; }
    void setGenericView(platform::Value view);
    platform::Ref<Recorder> recorder() const { return m_recorder; }

private:
    bool m_active = false;
    bool m_leftClipping = false;
    bool m_rightClipping = false;
    bool m_inputPossible = false;
    float m_leftMeter = 0.0f;
    float m_rightMeter = 0.0f;
    platform::ValueDictionary m_effects;
    platform::Value m_genericView;
    platform::Ref<Recorder> m_recorder;
};
