#pragma once
#include "Pellucor/screens/VQMediaSectionViewController.h"

#include "Platform/UI/TableView.h"

#include <string>

/// The base of the screens that show a source's media objects in a themed table: it builds
/// the table over the whole view, ends its content above the bottom bar, and names the styles
/// of the table, its rows, their details views, its header and its section headers after the
/// source's theme prefix. Subclasses give the rows. Main thread.
class VQTMediaObjectTableViewController : public VQMediaSectionViewController,
                                          public platform::TableViewDataSource,
                                          public platform::TableViewDelegate {
    QB_OBJECT(VQTMediaObjectTableViewController)
public:
    /// The reuse identifier of media-object rows.
    static inline const std::string kMediaObjectCellIdentifier = "MediaObjectCell";

    VQTMediaObjectTableViewController();
    ~VQTMediaObjectTableViewController() override;

    /// The source's theme prefix ("itunes", "spotify", "videos", "history"): "itunes" at first.
    const std::string& themePrefix() const noexcept { return _themePrefix; }
    void setThemePrefix(std::string prefix) { _themePrefix = std::move(prefix); }

    const platform::Ref<platform::TableView>& tableView() const noexcept { return _tableView; }

    // The five style names, formed from the prefix when the view loads.
    const std::string& tableViewThemeStyleName() const noexcept { return _tableViewStyle; }
    void setTableViewThemeStyleName(std::string name) { _tableViewStyle = std::move(name); }
    const std::string& tableCellViewThemeStyleName() const noexcept { return _cellStyle; }
    void setTableCellViewThemeStyleName(std::string name) { _cellStyle = std::move(name); }
    const std::string& tableCellDetailsViewThemeStyleName() const noexcept { return _detailsStyle; }
    void setTableCellDetailsViewThemeStyleName(std::string name) { _detailsStyle = std::move(name); }
    const std::string& tableHeaderThemeStyleName() const noexcept { return _headerStyle; }
    void setTableHeaderThemeStyleName(std::string name) { _headerStyle = std::move(name); }
    const std::string& tableSectionHeaderThemeStyleName() const noexcept { return _sectionHeaderStyle; }
    void setTableSectionHeaderThemeStyleName(std::string name) { _sectionHeaderStyle = std::move(name); }

    /// Gives another table screen this screen's prefix, style names and background; other
    /// screens are left alone.
    void applyThemeStylesToController(platform::ViewController& other);

    /// Fits the list's insets to the bars (`applyScrollInsets`); when the view loads and when a
    /// subclass's list changes.
    virtual void updateScrollInsets();

    void loadView() override;
    /// The screen's view has laid its lists out.
    void viewDidLayoutSubviews() override { VQMediaSectionViewController::viewDidLayoutSubviews(); }

    // Table: no rows in the base.
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override { return 0; }
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    /// Gives a row the cell and details styles; called for every row a subclass makes.
    virtual void willDisplayCell(platform::TableViewCell& cell, const platform::IndexPath& indexPath);

private:
    platform::Ref<platform::TableView> _tableView;
    std::string _themePrefix = "itunes";
    std::string _tableViewStyle;
    std::string _cellStyle;
    std::string _detailsStyle;
    std::string _headerStyle;
    std::string _sectionHeaderStyle;
};
