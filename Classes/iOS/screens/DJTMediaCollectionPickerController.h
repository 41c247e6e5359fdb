#pragma once
#include "Classes/iOS/screens/DJTMediaCollectionPickerControllerDelegate.h"

#include "Platform/Foundation/Value.h"
#include "Platform/UI/TableViewController.h"

#include <cstdint>
#include <string>
#include <string_view>

/// The table in which the user chooses automix's source list, with the chosen one checked.
/// The subclasses give the rows of the music library and of the streaming service. Main thread.
class DJTMediaCollectionPickerController : public platform::TableViewController {
    QB_OBJECT(DJTMediaCollectionPickerController)
public:
    /// The identifiers of the fixed rows.
    static constexpr std::int64_t kNoneIdentifier = 1000;
    static constexpr std::int64_t kMusicIdentifier = 1111;
    /// The grouping types.
    static constexpr std::int32_t kGroupingPlaylists = 0;
    static constexpr std::int32_t kGroupingAlbums = 1;
    static constexpr std::int32_t kGroupingStreamingPlaylists = 2;

    /// `delegate` is not retained: it outlives the picker.
    DJTMediaCollectionPickerController(DJTMediaCollectionPickerControllerDelegate* delegate, platform::Value selectedCollectionID,
                                       std::int32_t groupingType);

    DJTMediaCollectionPickerControllerDelegate* delegate() const noexcept { return _delegate; }
    const platform::Value& selectedCollectionID() const noexcept { return _selectedCollectionID; }
    std::int32_t selectedGroupingType() const noexcept { return _selectedGroupingType; }

    /// The main bundle's text for `key`.
    static std::string localized(std::string_view key);

    /// The title "Source".
    void viewDidLoad() override;

protected:
    void setSelection(platform::Value identifier, std::int32_t groupingType);
    /// Shows `row` in the middle of the table.
    void scrollRowToMiddle(std::int64_t row);

private:
    DJTMediaCollectionPickerControllerDelegate* _delegate;
    platform::Value _selectedCollectionID;
    std::int32_t _selectedGroupingType;
};
