#pragma once
#include "Platform/Foundation/Value.h"

#include <string>

namespace platform {

/// The destinations of the desktop's share sheet, named as activity types: the text after the
/// last "." names the destination in the share's analytics event.
inline const std::string kShareActivityTypeMail = "desktop.activity.Mail";
inline const std::string kShareActivityTypeOpenLink = "desktop.activity.OpenLink";
inline const std::string kShareActivityTypeCopyLink = "desktop.activity.CopyLink";

/// Gives the share sheet the item for each destination it shares to, and the subject where
/// the destination takes one; it hears of each share as its item is asked for. Main thread.
class ActivityItemSource {
public:
    virtual ~ActivityItemSource() = default;
    virtual std::string subjectForActivityType(const std::string& activityType) const = 0;
    /// The item for `activityType`, or none; the share is under way.
    virtual Value itemForActivityType(const std::string& activityType) = 0;
    /// An item that stands for what is shared before a destination is chosen.
    virtual Value placeholderItem() const = 0;
};

}  // namespace platform
