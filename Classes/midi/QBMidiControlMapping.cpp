/*
 * Turns one learned or stored control of a MIDI or HID device into a mapping that can be matched
 * against incoming events, described to the user, compared and written to a mapping file. Reading
 * a file entry goes through setPropertyList, which lets the base class take the shared fields,
 * attaches the nested output and then ends learning. A control without an explicit type instead
 * gets one from the values fed to addMidiLearnValue. Control and output refer to each other: the
 * control shares ownership of the output, which holds a plain pointer back, so setOutput, copy and
 * the destructor must keep that pointer right.
 */
#include "Classes/midi/QBMidiControlMapping.h"

#include "Classes/midi/QBMidiHIDInputElement.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBMidiModelMetadata.h"

#include "Classes/core/DJModelViewUtilities.h"
#include "Classes/midi/QBMidiModelKeyPathTransformer.h"
#include "Classes/midi/QBMidiUtils.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Image.h"
#include "Platform/Foundation/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The control type the key's metadata gives, empty without metadata.
std::string metadataControlType(const std::string& keyPath)
{
    const auto metadata = QBMidiModelMetadata::metadataForMidiModelKeyPath(keyPath);
    return metadata ? metadata->controlType() : std::string();
}

}  // namespace

std::optional<platform::ValueDictionary> QBMidiControlMapping::mappingMenuDefinitionForControlType(const std::string& controlType)
{
    // Filled only once the file has been read and found to be a dictionary, so a failed attempt
    // leaves it empty. After a success the menus stay in memory and the file is not read again.
    static std::optional<platform::ValueDictionary> menus;
    if (!menus) {
        const auto path = platform::Bundle::main().pathForExactResource("MidiMappingMenu", "plist");
        if (!path) return std::nullopt;
        auto read = platform::PropertyList::readFile(*path);
        if (!read || !read->isDictionary()) return std::nullopt;
        menus = read->asDictionary();
    }
    const auto it = menus->find(QBMidiIsRotaryControlTypeName(controlType) ? std::string("control") : controlType);
    if (it == menus->end() || !it->second.isDictionary()) return std::nullopt;
    return it->second.asDictionary();
}

platform::ValueArray QBMidiControlMapping::mappingMenuTargetKeysForControlType(const std::string& controlType)
{
    platform::ValueArray targets;
    const auto menu = mappingMenuDefinitionForControlType(controlType);
    if (!menu) return targets;
    const auto it = menu->find("targetKeys");
    if (it == menu->end()) return targets;
    for (const platform::Value& target : it->second.asArray()) {
        // The menu file names the decks once and the list offers them one by one: an entry
        // "turntable" becomes "turntable1" and "turntable2" in its place, and other entries keep
        // their order around them.
        if (target.isString() && target.asString() == "turntable") {
            targets.emplace_back("turntable1");
            targets.emplace_back("turntable2");
        } else {
            targets.push_back(target);
        }
    }
    return targets;
}

std::optional<platform::ValueArray> QBMidiControlMapping::mappingMenuKeysForTargetKey(const std::string& targetKey, const std::string& controlType)
{
    const auto menu = mappingMenuDefinitionForControlType(controlType);
    if (!menu) return std::nullopt;
    // The menu is searched by the anonymous form of the target, while the keys built below keep
    // the target as it was passed, so numbered decks can share one list.
    const auto it = menu->find(DJModelViewUtilities::anonymousKeyPathForKeyPath(targetKey, nullptr));
    if (it == menu->end() || !it->second.isArray()) return std::nullopt;
    platform::ValueArray keys;
    for (const platform::Value& key : it->second.asArray()) {
        const std::string text = key.toString();
        // With the target "turntable1", the line "playPause" becomes "turntable1.playPause". Lines
        // starting with "-" or "#" are no keys and must not get the prefix.
        keys.emplace_back(text.starts_with("-") || text.starts_with("#") ? text : targetKey + "." + text);
    }
    return keys;
}

std::optional<platform::ValueArray> QBMidiControlMapping::availableKeysForIdentifier(const std::string& identifier) const
{
    const std::string type = isRotary() ? std::string("control") : controlType();
    if (identifier == "target") return mappingMenuTargetKeysForControlType(type);
    if (identifier == "action") return mappingMenuKeysForTargetKey(targetKey(), type);
    return std::nullopt;
}

std::string QBMidiControlMapping::keyForIdentifier(const std::string& identifier) const
{
    if (identifier == "target") return targetKey();
    if (identifier == "action") return actionKey();
    return {};
}

std::string QBMidiControlMapping::titleForMidiModelKeyPath(const std::string& keyPath)
{
    return QBMidiModelKeyPathTransformer::valueTransformer().transformedValueAddingTurntableNumberWithPrefix(platform::Value(keyPath), false).toString();
}

platform::Ref<platform::Image> QBMidiControlMapping::controlTypeIcon() const
{
    const std::string type = controlType();
    return type.empty() ? nullptr : platform::Image::named(std::string(kControlTypeIconPrefix) + type);
}

std::string QBMidiControlMapping::controlDescription() const
{
    std::string text;
    const int data = midiData();
    // HID comes first because a HID mapping is constructed with -1 as its data and would otherwise
    // read as unknown. For MIDI the message type picks the wording: types 0 and 1 both name the
    // note, type 3 with data 7 gives "CC 7", and type 6 leaves the data out.
    if (isHID()) text = hidElement()->name();
    else if (data < 0) text = platform::LocalizedStrings::main().localizedString("Unknown");
    else switch (midiMessageType()) {
        case 0:
        case 1: text = "Note " + QBMidiUtils::nameOfNote(static_cast<unsigned>(data)); break;
        case 2: text = "Aftertouch " + QBMidiUtils::nameOfNote(static_cast<unsigned>(data)); break;
        case 3: text = "CC " + std::to_string(data); break;
        case 6: text = "Pitch"; break;
        default: text = std::to_string(data); break;
        }
    if (m_modifier) text = platform::formatString(platform::LocalizedStrings::main().localizedString("%@ (SHIFT)"), {platform::FormatArgument(text)});
    return text;
}

std::string QBMidiControlMapping::longDescription() const
{
    const std::string title = platform::LocalizedStrings::main().localizedString("midiControlType-" + controlType(), "MidiConfiguration");
    if (isHID()) return title + "\n" + controlDescription();
    char detail[32];
    // Channels count from 0 in the mapping and from 1 on screen: controller 64 on channel 0 ends
    // in " (40h)" and "Channel 1". Unset data of -1 is raised to 0, as it would print as a long
    // row of F digits.
    std::snprintf(detail, sizeof detail, " (%.2Xh)\nChannel %d", std::max(midiData(), 0), midiChannel() + 1);
    return title + "\n" + controlDescription() + detail;
}

QBMidiControlMapping::~QBMidiControlMapping()
{
    // The output may outlive this control when someone else shares it, so its pointer back is
    // cleared before it can dangle.
    if (m_output) m_output->setControl(nullptr);
}

QBMidiControlMapping::QBMidiControlMapping(platform::Ref<QBMidiHIDElement> element, bool modifier, std::string keyPath)
    : QBMidiMapping(-1, kQBMidiMessageTypeUnset, -1, std::move(keyPath)), m_modifier(modifier)
{
    // The element belongs to the base class, so it cannot stand in the initializer list. The MIDI
    // address stays unset, since matching goes by the element alone.
    m_hidElement = std::move(element);
}

std::shared_ptr<QBMidiControlMapping> QBMidiControlMapping::fromPropertyList(const platform::ValueDictionary& entry,
                                                                             const QBMidiHIDElementLookup& lookup)
{
    auto control = std::make_shared<QBMidiControlMapping>();
    control->setPropertyList(entry, lookup);
    return control;
}

std::shared_ptr<QBMidiControlMapping> QBMidiControlMapping::copy() const
{
    auto copied = std::shared_ptr<QBMidiControlMapping>(new QBMidiControlMapping(*this));
    copied->m_active = true;
    // The member-wise copy still shares the original's output here. It has to be dropped directly,
    // because setOutput would detach the output it replaces and so cut the original control off
    // from its own light. The active flag is set beforehand so that setOutput hands it on to the
    // copied output.
    copied->m_output = nullptr;
    if (m_output) copied->setOutput(m_output->copy());
    return copied;
}

bool QBMidiControlMapping::matchesChannelMessageTypeDataModifier(int channel, int type, int data, bool modifier, bool ignoringModifier,
                                                                 const QBMidiHIDElement* element) const noexcept
{
    // When an element is given, channel, type and data are ignored and object identity decides.
    if (element ? hidElement().get() != element : !matchesChannelMessageTypeData(channel, type, data)) return false;
    // The modifier's own key path is exempt because pressing shift changes the very state compared
    // here. A shift mapping stored without the modifier would otherwise stop matching while shift
    // is held, its release included.
    return ignoringModifier || m_modifier == modifier || keyPath() == QBMidiModel::modifierKeyPath();
}

bool QBMidiControlMapping::canChangeButtonMode() const
{
    if (!isButton()) return false;
    // The key's metadata decides, not the stored mode, so a key without metadata gives an empty
    // type and the answer is no.
    const std::string type = metadataControlType(keyPath());
    return type == "button-toggle" || type == "button-hold";
}

// Anything but a button can be flipped. A button needs a model state to read and must act as a
// hold: a "button-toggle" key qualifies with the stored mode "hold" but not with "toggle", while a
// "button-hold" key qualifies with either.
bool QBMidiControlMapping::canBeFlipped() const
{
    if (!isButton()) return true;
    const auto metadata = QBMidiModelMetadata::metadataForMidiModelKeyPath(keyPath());
    if (!metadata || metadata->modelStateKeyPath().empty()) return false;
    return m_buttonMode == "hold" || metadata->controlType() == "button-hold";
}

bool QBMidiControlMapping::isUsingScratchingController() const
{
    return QBMidiModel::scratchingControllerKeyPaths().contains(keyPath());
}

bool QBMidiControlMapping::isFlipped() const noexcept
{
    // The stored flag has no effect while the present key or mode does not allow flipping.
    return m_flipped && canBeFlipped();
}

void QBMidiControlMapping::setRotarySensitivity(float percent)
{
    const Edit edit(*this);
    // Besides being useless as a factor, a NaN would make the mapping unequal to its own copy, as
    // isEqual compares this field with ==.
    if (std::isfinite(percent)) m_rotarySensitivity = percent;
}

std::string QBMidiControlMapping::buttonMode() const
{
    // A stored mode that the key cannot use is hidden here, which also keeps it out of the written
    // entry, the comparison and the hash.
    return canChangeButtonMode() ? m_buttonMode : std::string();
}

void QBMidiControlMapping::setOutput(std::shared_ptr<QBMidiOutputMapping> output)
{
    const Edit edit(*this);
    if (output == m_output) return;
    // The old output may still be held elsewhere, so it must forget this control before it is
    // released.
    if (m_output) m_output->setControl(nullptr);
    m_output = std::move(output);
    if (m_output) {
        // An output attached to an inactive control becomes inactive too; setActive keeps the two
        // in step afterwards.
        m_output->setActive(m_active);
        m_output->setControl(this);
    }
}

bool QBMidiControlMapping::canHaveOutput() const
{
    return !m_modifier && (!isHID() || hidOutputElement());
}

platform::Ref<QBMidiHIDOutputElement> QBMidiControlMapping::hidOutputElement() const
{
    // The cast gives null both for a MIDI mapping, which has no element, and for an element that
    // is not an input.
    const auto* input = dynamic_cast<const QBMidiHIDInputElement*>(hidElement().get());
    return input ? input->outputElement() : nullptr;
}

void QBMidiControlMapping::setHasOutput(bool hasOutput)
{
    const Edit edit(*this);
    // Asking for an output when there is one keeps the existing one with its settings rather than
    // replacing it with a blank one.
    if (hasOutput == (m_output != nullptr)) return;
    if (!hasOutput) {
        setOutput(nullptr);
        return;
    }
    auto output = std::make_shared<QBMidiOutputMapping>();
    // The light is set before the output is attached, so the output already has its element when
    // it is linked to the control.
    if (auto light = hidOutputElement()) output->setHidElement(std::move(light));
    setOutput(std::move(output));
}

void QBMidiControlMapping::setActive(bool active)
{
    QBMidiMapping::setActive(active);
    if (m_output) m_output->setActive(active);
}

void QBMidiControlMapping::addressDidChange()
{
    if (m_output) m_output->updatePropertiesFromControl();
}

void QBMidiControlMapping::stopMidiLearnDetection()
{
    // 0 ends the button check in addMidiLearnValue and the flag ends the collecting of rotary
    // values; both are needed to stop learning.
    m_midiLearnButtonValue = 0;
    m_midiLearnStopped = true;
    m_midiLearnRotaryValues.clear();
}

void QBMidiControlMapping::midiLearnReset()
{
    // Only the rotary collection starts afresh; the state of the button check is left as it is.
    m_midiLearnStopped = false;
    m_midiLearnRotaryValues.clear();
}

// Guesses the type of a control change sender by two checks that run side by side. The button
// check looks at the first two values only, and the rotary check gathers at least 30. Other
// message types and controls with an explicit type are ignored.
void QBMidiControlMapping::addMidiLearnValue(float value)
{
    const Edit edit(*this);
    if (midiMessageType() != 3 || !explicitControlType().empty()) return;
    // 255 means that no value has come yet, and 0 that the check is over. The first value is kept,
    // and only a 127 followed directly by 0 makes a button; a first value of 64, or 127 followed
    // by 126, ends the check at the next message. Clamping to 127 keeps a real value from being
    // taken for the 255 marker.
    if (m_midiLearnButtonValue == 255) {
        m_midiLearnButtonValue = static_cast<std::uint8_t>(std::clamp(static_cast<int>(value), 0, 127));
    } else if (m_midiLearnButtonValue != 0) {
        if (static_cast<int>(value) == 0 && m_midiLearnButtonValue == 127) {
            setControlType("button");
            m_midiLearnRotaryValues.clear();
            return;
        }
        m_midiLearnButtonValue = 0;
    }
    if (m_midiLearnStopped) return;
    m_midiLearnRotaryValues.push_back(value);
    if (m_midiLearnRotaryValues.size() < 30) return;
    const auto count = static_cast<double>(m_midiLearnRotaryValues.size());
    // Encoders send small steps instead of positions. Steps such as 1 and 127 fall in the outer
    // bands, steps around 64 such as 63 and 65 in the centre band. The bands do not overlap, so at
    // most one share can reach 0.9.
    const auto extremes = std::count_if(m_midiLearnRotaryValues.begin(), m_midiLearnRotaryValues.end(), [](float v) { return v <= 4 || v >= 123; });
    const auto centre = std::count_if(m_midiLearnRotaryValues.begin(), m_midiLearnRotaryValues.end(), [](float v) { return v >= 60 && v <= 68; });
    const double extremeShare = static_cast<double>(extremes) / count;
    const double centreShare = static_cast<double>(centre) / count;
    // With 30 values, 28 in the outer bands (0.93) give "rotary" and 28 in the centre give
    // "rotary-64".
    if (extremeShare >= 0.9 || centreShare >= 0.9) {
        setControlType(centreShare >= 0.9 ? "rotary-64" : "rotary");
        m_midiLearnRotaryValues.clear();
    } else if (extremeShare <= 0.5 && centreShare <= 0.5) {
        m_midiLearnRotaryValues.clear();
        m_midiLearnStopped = true;
    }
}

platform::ValueDictionary QBMidiControlMapping::propertyList() const
{
    platform::ValueDictionary entry = QBMidiMapping::propertyList();
    if (m_output) entry["output"] = platform::Value(m_output->propertyList());
    if (m_modifier) entry["modifier"] = platform::Value(true);
    if (pickupMode()) entry["pickupMode"] = platform::Value(true);
    if (const std::string mode = buttonMode(); !mode.empty()) entry["buttonMode"] = platform::Value(mode);
    // Sensitivity and acceleration are left out at 100 and 50, the values a newly made control
    // starts with. Changing those defaults would change what existing files without these keys
    // mean.
    if (m_rotarySensitivity != 100.0f) entry["rotarySensitivity"] = platform::Value(m_rotarySensitivity);
    if (m_rotaryAcceleration != 50) entry["rotaryAcceleration"] = platform::Value(m_rotaryAcceleration);
    return entry;
}

bool QBMidiControlMapping::setEntryValue(const std::string& key, const platform::Value& value)
{
    if (key == "modifier") m_modifier = value.toBool();
    else if (key == "pickupMode") m_pickupMode = value.toBool();
    else if (key == "buttonMode") m_buttonMode = value.toString();
    else if (key == "rotarySensitivity") setRotarySensitivity(value.toFloat());
    else if (key == "rotaryAcceleration") m_rotaryAcceleration = value.toInt();
    else return QBMidiMapping::setEntryValue(key, value);
    return true;
}

void QBMidiControlMapping::setPropertyList(const platform::ValueDictionary& entry, const QBMidiHIDElementLookup& lookup)
{
    const Edit edit(*this);
    platform::ValueDictionary rest = entry;
    const auto output = rest.find("output");
    platform::Value outputEntry;
    if (output != rest.end()) {
        outputEntry = output->second;
        // The output is taken out because it is a nested mapping of its own and no key that
        // setEntryValue handles. Its value is copied first, since erasing invalidates the
        // iterator.
        rest.erase(output);
    }
    QBMidiMapping::setPropertyList(rest, lookup);
    // Attached after the base class has read the entry, so the output meets a control that already
    // has its address. An entry without an output dictionary removes the output the control had.
    setOutput(outputEntry.isDictionary() ? QBMidiOutputMapping::fromPropertyList(outputEntry.asDictionary(), lookup) : nullptr);
    stopMidiLearnDetection();
}

bool QBMidiControlMapping::isEqual(const QBMidiMapping& other) const
{
    if (!QBMidiMapping::isEqual(other)) return false;
    const auto* control = dynamic_cast<const QBMidiControlMapping*>(&other);
    if (!control) return true;
    // Outputs are compared by content, not by pointer, so a control equals its copy; two missing
    // outputs count as equal.
    const bool outputsEqual = (!m_output && !control->m_output) || (m_output && control->m_output && m_output->isEqual(*control->m_output));
    return buttonMode() == control->buttonMode() && m_rotarySensitivity == control->m_rotarySensitivity &&
           m_rotaryAcceleration == control->m_rotaryAcceleration && outputsEqual && m_modifier == control->m_modifier &&
           pickupMode() == control->pickupMode();
}

std::size_t QBMidiControlMapping::hash() const
{
    // Takes in the same fields as isEqual, through the same accessors, so that equal controls hash
    // alike. A field added to one has to be considered in the other.
    std::size_t hash = QBMidiMapping::hash();
    hash = hash * 31 + std::hash<std::string>{}(buttonMode());
    hash = hash * 31 + std::hash<float>{}(m_rotarySensitivity);
    hash = hash * 31 + static_cast<std::size_t>(m_rotaryAcceleration);
    hash = hash * 31 + (m_output ? m_output->hash() : 0);
    hash = hash * 31 + (m_modifier ? 1231 : 1237);
    return hash * 31 + (pickupMode() ? 1231 : 1237);
}
