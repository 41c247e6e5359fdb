#pragma once
#include "Platform/Foundation/Observation.h"
#include "Platform/UI/TableViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Control;
}
class QBMidiControlMapping;
class QBMidiDevice;

/// The editor of one control mapping, titled with its control: what it does (Action, which
/// opens the target and action lists), a rotary control's sensitivity and a jog's
/// acceleration, its control type, button mode, inversion and pick-up, and, on a device with
/// an output, the light or value it drives (channel, message type, number, blend, inversion).
/// Rows that do not apply to the mapping are left out. The mapping is changed in place and
/// saved with the device whenever the editor leaves the screen; an edit made elsewhere while
/// it is shown is shown at once. Main thread.
class QBTMidiMappingViewController : public platform::TableViewController {
    QB_OBJECT(QBTMidiMappingViewController)
public:
    // The tags of the row switches.
    static constexpr std::int64_t kInvertTag = 1, kPickupTag = 2, kOutputTag = 11, kBlendTag = 12, kOutputInvertTag = 13;

    /// One row: the cell it shows, read from the mapping's current values, and what a click does.
    struct Row {
        std::function<platform::Ref<platform::TableViewCell>()> cell;
        std::function<void(const platform::IndexPath&)> didSelect;
    };
    struct Section {
        std::vector<Row> rows;
        std::optional<std::string> header;
        std::optional<std::string> footer;
    };

    QBTMidiMappingViewController(platform::Ref<QBMidiDevice> device, std::shared_ptr<QBMidiControlMapping> mapping);
    ~QBTMidiMappingViewController() override;

    QBMidiDevice& device() const noexcept { return *_device; }
    /// The mapping edited: the device's own, taken again when saving gave the device new ones.
    QBMidiControlMapping& mapping() const noexcept { return *_mapping; }
    const std::vector<Section>& sections() const noexcept { return _sections; }
    /// Rebuilds the sections from the mapping as it is now and reloads the rows.
    void updateTableView();
    /// Applies a row switch, chosen by its tag.
    void toggleSwitch(platform::Control& sender);

    /// The pickers of the value rows, over the editor's view.
    void showControlTypePicker();
    void showButtonModePicker();
    void showChannelPicker();
    void showMessageTypePicker();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    std::optional<std::string> titleForFooterInSection(platform::TableView& table, std::int64_t section) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

    /// The device's current mapping for `mapping` at `index` of its list: the same object
    /// while the device keeps it, else the one at that place of the list that replaced it.
    static std::shared_ptr<QBMidiControlMapping> currentMapping(const QBMidiDevice& device, const std::shared_ptr<QBMidiControlMapping>& mapping,
                                                                std::size_t& index);

private:
    Row valueRow(std::string title, std::function<std::string()> detail, std::function<void()> choose);
    Row switchRow(std::string title, std::int64_t tag, std::function<bool()> on);
    Row sliderRow(float minimum, float maximum, std::string suffix, std::function<float()> value, std::function<void(std::int32_t)> change);
    void refreshMapping();
    void updateContentSize();

    platform::Ref<QBMidiDevice> _device;
    std::shared_ptr<QBMidiControlMapping> _mapping;
    std::size_t _index = 0;
    std::vector<Section> _sections;
    platform::Observation _editObservation;
    /// While a switch or slider of the editor applies its own edit: its rows stay as they are.
    bool _applyingEdit = false;
};
