#pragma once
#include "Platform/UI/TableViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QBMidiControlMapping;
class QBMidiDevice;

/// The target and action lists of the mapping editor, two screens in a row: "Target" lists
/// the nodes the mapping's control type can drive (a deck, the mixer, ...); choosing one sets
/// the mapping's target and pushes "Action", the actions of that target, the mapping's own
/// checked; choosing one sets it and goes back to the editor. Both come from the mapping
/// menu, in its sections. Leaving "Action" saves the device's mappings. Main thread.
class QBTMidiMappingActionViewController : public platform::TableViewController {
    QB_OBJECT(QBTMidiMappingActionViewController)
public:
    static constexpr std::int32_t kTargetMode = 0;
    static constexpr std::int32_t kActionMode = 1;
    static constexpr const char* kCellIdentifier = "Cell";

    QBTMidiMappingActionViewController(platform::Ref<QBMidiDevice> device, std::shared_ptr<QBMidiControlMapping> mapping,
                                       std::int32_t mode = kTargetMode);
    ~QBTMidiMappingActionViewController() override;

    QBMidiDevice& device() const noexcept { return *_device; }
    QBMidiControlMapping& mapping() const noexcept { return *_mapping; }
    std::int32_t mode() const noexcept { return _mode; }
    /// The keys of each section and its title (none for a section without one), from the menu.
    const std::vector<std::vector<std::string>>& sections();
    const std::vector<std::optional<std::string>>& sectionTitles();
    void buildSections();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    platform::Ref<QBMidiDevice> _device;
    std::shared_ptr<QBMidiControlMapping> _mapping;
    std::size_t _index = 0;
    std::int32_t _mode;
    std::optional<std::vector<std::vector<std::string>>> _sections;
    std::vector<std::optional<std::string>> _sectionTitles;
};
