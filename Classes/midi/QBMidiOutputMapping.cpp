/*
 * Describes what is sent back to a controller, such as the light of a control, and fills in from
 * that control whatever the output does not set itself. An own value that is negative, null or
 * empty means "follow the control"; the value derived from it is kept apart in the matching
 * m_output member. updatePropertiesFromControl refreshes the derived values when the control or
 * the control type is set, and the setters turn an own value equal to the derived one back into
 * "follow".
 */
#include "Classes/midi/QBMidiOutputMapping.h"

#include "Classes/midi/QBMidiControlMapping.h"
#include "Classes/midi/QBMidiHIDOutputElement.h"
#include "Classes/midi/QBMidiModelMetadata.h"

std::shared_ptr<QBMidiOutputMapping> QBMidiOutputMapping::fromPropertyList(const platform::ValueDictionary& entry,
                                                                           const QBMidiHIDElementLookup& lookup)
{
    auto output = std::make_shared<QBMidiOutputMapping>();
    output->setPropertyList(entry, lookup);
    return output;
}

// The copy belongs to no control until setControl is called on it, and it starts active even when
// the original is not.
std::shared_ptr<QBMidiOutputMapping> QBMidiOutputMapping::copy() const
{
    auto copied = std::shared_ptr<QBMidiOutputMapping>(new QBMidiOutputMapping(*this));
    copied->m_control = nullptr;
    copied->m_active = true;
    return copied;
}

// Choosing the control's own channel stores -1 rather than the number, so the output keeps
// following when the control moves to another channel. Data, message type and element work the
// same way.
void QBMidiOutputMapping::setMidiChannel(int channel)
{
    const Edit edit(*this);
    if (m_control && channel == m_outputMidiChannel) m_midiChannel = -1;
    else QBMidiMapping::setMidiChannel(channel);
}

void QBMidiOutputMapping::setMidiData(int data)
{
    const Edit edit(*this);
    if (m_control && data == m_outputMidiData) m_midiData = -1;
    else QBMidiMapping::setMidiData(data);
}

void QBMidiOutputMapping::setMidiMessageType(int type)
{
    const Edit edit(*this);
    if (m_control && type == m_outputMidiMessageType) m_midiMessageType = kQBMidiMessageTypeUnset;
    else QBMidiMapping::setMidiMessageType(type);
}

void QBMidiOutputMapping::setHidElement(platform::Ref<QBMidiHIDElement> element)
{
    const Edit edit(*this);
    if (m_control && element == m_outputHidElement) m_hidElement = nullptr;
    else QBMidiMapping::setHidElement(std::move(element));
}

// An own type wins; otherwise the element's type is used, or an empty string when it has none.
std::string QBMidiOutputMapping::controlType() const
{
    if (!m_controlType.empty() || !hidElement()) return m_controlType;
    return hidElement()->controlType().value_or(std::string());
}

void QBMidiOutputMapping::setControlType(const std::string& type)
{
    const Edit edit(*this);
    storeControlType(type);
    // The type can change whether the output blends, and with that which model key path it
    // follows.
    updatePropertiesFromControl();
}

// An output attached to a control is edited as part of that control.
QBMidiMapping& QBMidiOutputMapping::editRoot() noexcept
{
    if (m_control) return *m_control;
    return *this;
}

// With null the derived values stay as they last were, because the update returns at once.
void QBMidiOutputMapping::setControl(QBMidiControlMapping* control)
{
    m_control = control;
    updatePropertiesFromControl();
}

void QBMidiOutputMapping::updatePropertiesFromControl()
{
    if (!m_control) return;
    const auto light = m_control->hidOutputElement();
    // An own element that is the control's light anyway is dropped, so that a later change of the
    // light is followed.
    if (m_hidElement && m_hidElement == light) m_hidElement = nullptr;
    if (!m_hidElement) m_outputHidElement = light;
    if (m_midiChannel < 0) m_outputMidiChannel = static_cast<std::int8_t>(m_control->midiChannel());
    if (m_midiMessageType < 0) {
        // Types 6 and 2 are replaced by 1 and 3 in the output's own type. From then on the own
        // type is set, and later updates no longer take it from the control.
        m_outputMidiMessageType = m_control->midiMessageType();
        // A pitch-bend or aftertouch control's light goes out as a note or a controller.
        if (m_outputMidiMessageType == 6) m_midiMessageType = 1;
        else if (m_outputMidiMessageType == 2) m_midiMessageType = 3;
    }
    if (m_midiData < 0) m_outputMidiData = static_cast<std::int8_t>(m_control->midiData());
    if (m_keyPath.empty()) {
        // Cleared first, so a control whose key path has no metadata leaves no path or flip behind
        // from an earlier one.
        m_outputKeyPath.clear();
        m_modelFlipped = false;
        if (const auto metadata = QBMidiModelMetadata::metadataForMidiModelKeyPath(m_control->keyPath())) {
            // A blending output follows the value the control moves, any other one its on/off
            // state; path and flip must come from the same pair.
            m_outputKeyPath = blend() ? metadata->modelValueKeyPath() : metadata->modelStateKeyPath();
            m_modelFlipped = blend() ? metadata->modelValueIsFlipped() : metadata->modelStateIsFlipped();
        }
    }
}

// Blending has no field of its own here but is set through the control type. Turning it off
// empties the type, so controlType() falls back to the element's.
void QBMidiOutputMapping::setBlend(bool blend)
{
    setControlType(blend ? "control" : "");
}

bool QBMidiOutputMapping::canBlend() const
{
    return !m_control || m_control->controlType() == "control" || m_control->isRotary();
}

// Writes only what differs from 0, 127, off and 32, which keeps ordinary entries short.
platform::ValueDictionary QBMidiOutputMapping::propertyList() const
{
    platform::ValueDictionary entry = QBMidiMapping::propertyList();
    if (m_midiMinValue != 0) entry["midiMinValue"] = platform::Value(static_cast<int>(m_midiMinValue));
    if (m_midiMaxValue != 127) entry["midiMaxValue"] = platform::Value(static_cast<int>(m_midiMaxValue));
    if (m_highRes) entry["highRes"] = platform::Value(true);
    if (m_highResOffset != 32) entry["highResOffset"] = platform::Value(static_cast<int>(m_highResOffset));
    return entry;
}

// Answers whether the key was taken. Keys not handled here go to the base class, whose answer is
// passed on.
bool QBMidiOutputMapping::setEntryValue(const std::string& key, const platform::Value& value)
{
    if (key == "midiMinValue") setMidiMinValue(value.toInt());
    else if (key == "midiMaxValue") setMidiMaxValue(value.toInt());
    else if (key == "highRes") m_highRes = value.toBool();
    else if (key == "highResOffset") setHighResOffset(value.toInt());
    else return QBMidiMapping::setEntryValue(key, value);
    return true;
}

bool QBMidiOutputMapping::isEqual(const QBMidiMapping& other) const
{
    if (!QBMidiMapping::isEqual(other)) return false;
    const auto* output = dynamic_cast<const QBMidiOutputMapping*>(&other);
    if (!output) return true;
    return m_midiMinValue == output->m_midiMinValue && m_midiMaxValue == output->m_midiMaxValue && m_highRes == output->m_highRes &&
           m_highResOffset == output->m_highResOffset;
}

// Mixes in the same four fields that isEqual compares. A field added to the hash must be added
// there too, or equal outputs would get different hashes.
std::size_t QBMidiOutputMapping::hash() const
{
    std::size_t hash = QBMidiMapping::hash();
    hash = hash * 31 + static_cast<std::size_t>(m_midiMinValue);
    hash = hash * 31 + static_cast<std::size_t>(m_midiMaxValue);
    hash = hash * 31 + (m_highRes ? 1231 : 1237);
    return hash * 31 + static_cast<std::size_t>(m_highResOffset);
}
