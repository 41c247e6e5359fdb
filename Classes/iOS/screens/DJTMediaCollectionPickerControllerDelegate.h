#pragma once
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class DJTMediaCollectionPickerController;

/// Told which list the user chose as automix's source. Main thread.
class DJTMediaCollectionPickerControllerDelegate {
public:
    virtual ~DJTMediaCollectionPickerControllerDelegate() = default;
    /// The chosen list's media objects (none for "None" and for a "Music" without songs), its
    /// identifier, the name shown for it and its grouping type (0 playlist, 1 album, 2 streaming).
    virtual void mediaCollectionPickerDidPickMediaObjects(DJTMediaCollectionPickerController& picker,
                                                          const std::optional<platform::ValueArray>& mediaObjects,
                                                          const platform::Value& persistentID, const std::string& name,
                                                          std::int32_t groupingType) = 0;
};
