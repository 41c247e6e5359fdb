#pragma once
#include "Platform/UI/TableViewController.h"

#include <functional>
#include <string>
#include <vector>

/// The whole-set actions of a played set as a list in a popover: one 44-point row per action
/// in a 250-point width, without a Cancel row (a tap beside the popover closes it). A chosen
/// row is handed to the choice handler, which closes the popover. Main thread.
class VQTHistorySessionMoreMenuViewController : public platform::TableViewController {
    QB_OBJECT(VQTHistorySessionMoreMenuViewController)
public:
    static constexpr double kRowHeight = 44.0;
    static constexpr double kWidth = 250.0;

    VQTHistorySessionMoreMenuViewController() = default;
    VQTHistorySessionMoreMenuViewController(std::vector<std::string> titles, std::function<void(const std::string& title)> onChoice);

    const std::vector<std::string>& titles() const noexcept { return _titles; }
    /// Chooses the row of `title`, as a tap on it does; nothing for a title not listed.
    void choose(const std::string& title);

    void viewDidLoad() override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    std::vector<std::string> _titles;
    std::function<void(const std::string&)> _onChoice;
};
