/*
 * Ties one on-screen control to one key path of a control model, in both directions. Control
 * events arrive through the methods that actionNamed() finds by name, and write() passes their
 * values on, normally on a scale of 0 to 127. modelDidChangeValue() goes the other way and sets a
 * property of the control. The optional transformer is applied last on the way to the control and,
 * if it can be reversed, undone first on the way from it.
 */
#include "Classes/midi/QBTMidiModelBindingInfo.h"

#include "Classes/core/DJModelViewUtilities.h"
#include "Classes/midi/QBMidiModel.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Control.h"

#include <map>

const platform::ClassInfo& QBTMidiModelBindingInfo::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBTMidiModelBindingInfo>("QBTMidiModelBindingInfo", platform::Object::staticClassInfo());
    return info;
}

QBTMidiModelBindingInfo::QBTMidiModelBindingInfo(QBMidiModel& midiModel, platform::Object& control,
                                                 std::optional<std::string> controlKey, std::string midiModelKeyPath,
                                                 std::optional<std::string> modelKeyPath,
                                                 platform::Ref<platform::ValueTransformer> valueTransformer, bool blend,
                                                 bool modelFlipped, platform::ValueDictionary options)
    : m_midiModel(&midiModel),
      m_control(&control),
      m_controlKey(std::move(controlKey)),
      m_midiModelKeyPath(std::move(midiModelKeyPath)),
      m_modelKeyPath(std::move(modelKeyPath)),
      m_valueTransformer(std::move(valueTransformer)),
      m_blend(blend),
      m_modelFlipped(modelFlipped),
      m_options(std::move(options))
{
}

bool QBTMidiModelBindingInfo::optionIsYes(const std::string& key) const
{
    const auto it = m_options.find(key);
    // An option that is absent counts as off.
    return it != m_options.end() && it->second.toBool();
}

void QBTMidiModelBindingInfo::write(double value)
{
    m_midiModel->setControlValue(value, m_midiModelKeyPath);
}

void QBTMidiModelBindingInfo::valueChanged(platform::Control&)
{
    if (!m_control) return;
    platform::Value value;
    if (m_controlKey) value = m_control->valueForKey(*m_controlKey);
    if (m_valueTransformer && m_valueTransformer->allowsReverseTransformation())
        value = m_valueTransformer->reverseTransformedValue(value);
    // Without a control key the value is still none here, so nothing is sent unless the
    // transformer has made a number or boolean of it.
    if (!value.isNumber() && value.kind() != platform::ValueKind::boolean) return;
    // A slider at 0.5 sends 63.5, unrounded; a switch that is on sends 127.
    const double sent = optionIsYes("useOriginalValue") ? value.toDouble() : static_cast<double>(value.toFloat()) * 127.0;
    write(sent);
}

void QBTMidiModelBindingInfo::touchDown(platform::Control&)
{
    // A press sends 127 and touchUp() sends 0, so the key is held for as long as the control is.
    // The flag changes after the write, so during the write it still shows the earlier state.
    write(127.0);
    m_touchDown = true;
}

void QBTMidiModelBindingInfo::touchUp(platform::Control&)
{
    write(0.0);
    m_touchDown = false;
}

void QBTMidiModelBindingInfo::forceTouchDown(platform::Control& sender)
{
    // Posted before the press is sent, with the control as the notification's object.
    platform::NotificationCenter::defaultCenter().post(kForceTouchTriggered, m_control);
    touchDown(sender);
}

void QBTMidiModelBindingInfo::forceTouchUp(platform::Control& sender)
{
    touchUp(sender);
}

void QBTMidiModelBindingInfo::buttonAction(platform::Control&)
{
    // Press and release follow at once, for a control that reports a single action; without the 0
    // the key would stay pressed.
    write(127.0);
    write(0.0);
}

QBTMidiModelBindingInfo::Action QBTMidiModelBindingInfo::actionNamed(const std::string& name)
{
    static const std::map<std::string, Action, std::less<>> actions{
        {"valueChanged:", &QBTMidiModelBindingInfo::valueChanged},   {"touchDown:", &QBTMidiModelBindingInfo::touchDown},
        {"touchUp:", &QBTMidiModelBindingInfo::touchUp},             {"forceTouchDown:", &QBTMidiModelBindingInfo::forceTouchDown},
        {"forceTouchUp:", &QBTMidiModelBindingInfo::forceTouchUp},   {"buttonAction:", &QBTMidiModelBindingInfo::buttonAction},
    };
    const auto it = actions.find(name);
    // Names must match exactly, colon included; an unknown one gives null, which the caller has to
    // test before calling.
    return it == actions.end() ? nullptr : it->second;
}

void QBTMidiModelBindingInfo::modelDidChangeValue(const platform::Value& value)
{
    if (!m_control || !m_controlKey) return;
    float v = value.isNoneOrNull() ? 0.0f : value.toFloat();
    // The conversion to the view's scale needs the model key path; without one, or with
    // "useOriginalValue", the number is used as it came.
    if (!optionIsYes("useOriginalValue") && m_modelKeyPath) v = DJModelViewUtilities::viewValueForModelValue(v, *m_modelKeyPath);
    // A blended control shows the amount: 0.25 stays 0.25, or becomes 0.75 when flipped. Otherwise
    // it shows on or off: 0.25 is on, or off when flipped, and only exactly 0 counts as off before
    // flipping.
    platform::Value shown = m_blend ? platform::Value(m_modelFlipped ? 1.0f - v : v)
                                    : platform::Value(m_modelFlipped ? v == 0.0f : v != 0.0f);
    if (m_valueTransformer) shown = m_valueTransformer->transformedValue(shown);
    m_control->setValueForKey(shown, *m_controlKey);
}
