/*
 * Describes a HID controller through two sets of report descriptors, input and output, whose
 * elements are found by key. Once both sets are given, input elements are linked to the output
 * elements of the same key. An incoming report is then offered to the input elements of one
 * descriptor, and those that yield a value become events. The owning device is consulted only to
 * decide which HID interface belongs to it.
 */
#include "Classes/midi/QBMidiHIDDefinition.h"

#include "Classes/midi/QBMidiDevice.h"
#include "Classes/midi/QBMidiHIDInputElement.h"
#include "Classes/midi/QBMidiHIDOutputElement.h"
#include "Classes/midi/QBMidiHIDReportDescriptor.h"

const platform::ClassInfo& QBMidiHIDDefinition::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassInfo::describe<QBMidiHIDDefinition>("QBMidiHIDDefinition", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBMidiHIDDefinition);

QBMidiHIDDefinition::QBMidiHIDDefinition() = default;

QBMidiHIDDefinition::QBMidiHIDDefinition(QBMidiDevice& device) : m_device(&device) {}

QBMidiHIDDefinition::~QBMidiHIDDefinition() = default;

platform::Ref<QBMidiDevice> QBMidiHIDDefinition::device() const
{
    // The device holds a strong reference to its definition, so this side is locked on demand
    // instead of keeping the device alive. Callers must handle null, which is also what a
    // default-constructed definition gives.
    return m_device.lock();
}

void QBMidiHIDDefinition::setInputReportDescriptors(Descriptors descriptors)
{
    m_inputReportDescriptors = std::move(descriptors);
    m_inputSet = true;
    assignOutputElements();
}

void QBMidiHIDDefinition::setOutputReportDescriptors(Descriptors descriptors)
{
    m_outputReportDescriptors = std::move(descriptors);
    m_outputSet = true;
    assignOutputElements();
}

void QBMidiHIDDefinition::assignOutputElements()
{
    // Either setter may come first; linking waits for the second. Replacing one set later runs
    // this again, so the input elements don't keep links to the old output elements.
    if (!m_inputSet || !m_outputSet) return;
    for (const auto& descriptor : m_inputReportDescriptors)
        for (const auto& element : descriptor->elements())
            if (auto* input = dynamic_cast<QBMidiHIDInputElement*>(element.get()))
                input->setOutputElement(outputElementForKey(input->key()));
}

// The first descriptor that knows the key wins, so a key repeated in a later descriptor is not
// reached.
platform::Ref<QBMidiHIDElement> QBMidiHIDDefinition::elementForKey(const std::string& key, const Descriptors& descriptors)
{
    for (const auto& descriptor : descriptors)
        if (auto element = descriptor->elementForKey(key)) return element;
    return nullptr;
}

std::optional<std::vector<platform::Ref<QBMidiHIDElement>>> QBMidiHIDDefinition::elementsForKeys(
    const std::vector<std::string>& keys, const Descriptors& descriptors)
{
    // No descriptors at all gives nullopt, whereas descriptors without a matching key give an
    // empty list.
    if (descriptors.empty()) return std::nullopt;
    std::vector<platform::Ref<QBMidiHIDElement>> elements;
    for (const auto& descriptor : descriptors)
        for (auto& element : descriptor->elementsForKeys(keys)) elements.push_back(std::move(element));
    return elements;
}

platform::Ref<QBMidiHIDInputElement> QBMidiHIDDefinition::inputElementForKey(const std::string& key) const
{
    // The cast comes after the search: if the first element found is of another kind, the result
    // is null and later descriptors are not tried.
    return platform::dynamicRefCast<QBMidiHIDInputElement>(elementForKey(key, m_inputReportDescriptors));
}

std::optional<std::vector<platform::Ref<QBMidiHIDElement>>> QBMidiHIDDefinition::inputElementsForKeys(
    const std::vector<std::string>& keys) const
{
    return elementsForKeys(keys, m_inputReportDescriptors);
}

platform::Ref<QBMidiHIDOutputElement> QBMidiHIDDefinition::outputElementForKey(const std::string& key) const
{
    return platform::dynamicRefCast<QBMidiHIDOutputElement>(elementForKey(key, m_outputReportDescriptors));
}

std::optional<std::vector<platform::Ref<QBMidiHIDElement>>> QBMidiHIDDefinition::outputElementsForKeys(
    const std::vector<std::string>& keys) const
{
    return elementsForKeys(keys, m_outputReportDescriptors);
}

platform::Ref<QBMidiHIDReportDescriptor> QBMidiHIDDefinition::inputReportDescriptorForHidReport(std::span<const std::uint8_t>) const
{
    // The report's bytes, its ID included, play no part in the choice here: the first descriptor
    // is used, or null when there is none.
    return m_inputReportDescriptors.empty() ? nullptr : m_inputReportDescriptors.front();
}

std::vector<QBMidiEvent> QBMidiHIDDefinition::eventsForHidReport(std::span<const std::uint8_t> report, double time) const
{
    std::vector<QBMidiEvent> events;
    const auto descriptor = inputReportDescriptorForHidReport(report);
    if (!descriptor) return events;
    for (const auto& element : descriptor->elements()) {
        auto* input = dynamic_cast<QBMidiHIDInputElement*>(element.get());
        if (!input) continue;
        const auto value = input->midiValueForHidReport(report);
        // Elements that give no value for this report add no event, so the result may be empty.
        if (!value) continue;
        QBMidiEvent event;
        event.time = time;
        event.value = *value;
        // Status and data stay 0; with the element set, the event takes its message type from it
        // instead of from the status byte.
        event.hidElement = element;
        events.push_back(std::move(event));
    }
    return events;
}

bool QBMidiHIDDefinition::claimsHidDevice(const platform::HidDeviceInfo& info) const
{
    const auto owner = device();
    // A USB ID of 0 means none is known, so it is ruled out first; otherwise an interface that
    // also reports 0 would match.
    return owner && owner->usbID() != 0 && info.usbID() == owner->usbID();
}
