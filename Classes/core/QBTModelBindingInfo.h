#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ValueTransformer.h"
#include "Platform/Foundation/Weak.h"

#include <string>

/// One model-to-control binding: observes a model key path and writes each value, through an
/// optional transformer, to a key path of the control. Holds the control weakly and skips the
/// delivery once the control is gone. Owned by the `QBTModelBinder`; observation is added and
/// removed on the main thread, values are written on the thread that changed the model.
class QBTModelBindingInfo : public platform::Object {
    QB_OBJECT(QBTModelBindingInfo)
public:
    QBTModelBindingInfo() = default;
    QBTModelBindingInfo(platform::Object& control, std::string controlKey, std::string modelKeyPath,
                        platform::Ref<platform::ValueTransformer> valueTransformer);

    platform::Ref<platform::Object> control() const { return m_control.lock(); }
    /// Whether this binding's control is `object` (false once the control is gone).
    bool isBoundTo(const platform::Object& object) const { return m_control.lock().get() == &object; }
    const std::string& controlKey() const { return m_controlKey; }
    const std::string& modelKeyPath() const { return m_modelKeyPathText; }
    const platform::KeyPath& modelPath() const { return m_modelKeyPath; }
    platform::Ref<platform::ValueTransformer> valueTransformer() const { return m_valueTransformer; }

    /// Transforms `value` and writes it to the control; nothing when the control is gone.
    void modelDidChangeValue(const platform::Value& value);
    void observeValueForKeyPath(const platform::KeyPath& path, platform::Object* object, const platform::Change& change,
                                void* context) override;
    std::string description() const override;

private:
    platform::Weak<platform::Object> m_control;
    std::string m_controlKey;
    platform::KeyPath m_controlKeyPath;
    std::string m_modelKeyPathText;
    platform::KeyPath m_modelKeyPath;
    platform::Ref<platform::ValueTransformer> m_valueTransformer;
};
