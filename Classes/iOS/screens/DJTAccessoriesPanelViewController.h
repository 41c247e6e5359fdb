#pragma once
#include "Platform/UI/TableViewController.h"

/// The hardware that works with the program: a split cable for the headphone cue and DJ
/// controllers, each row with its picture and, when it has one, a link to its product page
/// that a tap opens in the browser. Main thread.
class DJTAccessoriesPanelViewController : public platform::TableViewController {
    QB_OBJECT(DJTAccessoriesPanelViewController)
public:
    static inline const std::string kCellIdentifier = "Cell";
    static constexpr std::int64_t kPictureTag = 123;

    DJTAccessoriesPanelViewController() : platform::TableViewController(platform::TableViewStyle::grouped) {}

    /// Sections of "title" and "rows"; each row "title", "detail" (or none), "image", "url".
    static platform::ValueArray accessories();

    void viewDidLoad() override;
    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    platform::ValueDictionary rowAt(const platform::IndexPath& indexPath) const;

    platform::ValueArray _accessories = accessories();
};
