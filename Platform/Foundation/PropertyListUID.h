#pragma once

#include <cstdint>

namespace platform {

/// A property list's UID: the index of an entry in a keyed archive's object table. Carried
/// inside a Value as a boxed struct; only the archive layer reads and writes it.
struct PropertyListUID {
    std::uint64_t index = 0;  ///< 0 is the archive's null entry

    friend bool operator==(PropertyListUID, PropertyListUID) noexcept = default;
};

}  // namespace platform
