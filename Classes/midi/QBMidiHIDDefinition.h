#pragma once
#include "Classes/midi/QBMidiEvent.h"
#include "Platform/Foundation/Object.h"
#include "Platform/MIDI/HidBackend.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QBMidiDevice;
class QBMidiHIDElement;
class QBMidiHIDInputElement;
class QBMidiHIDOutputElement;
class QBMidiHIDReportDescriptor;

/// What a controller that speaks USB HID sends and takes: its input and output reports and
/// their elements, which mappings name by key. The base describes no reports; a controller
/// model's definition (a registered subclass named by its mapping file) fills them in `load`.
/// Once both lists are set, each input element gets the output element of its key. Lives as
/// long as its device's configuration. Main thread.
class QBMidiHIDDefinition : public platform::Object {
    QB_OBJECT(QBMidiHIDDefinition)
public:
    using Descriptors = std::vector<platform::Ref<QBMidiHIDReportDescriptor>>;

    QBMidiHIDDefinition();
    explicit QBMidiHIDDefinition(QBMidiDevice& device);
    ~QBMidiHIDDefinition() override;

    /// The device described; null once it went.
    platform::Ref<QBMidiDevice> device() const;
    /// Where a controller model's definition sets its reports; the base sets none.
    virtual void load() {}

    const Descriptors& inputReportDescriptors() const noexcept { return m_inputReportDescriptors; }
    const Descriptors& outputReportDescriptors() const noexcept { return m_outputReportDescriptors; }
    void setInputReportDescriptors(Descriptors descriptors);
    void setOutputReportDescriptors(Descriptors descriptors);

    /// The first element with `key` in the descriptors, in order; null when none.
    static platform::Ref<QBMidiHIDElement> elementForKey(const std::string& key, const Descriptors& descriptors);
    /// Each descriptor's elements among `keys`, in descriptor order; none without descriptors.
    static std::optional<std::vector<platform::Ref<QBMidiHIDElement>>> elementsForKeys(const std::vector<std::string>& keys,
                                                                                       const Descriptors& descriptors);

    platform::Ref<QBMidiHIDInputElement> inputElementForKey(const std::string& key) const;
    std::optional<std::vector<platform::Ref<QBMidiHIDElement>>> inputElementsForKeys(const std::vector<std::string>& keys) const;
    platform::Ref<QBMidiHIDOutputElement> outputElementForKey(const std::string& key) const;
    std::optional<std::vector<platform::Ref<QBMidiHIDElement>>> outputElementsForKeys(const std::vector<std::string>& keys) const;

    /// The descriptor a report from the controller is read with: the first input descriptor,
    /// whatever the report; null without one. A definition of several reports picks by ID.
    virtual platform::Ref<QBMidiHIDReportDescriptor> inputReportDescriptorForHidReport(std::span<const std::uint8_t> report) const;
    /// One event for each input element of the report's descriptor whose field changed, in
    /// element order, stamped `time` (host seconds). A report too short for a field gives no
    /// event of it.
    std::vector<QBMidiEvent> eventsForHidReport(std::span<const std::uint8_t> report, double time) const;

    /// Whether the definition speaks to the HID interface `info`: by default one of the
    /// device's own USB vendor and product.
    virtual bool claimsHidDevice(const platform::HidDeviceInfo& info) const;

private:
    void assignOutputElements();

    platform::Weak<QBMidiDevice> m_device;
    Descriptors m_inputReportDescriptors;
    Descriptors m_outputReportDescriptors;
    bool m_inputSet = false;
    bool m_outputSet = false;
};
