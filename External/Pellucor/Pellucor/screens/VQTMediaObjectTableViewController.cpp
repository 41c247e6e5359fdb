/*
 * Builds the table and its style names when the view loads, then hands those names on. loadView
 * makes the root view, forms the names from the prefix, and only then creates the table with this
 * screen as data source and delegate. Subclasses call willDisplayCell for their rows, which passes
 * on the cell and details names. The prefix has to be set before the load, because a later change
 * does not re-form the names.
 */
#include "Pellucor/screens/VQTMediaObjectTableViewController.h"

#include "Pellucor/look/VQMediaTableViewCell.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/screens/VQMediaTableView.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/AutoresizingMask.h"

using platform::Ref;

namespace {

/// The screen's own view: its lists fill it; the screen hears of every layout.
class MediaObjectListView final : public platform::View {
public:
    explicit MediaObjectListView(VQTMediaObjectTableViewController& screen) : _screen(&screen) {}
    void layoutSubviews() override
    {
        // A child with no autoresizing mask keeps the frame it has; the table has flexible width
        // and height, so it is stretched to the bounds.
        for (const Ref<platform::View>& child : subviews())
            if (child->autoresizingMask() != 0) child->setFrame(bounds());
        // Told last, so the screen sees the children's new frames. The weak link covers a view
        // that outlives its screen.
        if (const Ref<VQTMediaObjectTableViewController> screen = _screen.lock()) screen->viewDidLayoutSubviews();
    }

private:
    platform::Weak<VQTMediaObjectTableViewController> _screen;
};

}  // namespace

const platform::ClassInfo& VQTMediaObjectTableViewController::staticClassInfo()
{
    // Built on the first call, the parent's info first as its argument, so static initialisation
    // order between files does not matter.
    static const auto info = platform::ClassInfo::describe<VQTMediaObjectTableViewController>("VQTMediaObjectTableViewController",
                                                                                             VQMediaSectionViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTMediaObjectTableViewController);

VQTMediaObjectTableViewController::VQTMediaObjectTableViewController() = default;

VQTMediaObjectTableViewController::~VQTMediaObjectTableViewController()
{
    // Others may hold the table through tableView(), so it can outlive this screen and must not
    // call back into it. It is null if the view never loaded.
    if (_tableView) {
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
    }
}

void VQTMediaObjectTableViewController::loadView()
{
    setView(platform::make<MediaObjectListView>(*this));
    const Ref<platform::View> root = view();
    // The prefix "itunes" gives "itunesTableViewStyles". This and the next four lines replace
    // names set before the load.
    _tableViewStyle = _themePrefix + "TableViewStyles";
    _cellStyle = _themePrefix + "TableCellViewStyles";
    _detailsStyle = _themePrefix + "TableCellDetailsViewStyles";
    _headerStyle = _themePrefix + "TableHeaderViewStyles";
    _sectionHeaderStyle = _themePrefix + "TableSectionHeaderViewStyles";
    _tableView = platform::make<VQMediaTableView>(root->bounds());
    _tableView->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleHeight);
    if (const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme(); theme && theme->viewBackgroundColor()) {
        _tableView->setBackgroundColor(theme->viewBackgroundColor());
        root->setBackgroundColor(theme->viewBackgroundColor());
    }
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    root->addSubview(_tableView);
    updateScrollInsets();
}

void VQTMediaObjectTableViewController::updateScrollInsets()
{
    if (_tableView) applyScrollInsets(*_tableView);
}

Ref<platform::TableViewCell> VQTMediaObjectTableViewController::cellForRowAtIndexPath(platform::TableView&, const platform::IndexPath&)
{
    // Not asked for while the base reports zero rows; a subclass that returns a count must
    // override this too.
    return nullptr;
}

void VQTMediaObjectTableViewController::willDisplayCell(platform::TableViewCell& cell, const platform::IndexPath&)
{
    auto* row = dynamic_cast<VQMediaTableViewCell*>(&cell);
    if (!row) return;
    // An empty name leaves the row's style as it is.
    if (!_cellStyle.empty()) row->setThemeStyleName(platform::Value(_cellStyle));
    if (!_detailsStyle.empty() && row->detailsView()) row->detailsView()->setThemeStyleName(platform::Value(_detailsStyle));
}

void VQTMediaObjectTableViewController::applyThemeStylesToController(platform::ViewController& other)
{
    auto* table = dynamic_cast<VQTMediaObjectTableViewController*>(&other);
    if (!table) return;
    table->_themePrefix = _themePrefix;
    table->_tableViewStyle = _tableViewStyle;
    table->_cellStyle = _cellStyle;
    table->_detailsStyle = _detailsStyle;
    table->_headerStyle = _headerStyle;
    table->_sectionHeaderStyle = _sectionHeaderStyle;
    if (isViewLoaded()) table->view()->setBackgroundColor(view()->backgroundColor());
}
