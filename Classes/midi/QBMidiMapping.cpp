/*
 * Holds what a mapping says about one control and converts it to and from a file entry. The
 * setters of entry fields open an `Edit`; nested edits count as one, and the outermost compares
 * the entry before and after to decide whether the observer hears of it. Setters that touch the
 * address, key path or control type finish with `addressDidChange`. The control type may be
 * implied by the HID element or message type, so its cached tag is cleared when either is set. The
 * condition is parsed when first asked for and kept until it is replaced.
 */
#include "Classes/midi/QBMidiMapping.h"

#include "Classes/midi/QBMidiHIDDefinition.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <array>

namespace {

// The order matters: a tag is the index plus 1, so "rotary" at index 3 has tag 4. A name inserted
// in the middle would shift the later tags and break the range checks below, which take 6 as the
// last tag and 4 to 6 as the encoders.
constexpr std::array<std::string_view, 6> kControlTypeNames = {"button", "button-blinking", "control", "rotary", "rotary-64", "rotary-absolute"};

// Multiplying first makes the order of the values count: from a hash of 1, the values 1 then 2
// give 32 and 994, while 2 then 1 give 33 and 1024.
std::size_t combine(std::size_t hash, std::size_t value) noexcept { return hash * 31 + value; }
std::size_t hashBool(bool value) noexcept { return value ? 1231 : 1237; }

}  // namespace

int QBMidiControlTypeTagForName(std::string_view name) noexcept
{
    for (std::size_t i = 0; i < kControlTypeNames.size(); ++i)
        if (kControlTypeNames[i] == name) return static_cast<int>(i) + 1;
    return 0;
}

std::string_view QBMidiControlTypeNameForTag(int tag) noexcept
{
    return tag >= 1 && tag <= 6 ? kControlTypeNames[static_cast<std::size_t>(tag - 1)] : std::string_view();
}

bool QBMidiIsRotaryControlTypeName(std::string_view name) noexcept
{
    const int tag = QBMidiControlTypeTagForName(name);
    return tag >= 4 && tag <= 6;
}

QBMidiMapping::QBMidiMapping(int channel, int type, int data, std::string keyPath)
{
    // During construction this call, and the hook inside it, run this class's versions and not a
    // subclass's override. No observer is set yet, so the edit is silent.
    setMidiChannel(channel);
    m_midiData = static_cast<std::int8_t>(std::clamp(data, -1, 127));
    m_midiMessageType = std::clamp(type, -1, 7);
    m_keyPath = std::move(keyPath);
    m_hasActionKey = m_keyPath.find('.') != std::string::npos;
}

// Leaves out the observer, the edit depth and the entry saved by a running edit, which belong to
// the source object. `m_active` starts at true whatever the source holds. The parsed condition
// comes along, so the copy need not parse it again.
QBMidiMapping::QBMidiMapping(const QBMidiMapping& other)
    : m_controlType(other.m_controlType), m_keyPath(other.m_keyPath), m_hidElement(other.m_hidElement), m_midiChannel(other.m_midiChannel), m_midiData(other.m_midiData),
      m_midiMessageType(other.m_midiMessageType), m_flipped(other.m_flipped), m_hasActionKey(other.m_hasActionKey),
      m_undefinedProperties(other.m_undefinedProperties), m_controlTypeTag(other.m_controlTypeTag), m_condition(other.m_condition),
      m_conditionPredicate(other.m_conditionPredicate)
{
}

QBMidiMapping::Edit::Edit(QBMidiMapping& mapping) : m_root(mapping.editRoot())
{
    if (m_root.m_editDepth++ != 0 || !m_root.m_editObserver) return;
    // The observer is told before the entry is saved, so anything it changes in the mapping during
    // this call counts as part of the old state and is not reported.
    m_root.m_editObserver->mappingWillEdit(m_root);
    m_root.m_entryBeforeEdit = m_root.propertyList();
}

QBMidiMapping::Edit::~Edit()
{
    if (--m_root.m_editDepth > 0 || !m_root.m_entryBeforeEdit) return;
    // The saved entry is taken out and cleared before the observer is called. The depth is already
    // 0, so a setter called from `mappingDidEdit` starts a new edit with its own saved entry.
    const platform::ValueDictionary before = std::move(*m_root.m_entryBeforeEdit);
    m_root.m_entryBeforeEdit.reset();
    // Comparing whole entries filters out edits without effect: setting data 10 where it is
    // already 10 reports nothing.
    if (m_root.m_editObserver && m_root.propertyList() != before) m_root.m_editObserver->mappingDidEdit(m_root);
}

void QBMidiMapping::setMidiChannel(int channel)
{
    const Edit edit(*this);
    m_midiChannel = static_cast<std::int8_t>(channel < 0 ? -1 : std::min(channel, 15));
    addressDidChange();
}

void QBMidiMapping::setMidiData(int data)
{
    const Edit edit(*this);
    m_midiData = static_cast<std::int8_t>(std::clamp(data, -1, 127));
    addressDidChange();
}

void QBMidiMapping::setMidiMessageType(int type)
{
    const Edit edit(*this);
    m_midiMessageType = type < 0 || type > 7 ? kQBMidiMessageTypeUnset : type;
    // The implied control type follows the message type: going from note on to control change
    // turns "button" (1) into "control" (3), so a cached tag would be stale.
    m_controlTypeTag = 0;
    addressDidChange();
}

void QBMidiMapping::setHidElement(platform::Ref<QBMidiHIDElement> element)
{
    const Edit edit(*this);
    m_hidElement = std::move(element);
    m_controlTypeTag = 0;
    addressDidChange();
}

std::uint8_t QBMidiMapping::midiStatus() const noexcept
{
    // Unset parts count as 0, because the bits of -1 would fill the whole field. Type 3 on channel
    // 2 gives 0x80 | 0x30 | 0x02 = 0xB2; with both unset the result is 0x80, the same as note off
    // on channel 0.
    return static_cast<std::uint8_t>(0x80 | (std::max(midiMessageType(), 0) & 7) << 4 | (std::max(midiChannel(), 0) & 0x0F));
}

void QBMidiMapping::setMidiStatus(std::uint8_t status)
{
    const Edit edit(*this);
    // Written directly so that the hook runs once, from the type's setter, with both parts in
    // place. 0x93 splits into channel 3 and type 1.
    m_midiChannel = static_cast<std::int8_t>(status & 0x0F);
    setMidiMessageType((status >> 4) & 7);
}

std::string QBMidiMapping::intrinsicControlType() const
{
    if (const auto& element = hidElement()) return element->controlType().value_or(std::string());
    switch (midiMessageType()) {
    case 0:
    case 1: return "button";
    case 2:
    case 3:
    case 6: return "control";
    default: return {};
    }
}

std::string QBMidiMapping::controlType() const
{
    return m_controlType.empty() ? intrinsicControlType() : m_controlType;
}

void QBMidiMapping::storeControlType(const std::string& type)
{
    m_controlType = type;
    m_controlTypeTag = 0;
}

void QBMidiMapping::setControlType(const std::string& type)
{
    const Edit edit(*this);
    // The comparison uses the type implied at this moment. "button" on a note is stored as empty,
    // so a later change to message type 3 makes it "control", while an explicit "rotary" would
    // stay.
    storeControlType(type == intrinsicControlType() ? std::string() : type);
    addressDidChange();
}

int QBMidiMapping::controlTypeTag() const
{
    // 0 means both "not looked up yet" and "unknown name", so an unknown name is searched for
    // again on each call.
    if (m_controlTypeTag == 0) m_controlTypeTag = QBMidiControlTypeTagForName(controlType());
    return m_controlTypeTag;
}

void QBMidiMapping::setKeyPath(const std::string& keyPath)
{
    const Edit edit(*this);
    m_keyPath = keyPath;
    m_hasActionKey = m_keyPath.find('.') != std::string::npos;
    addressDidChange();
}

std::string QBMidiMapping::targetKey() const
{
    const std::string& path = keyPath();
    return path.substr(0, path.find('.'));
}

void QBMidiMapping::setTargetKey(const std::string& target)
{
    const Edit edit(*this);
    const std::string& path = keyPath();
    const auto dot = path.find('.');
    if (dot == std::string::npos) {
        setKeyPath(target);
        return;
    }
    // Only the second component is kept after the new target: "b" set on "a.play.x" gives
    // "b.play".
    const auto next = path.find('.', dot + 1);
    setKeyPath(target + "." + path.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1));
}

std::string QBMidiMapping::actionKey() const
{
    const std::string& path = keyPath();
    return path.find('.') == std::string::npos ? std::string() : path;
}

void QBMidiMapping::setCondition(const std::string& condition)
{
    const Edit edit(*this);
    m_condition = condition;
    // Pointers handed out earlier by `conditionPredicate` end here.
    m_conditionPredicate.reset();
}

const QBMidiMappingCondition* QBMidiMapping::conditionPredicate() const
{
    if (m_condition.empty()) return nullptr;
    if (!m_conditionPredicate) {
        auto parsed = QBMidiMappingCondition::parse(m_condition);
        if (parsed) {
            m_conditionPredicate = std::move(*parsed);
        } else {
            platform::log("Error: invalid condition '%@': %@", m_condition, parsed.error().description());
            // Storing this result keeps the error from being logged at each evaluation.
            m_conditionPredicate = QBMidiMappingCondition::alwaysTrue();
        }
    }
    return &*m_conditionPredicate;
}

bool QBMidiMapping::evaluateConditionWithState(const QBMidiMappingCondition::ModifierState& state)
{
    const auto* predicate = conditionPredicate();
    const bool active = !predicate || predicate->evaluate(state);
    if (active == m_active) return false;
    setActive(active);
    return true;
}

bool QBMidiMapping::matchesChannelMessageTypeData(int channel, int type, int data, const QBMidiHIDElement* element) const noexcept
{
    if (element) return hidElement() && hidElement()->isEqual(*element);
    // A HID mapping does not answer to a MIDI address, even where its stored channel and data
    // agree.
    if (isHID()) return false;
    return midiData() == data && midiChannel() == channel && QBMidiCanonicalMessageType(midiMessageType()) == QBMidiCanonicalMessageType(type);
}

platform::ValueDictionary QBMidiMapping::propertyList() const
{
    // Starting from the unknown keys lets the known ones written below win. A "hidElementKey" that
    // was not found is among them, and so survives loading and saving.
    platform::ValueDictionary entry = m_undefinedProperties;
    if (m_hidElement && !m_hidElement->key().empty()) entry["hidElementKey"] = platform::Value(m_hidElement->key());
    if (m_midiChannel >= 0 && !m_hidElement) entry["midiChannel"] = platform::Value(static_cast<int>(m_midiChannel));
    if (m_midiData >= 0 && !m_hidElement) entry["midiData"] = platform::Value(static_cast<int>(m_midiData));
    if (m_midiMessageType >= 0) entry["midiMessageType"] = platform::Value(m_midiMessageType);
    if (!m_controlType.empty()) entry["controlType"] = platform::Value(m_controlType);
    if (!m_keyPath.empty()) entry["keyPath"] = platform::Value(m_keyPath);
    if (isFlipped()) entry["flipped"] = platform::Value(true);
    if (!m_condition.empty()) entry["condition"] = platform::Value(m_condition);
    return entry;
}

// Mostly writes fields directly, without clearing the control type tag or calling the hook;
// `setPropertyList` does both once, after the last key.
bool QBMidiMapping::setEntryValue(const std::string& key, const platform::Value& value)
{
    if (key == "midiChannel") m_midiChannel = static_cast<std::int8_t>(std::clamp(value.toInt(), 0, 15));
    else if (key == "midiData") m_midiData = static_cast<std::int8_t>(std::clamp(value.toInt(), -1, 127));
    else if (key == "midiMessageType") m_midiMessageType = value.toInt() < 0 || value.toInt() > 7 ? kQBMidiMessageTypeUnset : value.toInt();
    else if (key == "controlType") storeControlType(value.toString());
    else if (key == "keyPath") {
        m_keyPath = value.toString();
        m_hasActionKey = m_keyPath.find('.') != std::string::npos;
    } else if (key == "flipped") m_flipped = value.toBool();
    else if (key == "condition") setCondition(value.toString());
    else return false;
    return true;
}

void QBMidiMapping::setPropertyList(const platform::ValueDictionary& entry, const QBMidiHIDElementLookup& lookup)
{
    const Edit edit(*this);
    for (const auto& [key, value] : entry) {
        if (key == "hidElementKey") {
            const auto* descriptors = looksUpOutputReports() ? lookup.outputs : lookup.inputs;
            auto element = descriptors ? QBMidiHIDDefinition::elementForKey(value.toString(), *descriptors) : nullptr;
            if (element) {
                m_hidElement = std::move(element);
                continue;
            }
            platform::log("Warning: unknown HID element '%@' for %@", value.toString(), lookup.deviceName);
            m_undefinedProperties[key] = value;
            continue;
        }
        if (setEntryValue(key, value)) continue;
        platform::log("Warning: setting undefined key \"%@\" in %@", key, std::string(className()));
        m_undefinedProperties[key] = value;
    }
    m_controlTypeTag = 0;
    addressDidChange();
}

bool QBMidiMapping::isEqual(const QBMidiMapping& other) const
{
    if (this == &other) return true;
    // If either side is HID, both must be. Unlike `matchesChannelMessageTypeData`, this keeps note
    // off and note on apart.
    const bool sameElement = isHID() || other.isHID()
                                 ? isHID() && other.isHID() && hidElement()->isEqual(*other.hidElement())
                                 : midiChannel() == other.midiChannel() && midiData() == other.midiData();
    return sameElement && midiMessageType() == other.midiMessageType() &&
           controlType() == other.controlType() && keyPath() == other.keyPath() && isFlipped() == other.isFlipped() &&
           m_condition == other.m_condition;
}

// Must not read anything `isEqual` ignores, or equal mappings could hash differently; that is why
// channel and data are left out for HID. Adding 1 turns the unset -1 into 0 before the cast to an
// unsigned type.
std::size_t QBMidiMapping::hash() const
{
    std::size_t hash = 1;
    if (isHID()) {
        hash = combine(hash, hidElement()->hash());
    } else {
        hash = combine(hash, static_cast<std::size_t>(midiChannel() + 1));
        hash = combine(hash, static_cast<std::size_t>(midiData() + 1));
    }
    hash = combine(hash, static_cast<std::size_t>(midiMessageType() + 1));
    hash = combine(hash, std::hash<std::string>{}(controlType()));
    hash = combine(hash, std::hash<std::string>{}(keyPath()));
    hash = combine(hash, hashBool(isFlipped()));
    return combine(hash, std::hash<std::string>{}(m_condition));
}
