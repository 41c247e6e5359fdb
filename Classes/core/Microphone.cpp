/*
 * Holds the microphone's observable state and publishes it by key. The constructor fills a
 * dictionary of control descriptions and creates the recorder, and this class replaces neither
 * afterwards. The setters store what they are given inside a change notice, without comparing or
 * limiting it; setActive is the one that also touches other state, by clearing the meters through
 * their own setters.
 */
#include "Classes/core/Microphone.h"

#include "Classes/core/Recorder.h"
#include "Classes/core/DJDictionaryExtensions.h"

const platform::ClassInfo& Microphone::staticClassInfo()
{
    // `effects` is described with a getter only and `recorder` as read-only, so neither object can
    // be swapped by key. The getter's cast relies on the description being used with Microphone
    // objects.
    static const auto info = platform::ClassInfo::describe<Microphone>("Microphone", ModelComponent::staticClassInfo())
                                 .property(kActive, &Microphone::active, &Microphone::setActive)
                                 .property(kLeftClipping, &Microphone::leftClipping, &Microphone::setLeftClipping)
                                 .property(kRightClipping, &Microphone::rightClipping, &Microphone::setRightClipping)
                                 .property(kInputPossible, &Microphone::inputPossible, &Microphone::setInputPossible)
                                 .property(kLeftMeter, &Microphone::leftMeter, &Microphone::setLeftMeter)
                                 .property(kRightMeter, &Microphone::rightMeter, &Microphone::setRightMeter)
                                 .property(kGenericView, &Microphone::genericView, &Microphone::setGenericView)
                                 .property(kEffects, platform::ValueKind::dictionary,
                                           [](Object& o) { return platform::Value(static_cast<Microphone&>(o).effects()); })
                                 .readOnly(kRecorder, &Microphone::recorder);
    return info;
}

Microphone::Microphone() : m_recorder(platform::make<Recorder>())
{
    using D = DJDictionaryExtensions;
    // The dictionary key and the effect's own name are separate: "overlap" holds the effect named
    // "Blend", and "generic" has an empty name. Lookups in effects() go by the dictionary key.
    m_effects["inputVolume"] = D::effectWithName("InputVolume", 1.0f, 0.0f, 7.0f, 1.75f, true);
    m_effects["outputVolume"] = D::effectWithName("OutputVolume", 0.0f, 0.0f, 1.0f, 1.0f, true);
    m_effects["pitch"] = D::effectWithName("Pitch", 0.0f, -1200.0f, 1200.0f, 0.0f, true);
    m_effects["overlap"] = D::effectWithName("Blend", 100.0f, 0.0f, 100.0f, 100.0f, true);
    m_effects["delay"] = D::effectWithName("Delay", 0.3f, 0.0f, 0.5f, 0.0f, true);
    m_effects["generic"] = D::effectWithName("", 0.0f, 0.0f, 0.0f, 0.0f, true);
}

Microphone::~Microphone() = default;

void Microphone::setActive(bool active)
{
    {
        // The inner block closes this notice before the meters change, so the switch and the
        // meters are announced one after the other, not nested.
        const platform::ChangeNotice notice(*this, kActive);
        m_active = active;
    }
    // Going through the setters gives the zeroed meters their own notices; writing the fields
    // directly would leave observers with the last level. The clip flags keep their state.
    if (!active) {
        setLeftMeter(0.0f);
        setRightMeter(0.0f);
    }
}

void Microphone::setLeftClipping(bool clipping)
{
    const platform::ChangeNotice notice(*this, kLeftClipping);
    m_leftClipping = clipping;
}

void Microphone::setRightClipping(bool clipping)
{
    const platform::ChangeNotice notice(*this, kRightClipping);
    m_rightClipping = clipping;
}

void Microphone::setInputPossible(bool possible)
{
    const platform::ChangeNotice notice(*this, kInputPossible);
    m_inputPossible = possible;
}

void Microphone::setLeftMeter(float meter)
{
    const platform::ChangeNotice notice(*this, kLeftMeter);
    m_leftMeter = meter;
}

void Microphone::setRightMeter(float meter)
{
    const platform::ChangeNotice notice(*this, kRightMeter);
    m_rightMeter = meter;
}

void Microphone::setGenericView(platform::Value view)
{
    const platform::ChangeNotice notice(*this, kGenericView);
    // The notice is already open when the value is moved in, so it spans the replacement.
    m_genericView = std::move(view);
}

QB_REGISTER_CLASS(Microphone);
