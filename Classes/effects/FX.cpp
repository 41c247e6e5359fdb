#include "Classes/effects/FX.h"

const platform::ClassInfo& FX::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<FX>("FX", platform::Object::staticClassInfo())
                                 .property(kType, &FX::type, &FX::setType)
                                 .property(kEnabled, &FX::enabled, &FX::setEnabled)
                                 .property(kParameterValue, &FX::parameterValue, &FX::setParameterValue)
                                 .property(kWetDryValue, &FX::wetDryValue, &FX::setWetDryValue);
    return info;
}

QB_REGISTER_CLASS(FX);

void FX::setType(std::string type)
{
    const platform::ChangeNotice notice(*this, kType);
    m_type = std::move(type);
}

void FX::setEnabled(bool enabled)
{
    const platform::ChangeNotice notice(*this, kEnabled);
    m_enabled = enabled;
}

void FX::setParameterValue(float value)
{
    const platform::ChangeNotice notice(*this, kParameterValue);
    m_parameterValue = value;
}

void FX::setWetDryValue(float value)
{
    const platform::ChangeNotice notice(*this, kWetDryValue);
    m_wetDryValue = value;
}
