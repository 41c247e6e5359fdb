/*
 * Appends each reported pick to a public list in the order of the calls, so a test can check
 * afterwards how many came and with which arguments.
 */
#pragma once
#include "Classes/iOS/screens/DJTMediaCollectionPickerControllerDelegate.h"

#include <vector>

namespace qbtest {

/// Keeps what a collection picker reports.
class CollectionPickRecorder : public DJTMediaCollectionPickerControllerDelegate {
public:
    struct Pick {
        // Empty when the picker reports no array at all, which differs from an array without
        // elements.
        std::optional<platform::ValueArray> objects;
        platform::Value identifier;
        std::string name;
        std::int32_t grouping;
    };

    void mediaCollectionPickerDidPickMediaObjects(DJTMediaCollectionPickerController&, const std::optional<platform::ValueArray>& objects,
                                                  const platform::Value& identifier, const std::string& name, std::int32_t grouping) override
    {
        picks.push_back({objects, identifier, name, grouping});
    }

    std::vector<Pick> picks;
};

}  // namespace qbtest
