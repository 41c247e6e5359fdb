#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

/// A memory cache of counted objects by text key, for what can be made again (images). It
/// holds at most `countLimit` entries and at most `totalCostLimit` in the costs the callers
/// state (0: no limit, the default for both); past a limit it drops the entries used least
/// recently. Shared by whoever holds it; any thread but the render thread.
class PLATFORM_API MemoryCache final : public Object {
    QB_OBJECT(MemoryCache)
public:
    MemoryCache();
    ~MemoryCache() override;

    /// The object under `key`, or null; counts as a use.
    Ref<Object> objectForKey(std::string_view key);
    /// Stores `object` under `key` with cost 0, replacing what was there.
    void setObjectForKey(Ref<Object> object, std::string_view key) { setObjectForKey(std::move(object), key, 0); }
    /// Stores `object` under `key` with `cost`; a null object removes the key.
    void setObjectForKey(Ref<Object> object, std::string_view key, std::size_t cost);
    void removeObjectForKey(std::string_view key);
    void removeAllObjects();

    std::size_t countLimit() const;
    void setCountLimit(std::size_t limit);
    std::size_t totalCostLimit() const;
    void setTotalCostLimit(std::size_t limit);
    /// The entries and their summed cost now.
    std::size_t count() const;
    std::size_t totalCost() const;

private:
    struct Entry {
        std::string key;
        Ref<Object> object;
        std::size_t cost = 0;
    };
    using Order = std::list<Entry>;  // most recently used first

    /// Drops least recently used entries until both limits hold; gives them back so that they
    /// are released outside the lock.
    Order trimLocked();
    void setLimit(std::size_t& field, std::size_t limit);

    mutable std::mutex _lock;
    Order _order;
    std::unordered_map<std::string_view, Order::iterator> _index;  // views of the entries' keys
    std::size_t _countLimit = 0;
    std::size_t _totalCostLimit = 0;
    std::size_t _totalCost = 0;
};

}  // namespace platform
