#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/WeakInterface.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaItemCollection.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/UI/TableViewController.h"

#include <cstdint>
#include <set>

namespace platform {

class MediaPickerController;

/// What a media picker tells its owner: the items chosen (in the list's order), or that the
/// user went back without choosing.
class PLATFORM_API MediaPickerControllerDelegate {
public:
    virtual ~MediaPickerControllerDelegate() = default;
    virtual void mediaPickerDidPickMediaItems(MediaPickerController& picker, const MediaItemArray& items) = 0;
    virtual void mediaPickerDidCancel(MediaPickerController& picker) = 0;
};

/// The desktop's music picker: the songs of the music library (the music folder's index) of
/// the asked media types, by title, one row each with its artist. With several items allowed
/// a tap marks or unmarks a row and "Done" hands the marked ones over; otherwise a tap hands
/// its row over at once. "Cancel" hands nothing. The library is read when the view loads; an
/// empty one says so. The delegate is not retained. Main thread.
class PLATFORM_API MediaPickerController : public TableViewController {
    QB_OBJECT(MediaPickerController)
public:
    static constexpr const char* kCellIdentifier = "MediaPickerCell";

    MediaPickerController() = default;
    /// A picker of the items whose media type has a bit of `mediaTypes`.
    explicit MediaPickerController(std::uint64_t mediaTypes) : _mediaTypes(mediaTypes) {}

    void setDelegate(WeakInterface<MediaPickerControllerDelegate> delegate) { _delegate = std::move(delegate); }
    bool allowsPickingMultipleItems() const noexcept { return _multiple; }
    void setAllowsPickingMultipleItems(bool allows) noexcept { _multiple = allows; }
    /// The library read; the default one unless set.
    void setMediaLibrary(Ref<MediaLibrary> library) { _library = std::move(library); }

    /// The items listed, by title.
    const MediaItemArray& items() const noexcept { return _items; }
    bool isRowPicked(std::int64_t row) const { return _picked.count(row) != 0; }
    /// Hands the marked items over ("Done"), or nothing ("Cancel").
    void done();
    void cancel();

    void loadView() override;
    void viewDidLoad() override;
    std::int64_t numberOfRowsInSection(TableView& table, std::int64_t section) override;
    Ref<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;
    bool canPerformAction(std::string_view action, Object* sender) const override;
    void performAction(std::string_view action, Object* sender) override;

private:
    void readLibrary();
    void updateBarItems();

    std::uint64_t _mediaTypes = MediaItem::kMediaTypeAny;
    bool _multiple = false;
    Ref<MediaLibrary> _library;
    WeakInterface<MediaPickerControllerDelegate> _delegate;
    MediaItemArray _items;
    std::set<std::int64_t> _picked;
    Ref<View> _emptyNote;
};

}  // namespace platform
