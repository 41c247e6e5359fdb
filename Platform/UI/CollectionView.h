#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/CollectionReusableView.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/CollectionViewFlowLayout.h"
#include "Platform/UI/EdgeInsets.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/ScrollWheelHandler.h"
#include "Platform/UI/VerticalScrolling.h"
#include "Platform/UI/View.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class CollectionView;

/// Where a collection view's items come from. An index path's `row` is the item's number in
/// its section.
class PLATFORM_API CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual std::int64_t numberOfSectionsInCollectionView(CollectionView& view) { return 1; }
    virtual std::int64_t numberOfItemsInSection(CollectionView& view, std::int64_t section) = 0;
    /// Usually a cell from `dequeueReusableCell`, filled for the item.
    virtual Ref<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) = 0;
    /// The header or footer (`kind`) of section `indexPath.section`, usually from
    /// `dequeueReusableSupplementaryView`; none shows nothing there.
    virtual Ref<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& view, const std::string& kind,
                                                                          const IndexPath& indexPath)
    {
        return nullptr;
    }
};

/// Who hears what the user does with a collection view, and may size its items and sections
/// in place of the flow layout's values (none keeps the layout's).
class PLATFORM_API CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    virtual bool shouldSelectItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) { return true; }
    virtual void didSelectItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) {}
    virtual void didDeselectItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) {}
    virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) { return std::nullopt; }
    virtual std::optional<EdgeInsets> insetForSection(CollectionView& view, std::int64_t section) { return std::nullopt; }
    virtual std::optional<double> minimumLineSpacingForSection(CollectionView& view, std::int64_t section) { return std::nullopt; }
    virtual std::optional<double> minimumInteritemSpacingForSection(CollectionView& view, std::int64_t section) { return std::nullopt; }
    virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView& view, std::int64_t section) { return std::nullopt; }
    virtual std::optional<Size> referenceSizeForFooterInSection(CollectionView& view, std::int64_t section) { return std::nullopt; }
    /// A finger began to drag the items.
    virtual void willBeginDragging(CollectionView& view) {}
};

/// A vertically scrolling grid of items in sections, placed by its flow layout, each item a
/// cell its data source makes from the classes registered by identifier; each section may have
/// a header and a footer view of the data source's. Only the items and section views on screen
/// exist: those that scroll away are kept for reuse by identifier. Items and sections can be
/// inserted, deleted and reloaded in a batch, which keeps the cells of the items that stay. A
/// drag or the wheel scrolls it; a tap selects the item under the finger (one at a time, or
/// several when told) and tells the delegate, while a press that slid sideways selects
/// nothing. A refresh control among its subviews stands just above the items and hears a pull
/// beyond their top. Data source and delegate are not retained. Main thread.
class PLATFORM_API CollectionView : public View, public ScrollWheelHandler, public VerticalScrolling {
    QB_OBJECT(CollectionView)
public:
    static inline const std::string kElementKindSectionHeader = "CollectionElementKindSectionHeader";
    static inline const std::string kElementKindSectionFooter = "CollectionElementKindSectionFooter";
    /// How far a finger must move before a touch scrolls instead of selecting, in points.
    static constexpr double kScrollThreshold = 8.0;
    /// What a notch of the wheel scrolls, in points.
    static constexpr double kWheelStep = 60.0;

    using CellFactory = std::function<Ref<CollectionViewCell>()>;
    using SupplementaryFactory = std::function<Ref<CollectionReusableView>()>;

    CollectionView() : CollectionView(Rect{}) {}
    explicit CollectionView(Rect frame);

    CollectionViewFlowLayout& collectionViewLayout() noexcept { return _layout; }
    const CollectionViewFlowLayout& collectionViewLayout() const noexcept { return _layout; }
    void setDataSource(CollectionViewDataSource* dataSource) { _dataSource = dataSource; reloadData(); }
    void setDelegate(CollectionViewDelegate* delegate) { _delegate = delegate; invalidateLayout(); }

    /// The cells of `identifier` are made by `factory` when none waits for reuse.
    void registerCell(const std::string& identifier, CellFactory factory);
    template <class C>
    void registerCellClass(const std::string& identifier)
    {
        registerCell(identifier, [] { return Ref<CollectionViewCell>(make<C>()); });
    }
    void registerSupplementaryView(const std::string& kind, const std::string& identifier, SupplementaryFactory factory);
    template <class C>
    void registerSupplementaryViewClass(const std::string& kind, const std::string& identifier)
    {
        registerSupplementaryView(kind, identifier, [] { return Ref<CollectionReusableView>(make<C>()); });
    }
    /// A cell put aside under `identifier` (prepared for reuse), else a new one of the
    /// registered class; null when nothing is registered under it.
    Ref<CollectionViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
    Ref<CollectionReusableView> dequeueReusableSupplementaryView(const std::string& kind, const std::string& identifier,
                                                                 const IndexPath& indexPath);

    /// Asks the data source again for everything; the cells on screen go back for reuse.
    void reloadData();
    /// Places everything again (the layout's values or the delegate's answers changed).
    void invalidateLayout();
    std::int64_t numberOfSections() const noexcept { return static_cast<std::int64_t>(_itemCounts.size()); }
    std::int64_t numberOfItemsInSection(std::int64_t section) const;

    /// Runs `updates`, in which the caller changes its data and tells of it with the calls
    /// below; then the view takes the new counts, keeps the cells of the items that stay (at
    /// their new places) and their selection, and asks only for the new and reloaded ones.
    /// Deleted and reloaded places count before the changes, inserted ones after them. When
    /// the data source's counts do not agree with the changes told, everything is reloaded.
    /// `completion` hears whether the changes were taken as told.
    void performBatchUpdates(const std::function<void()>& updates, const std::function<void(bool)>& completion = {});
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void insertSections(const std::vector<std::int64_t>& sections);
    void deleteSections(const std::vector<std::int64_t>& sections);
    void reloadSections(const std::vector<std::int64_t>& sections);

    /// The cells on screen and their items, in the items' order.
    std::vector<Ref<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    /// The cell showing `indexPath` now, or null when it is scrolled away.
    Ref<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    /// The header or footer on screen now for `indexPath.section`, or null.
    Ref<CollectionReusableView> supplementaryViewForElementKind(const std::string& kind, const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForItemAtPoint(Point point) const;
    Rect frameForItemAtIndexPath(const IndexPath& indexPath) const;
    /// How many cells the data source was asked for since the last reload.
    std::int64_t cellRequestCount() const noexcept { return _cellRequests; }

    bool allowsSelection() const noexcept { return _allowsSelection; }
    void setAllowsSelection(bool allows);
    bool allowsMultipleSelection() const noexcept { return _allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    std::vector<IndexPath> indexPathsForSelectedItems() const { return {_selected.begin(), _selected.end()}; }
    /// Selects the item (the others too unless several may be selected); the delegate is not told.
    void selectItemAtIndexPath(const IndexPath& indexPath);
    void deselectItemAtIndexPath(const IndexPath& indexPath);
    /// Chooses the item as a click on it does: selects it (or, where several may be selected,
    /// turns a selected one off) and tells the delegate.
    void chooseItemAtIndexPath(const IndexPath& indexPath);

    /// Room above and below the content that scrolling can reach (left and right unused).
    const EdgeInsets& contentInset() const noexcept override { return _contentInset; }
    void setContentInset(EdgeInsets inset) override;
    /// Whether a finger is scrolling the items now.
    bool isDragging() const noexcept { return _scrolling; }
    /// How far the items are scrolled, in points from the top.
    double contentOffset() const override { return bounds().y; }
    void setContentOffset(double offset) override;
    double contentHeight();
    /// Scrolls as little as it takes to show the item whole.
    void scrollToItemAtIndexPath(const IndexPath& indexPath);

    void layoutSubviews() override;
    bool scrollWheel(Point point, double steps) override;
    void touchesBegan(const TouchSet& touches, Event& event) override;
    void touchesMoved(const TouchSet& touches, Event& event) override;
    void touchesEnded(const TouchSet& touches, Event& event) override;
    void touchesCancelled(const TouchSet& touches, Event& event) override;

private:
    class LayoutSource;
    /// A header or footer: its kind and section.
    using SupplementaryKey = std::pair<std::string, std::int64_t>;
    /// What a batch told: deleted and reloaded places before it, inserted ones after it.
    struct Updates {
        std::set<std::int64_t> insertedSections, deletedSections, reloadedSections;
        std::set<IndexPath> insertedItems, deletedItems, reloadedItems;
        bool isEmpty() const;
    };
    /// Where each item before a batch stands after it, and whether its cell must be made anew.
    struct Moves {
        std::map<IndexPath, std::pair<IndexPath, bool>> items;
        std::map<std::int64_t, std::pair<std::int64_t, bool>> sections;
    };

    void prepareLayoutIfNeeded();
    void readCounts();
    void recycle(const Ref<CollectionViewCell>& cell);
    void recycle(const SupplementaryKey& key, const Ref<CollectionReusableView>& view);
    void showItems(const Rect& box);
    void showSupplementaryViews(const Rect& box);
    void showSupplementary(const std::string& kind, const std::vector<std::int64_t>& sections, const Rect& box);
    /// Takes the changes told since the last; false when they did not agree with the data.
    bool applyUpdates();
    std::optional<Moves> movesOf(const Updates& updates, const std::vector<std::int64_t>& before) const;
    void pressItem(const std::optional<IndexPath>& item);

    CollectionViewFlowLayout _layout;
    CollectionViewDataSource* _dataSource = nullptr;
    CollectionViewDelegate* _delegate = nullptr;
    std::map<std::string, CellFactory> _cellFactories;
    std::map<std::pair<std::string, std::string>, SupplementaryFactory> _supplementaryFactories;
    std::vector<std::int64_t> _itemCounts;
    bool _layoutValid = false;
    std::map<IndexPath, Ref<CollectionViewCell>> _visible;
    std::map<SupplementaryKey, Ref<CollectionReusableView>> _supplementary;
    std::map<std::string, std::vector<Ref<CollectionViewCell>>> _reusableCells;
    std::map<std::pair<std::string, std::string>, std::vector<Ref<CollectionReusableView>>> _reusableViews;
    std::int64_t _cellRequests = 0;
    int _batchDepth = 0;
    Updates _pending;
    std::set<IndexPath> _selected;
    bool _allowsSelection = true;
    bool _allowsMultipleSelection = false;
    EdgeInsets _contentInset;
    std::optional<IndexPath> _pressed;
    Point _touchStart;
    double _offsetAtStart = 0.0;
    bool _scrolling = false;
};

}  // namespace platform
