#pragma once
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QBMidiHIDElement;

/// One HID report: its ID (in byte 0), its size in bytes and its elements; an output report
/// also keeps its current bytes, made on first use with the ID and the output elements'
/// defaults. Main thread.
class QBMidiHIDReportDescriptor : public platform::Object {
    QB_OBJECT(QBMidiHIDReportDescriptor)
public:
    /// Where the report ID lies: byte 0, one byte; elements start at byte 1.
    static constexpr std::uint64_t kReportIDLocation = 0;
    static constexpr std::uint64_t kReportIDLength = 1;

    static platform::Ref<QBMidiHIDReportDescriptor> reportDescriptorWithID(
        std::uint8_t reportID, std::uint64_t reportSize, std::vector<platform::Ref<QBMidiHIDElement>> elements);
    QBMidiHIDReportDescriptor();
    QBMidiHIDReportDescriptor(std::uint8_t reportID, std::uint64_t reportSize);
    ~QBMidiHIDReportDescriptor() override;

    std::uint8_t reportID() const noexcept { return m_reportID; }
    std::uint64_t reportSize() const noexcept { return m_reportSize; }
    const std::vector<platform::Ref<QBMidiHIDElement>>& elements() const noexcept { return m_elements; }
    /// The elements of the previous list lose this report; the new ones get it.
    void setElements(std::vector<platform::Ref<QBMidiHIDElement>> elements);

    /// The report's bytes: made on first use as reportSize zero bytes with the ID in its byte,
    /// then each leading output element's default written, in order, up to the first element
    /// that is not an output element.
    std::vector<std::uint8_t>& data();
    void setData(std::vector<std::uint8_t> data) { m_data = std::move(data); }

    /// The first element with `key`, or null.
    platform::Ref<QBMidiHIDElement> elementForKey(const std::string& key) const;
    /// The elements whose key is among `keys`, in element order.
    std::vector<platform::Ref<QBMidiHIDElement>> elementsForKeys(const std::vector<std::string>& keys) const;

private:
    std::uint8_t m_reportID = 0;
    std::uint64_t m_reportSize = 0;
    std::vector<platform::Ref<QBMidiHIDElement>> m_elements;
    std::optional<std::vector<std::uint8_t>> m_data;
};
