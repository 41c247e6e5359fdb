#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ValueTransformer.h"

#include <optional>
#include <string>

class QBMidiModel;
namespace platform {
class Control;
}

/// One two-way binding of a control to the control model: the control's value goes to a key
/// path of the control model scaled to 0–127 (a touch sends 127 and its end 0), and the
/// model value it controls comes back to the control as a view value. Held by its control
/// (which it holds unretained). Main thread.
class QBTMidiModelBindingInfo final : public platform::Object {
    QB_OBJECT(QBTMidiModelBindingInfo)
public:
    /// Posted with the control as object when a force touch fires.
    static inline const std::string kForceTouchTriggered = "QBForceTouchTriggered";

    QBTMidiModelBindingInfo(QBMidiModel& midiModel, platform::Object& control, std::optional<std::string> controlKey,
                            std::string midiModelKeyPath, std::optional<std::string> modelKeyPath,
                            platform::Ref<platform::ValueTransformer> valueTransformer, bool blend, bool modelFlipped,
                            platform::ValueDictionary options);

    QBMidiModel& midiModel() const noexcept { return *m_midiModel; }
    platform::Object* control() const noexcept { return m_control; }
    const std::optional<std::string>& controlKey() const noexcept { return m_controlKey; }
    const std::string& midiModelKeyPath() const noexcept { return m_midiModelKeyPath; }
    const std::optional<std::string>& modelKeyPath() const noexcept { return m_modelKeyPath; }
    const platform::Ref<platform::ValueTransformer>& valueTransformer() const noexcept { return m_valueTransformer; }
    bool blend() const noexcept { return m_blend; }
    bool modelFlipped() const noexcept { return m_modelFlipped; }
    const platform::ValueDictionary& options() const noexcept { return m_options; }
    bool isTouchDown() const noexcept { return m_touchDown; }
    void setTouchDown(bool down) { m_touchDown = down; }
    /// Whether the option `key` is yes (absent: no).
    bool optionIsYes(const std::string& key) const;

    // Actions; the sender is ignored.
    void valueChanged(platform::Control& sender);
    void touchDown(platform::Control& sender);
    void touchUp(platform::Control& sender);
    void forceTouchDown(platform::Control& sender);
    void forceTouchUp(platform::Control& sender);
    void buttonAction(platform::Control& sender);
    /// The action named `name` ("valueChanged:", "touchDown:", …); none for another name.
    using Action = void (QBTMidiModelBindingInfo::*)(platform::Control&);
    static Action actionNamed(const std::string& name);

    /// Shows `value` of the model key path on the control.
    void modelDidChangeValue(const platform::Value& value);
    /// Forgets the control (it is going).
    void detachControl() noexcept { m_control = nullptr; }

private:
    void write(double value);

    platform::Ref<QBMidiModel> m_midiModel;
    platform::Object* m_control;
    const std::optional<std::string> m_controlKey;
    const std::string m_midiModelKeyPath;
    const std::optional<std::string> m_modelKeyPath;
    const platform::Ref<platform::ValueTransformer> m_valueTransformer;
    const bool m_blend;
    const bool m_modelFlipped;
    const platform::ValueDictionary m_options;
    bool m_touchDown = false;
};
