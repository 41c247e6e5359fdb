/*
 * Carries one model value to one control property. The binder calls modelDidChangeValue directly
 * for the first value, and later values come through observeValueForKeyPath, so both go through
 * the same transformation and the same write.
 */
#include "Classes/core/QBTModelBindingInfo.h"

#include "Classes/core/DJModelValueTransformer.h"
#include "Platform/Foundation/Log.h"

using platform::Value;

const platform::ClassInfo& QBTModelBindingInfo::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBTModelBindingInfo>("QBTModelBindingInfo", Object::staticClassInfo())
            .readOnly(platform::Key("control"), &QBTModelBindingInfo::control)
            .property(platform::Key("controlKey"), platform::ValueKind::string,
                      [](Object& o) { return Value(static_cast<QBTModelBindingInfo&>(o).controlKey()); })
            .property(platform::Key("modelKeyPath"), platform::ValueKind::string,
                      [](Object& o) { return Value(static_cast<QBTModelBindingInfo&>(o).modelKeyPath()); })
            .readOnly(platform::Key("valueTransformer"), &QBTModelBindingInfo::valueTransformer);
    return info;
}

// Each key path is built from the text member before it, not from the parameter, which has been
// moved from by then. Members are initialized in the order the class declares them, so each text
// must stay declared ahead of its path.
QBTModelBindingInfo::QBTModelBindingInfo(platform::Object& control, std::string controlKey, std::string modelKeyPath,
                                         platform::Ref<platform::ValueTransformer> valueTransformer)
    : m_control(&control),
      m_controlKey(std::move(controlKey)),
      m_controlKeyPath(m_controlKey),
      m_modelKeyPathText(std::move(modelKeyPath)),
      m_modelKeyPath(m_modelKeyPathText),
      m_valueTransformer(std::move(valueTransformer))
{
}

void QBTModelBindingInfo::modelDidChangeValue(const Value& value)
{
    // The locked reference keeps the control alive until the write is done.
    auto control = m_control.lock();
    if (!control) return;
    Value shown = value;
    if (m_valueTransformer) {
        // This kind of transformer also receives the model key path, so its result can depend on
        // which property changed; other transformers see only the value.
        if (const auto* model = dynamic_cast<const DJModelValueTransformer*>(m_valueTransformer.get()))
            shown = model->transformedValueForKeyPath(value, m_modelKeyPath);
        else
            shown = m_valueTransformer->transformedValue(value);
    }
    control->setValueForKeyPath(shown, m_controlKeyPath);
}

void QBTModelBindingInfo::observeValueForKeyPath(const platform::KeyPath&, platform::Object*, const platform::Change& change,
                                                 void*)
{
    // A null becomes an empty Value, as the binder does for the first value, so the transformer
    // and the control do not see null.
    modelDidChangeValue(change.newValue.isNull() ? Value() : change.newValue);
}

std::string QBTModelBindingInfo::description() const
{
    // The control may already be gone; it then prints as "nil" with a null address.
    auto control = m_control.lock();
    return platform::format("<%@ %p: control: <%@ %p>.%@, modelKeyPath: %@, valueTransformer: %@>", className(),
                            static_cast<const void*>(this), control ? control->className() : std::string("nil"),
                            static_cast<const void*>(control.get()), m_controlKey, m_modelKeyPathText,
                            m_valueTransformer ? m_valueTransformer->className() : std::string("(null)"));
}

QB_REGISTER_CLASS(QBTModelBindingInfo);
