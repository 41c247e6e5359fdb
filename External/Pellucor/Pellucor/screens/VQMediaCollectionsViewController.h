#pragma once
#include "Pellucor/look/VQMediaEntityCell.h"
#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/screens/VQMediaEntitiesViewController.h"
#include "Pellucor/screens/VQMediaItemsViewController.h"
#include "Pellucor/sources/VQMediaQueryDataSource.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/Media/MediaLibrary.h"

#include <optional>
#include <string>
#include <string_view>

/// A list of the music library's collections (artists, albums, genres, playlists) with the
/// songs of the chosen one in an items pane: beside the list, 300 points wide (250 on a
/// phone) and a 1-point gap from it, when the screen is wide; pushed onto the navigation
/// stack when a collection is chosen in a narrow one. The subclasses fix what is listed.
/// Main thread.
class VQMediaCollectionsViewController : public VQMediaEntitiesViewController {
    QB_OBJECT(VQMediaCollectionsViewController)
public:
    static constexpr double kListWidth = 300.0;
    static constexpr double kPhoneListWidth = 250.0;
    static constexpr double kGap = 1.0;
    static constexpr std::string_view kSelectedPathKey = "selectedPath";

    /// Over `library`, the process's default one when null.
    explicit VQMediaCollectionsViewController(platform::Ref<platform::MediaLibrary> library = nullptr);

    /// The songs pane, made with the view and reused for every collection.
    const platform::Ref<VQMediaItemsViewController>& itemsViewController();
    /// The view that holds the songs pane beside the list.
    const platform::Ref<platform::View>& itemsContainerView() const noexcept { return _container; }
    /// Whether the list and the songs stand side by side: the screen is at least as wide as a
    /// window that is not compact.
    bool isTwoPane();
    /// Fills the songs pane for the selected row; the subclass's part.
    virtual void showItemsForSelectedRow(bool animated) {}
    /// In a narrow screen, pushes the songs pane unless it is on the stack already.
    void showItemsViewController(bool animated);
    /// Selects the last chosen row, else the first, and shows its songs, where the two panes
    /// stand side by side; a narrow screen keeps no selection.
    void restoreDefaultSelection() override;
    /// Also the chosen collection's row, under "selectedPath", while one is selected.
    bool saveState(platform::StateArchive& archive) override;
    /// Chooses the kept row again (scrolled to the middle, its songs shown) while the list still
    /// has it; the default selection otherwise, and once the list has loaded when it still loads.
    void restoreState(const platform::StateArchive& archive) override;

    // A hardware controller's commands, shared between the list and the songs pane: with both
    // side by side they go to the pane while a collection is selected, else they walk the list
    // (Select opens the highlighted collection with the pane's first song highlighted, Back
    // closes the library). In a narrow screen they go to the pushed pane, else walk the list;
    // Back there pops the pane and returns the highlight to the collection it came from.
    void externalControlDown() override;
    void externalControlUp() override;
    void externalControlSelect() override;
    void externalControlBack() override;
    void externalControlTogglePreview() override;

    void loadView() override;
    /// Also follows the panes: turned narrow the list keeps no selection; turned wide again the
    /// last chosen collection (else the first) is chosen again.
    void layoutListView() override;
    /// A narrow screen coming back (from its pushed songs) keeps no selection.
    void viewWillAppear(bool animated) override;
    /// The bar of a source's tab: Cancel, the source switch and the display-mode switch of the
    /// library (see `VQMediaLibraryBarItems`); in a regular width the two layout buttons of the
    /// songs pane (its layout's lit) and the preview-mode switch at the right where pre-cueing
    /// is on; then the theme switch.
    void updateNavigationButtons() override;
    /// A layout button's press: the songs pane stores its layout, and the bar shows it.
    void toggleContentLayout(platform::Control& sender);

    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    const platform::Ref<platform::MediaLibrary>& library() const noexcept { return _library; }
    /// The list's rows: one line of text, the collection's property `titleProperty`.
    static platform::Ref<VQMediaEntityCell> makeListCell(const std::string& titleProperty);
    /// The songs pane's rows, whose delegate is the pane.
    platform::Ref<VQMediaItemCell> makeSongCell();
    /// Installs the list of `grouping`, loads it, titles the screen and fixes the pane's grouping type.
    void setUpList(platform::Ref<VQMediaQueryDataSource> list, const std::string& titleKey, std::int32_t itemsGroupingType);
    /// Shows `songs` in the pane, loaded, for `collection`, titled `title`.
    void showSongs(platform::Ref<VQMediaDataSource> songs, platform::Value collection, const std::string& title, bool animated);
    /// The selected row's entry: a collection (a song collection by its songs, a playlist).
    platform::Ref<platform::MediaItemCollection> selectedCollection();
    /// Whether the songs pane is on the navigation stack of a narrow screen.
    bool isItemsPanePushed() const;
    /// Chooses the row whose collection shares `property` with `entity` (a song, or a
    /// collection by its representative song): selected without animation, scrolled to the
    /// middle, its songs shown. No such row, or nothing to compare, changes nothing.
    void showCollectionWithValueOf(const platform::Ref<platform::Object>& entity, std::string_view property);

private:
    platform::Ref<platform::MediaLibrary> _library;
    platform::Ref<VQMediaItemsViewController> _items;
    platform::Ref<platform::View> _container;
    platform::Observation _itemsLayoutObservation;
    /// Whether the panes stood side by side at the last layout; none before the first.
    std::optional<bool> _laidOutTwoPane;
};
