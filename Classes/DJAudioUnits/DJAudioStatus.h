#pragma once
#include "Platform/Foundation/Status.h"

#include <cstdint>
#include <source_location>

/// Keeps `status` as the wrapper's last status in `err` and logs it when it failed, with the
/// caller's file and line. True when the call succeeded. The graph and unit wrappers' shared
/// way of reporting a platform call; main thread.
bool djRecordStatus(std::int32_t& err, const platform::Status& status,
                    std::source_location where = std::source_location::current());
