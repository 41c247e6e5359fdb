#pragma once
#include <cstdint>
#include <string>
#include <vector>

/// A presentation that asks the screen for extras: option 0 shows `userInterfaceStatusString`
/// (such as "%d Songs") in the header's count label; options 1 and 2 are listed by some
/// presentations and read by no screen. Main thread.
class KWCUserInterfaceOptionsMediaGroupPresentation {
public:
    virtual ~KWCUserInterfaceOptionsMediaGroupPresentation() = default;
    virtual std::vector<std::int64_t> enabledUserInterfaceOptions() const = 0;
    virtual std::string userInterfaceStatusString() const = 0;
};
