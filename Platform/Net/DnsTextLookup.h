#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/// One look-up of a DNS name's TXT records (class IN) with the system's resolver. The answer,
/// every string of every record in order, or the resolver's error, comes on the main thread,
/// once, unless the look-up is destroyed first. Made and destroyed on the main thread, which
/// runs inside the Qt application's loop.
class PLATFORM_API DnsTextLookup {
public:
    using Completion = std::function<void(Result<std::vector<std::string>> strings)>;

    /// Starts looking `name` up.
    DnsTextLookup(const std::string& name, Completion completion);
    /// Cancels a look-up still under way: its completion never runs.
    ~DnsTextLookup();
    DnsTextLookup(const DnsTextLookup&) = delete;
    DnsTextLookup& operator=(const DnsTextLookup&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
