/*
 * Ties a report's elements to it and holds the bytes that output elements write into. setElements
 * points each element back at the report, which the elements need before they can write. The
 * buffer is made by the first call of data, often from an element's own write, and is kept from
 * then on, so elements set later do not get their defaults written.
 */
#include "Classes/midi/QBMidiHIDReportDescriptor.h"

#include "Classes/midi/QBMidiHIDElement.h"
#include "Classes/midi/QBMidiHIDOutputElement.h"

#include <algorithm>

const platform::ClassInfo& QBMidiHIDReportDescriptor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassInfo::describe<QBMidiHIDReportDescriptor>(
        "QBMidiHIDReportDescriptor", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBMidiHIDReportDescriptor);

platform::Ref<QBMidiHIDReportDescriptor> QBMidiHIDReportDescriptor::reportDescriptorWithID(
    std::uint8_t reportID, std::uint64_t reportSize, std::vector<platform::Ref<QBMidiHIDElement>> elements)
{
    auto descriptor = platform::make<QBMidiHIDReportDescriptor>(reportID, reportSize);
    descriptor->setElements(std::move(elements));
    return descriptor;
}

QBMidiHIDReportDescriptor::QBMidiHIDReportDescriptor() = default;

QBMidiHIDReportDescriptor::QBMidiHIDReportDescriptor(std::uint8_t reportID, std::uint64_t reportSize)
    : m_reportID(reportID), m_reportSize(reportSize)
{
}

QBMidiHIDReportDescriptor::~QBMidiHIDReportDescriptor()
{
    // Elements may outlive the report through other references, so they are detached here.
    for (const auto& element : m_elements) element->setReportDescriptor(nullptr);
}

void QBMidiHIDReportDescriptor::setElements(std::vector<platform::Ref<QBMidiHIDElement>> elements)
{
    // Old elements are detached before new ones are attached, so an element in both lists ends up
    // attached. The lists must hold no null.
    for (const auto& element : m_elements) element->setReportDescriptor(nullptr);
    m_elements = std::move(elements);
    for (const auto& element : m_elements) element->setReportDescriptor(this);
}

std::vector<std::uint8_t>& QBMidiHIDReportDescriptor::data()
{
    if (!m_data) {
        // The buffer must exist before the defaults are written: setHidValue calls data again,
        // which then returns this buffer instead of building another.
        m_data.emplace(m_reportSize, std::uint8_t(0));
        // A report of size 0 has no byte for the ID.
        if (m_reportSize >= kReportIDLocation + kReportIDLength) (*m_data)[kReportIDLocation] = m_reportID;
        for (const auto& element : m_elements) {
            auto* output = dynamic_cast<QBMidiHIDOutputElement*>(element.get());
            if (!output) break;
            output->setHidValue(output->defaultHidValue());
        }
    }
    return *m_data;
}

platform::Ref<QBMidiHIDElement> QBMidiHIDReportDescriptor::elementForKey(const std::string& key) const
{
    const auto found = std::find_if(m_elements.begin(), m_elements.end(), [&](const auto& element) { return element->key() == key; });
    return found != m_elements.end() ? *found : nullptr;
}

std::vector<platform::Ref<QBMidiHIDElement>> QBMidiHIDReportDescriptor::elementsForKeys(const std::vector<std::string>& keys) const
{
    std::vector<platform::Ref<QBMidiHIDElement>> found;
    // Walking the elements rather than the keys lists an element once even when its key is asked
    // for twice.
    for (const auto& element : m_elements)
        if (std::find(keys.begin(), keys.end(), element->key()) != keys.end()) found.push_back(element);
    return found;
}
