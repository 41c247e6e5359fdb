/*
 * Keeps entries in a list ordered by use and finds them through an index of list iterators, with
 * one lock over both and over the running cost. Lookups and stores move an entry to the front, and
 * trimming takes entries from the back. Removed objects are carried out of the locked section
 * before release, so a destructor that calls the cache again does not deadlock.
 */
#include "Platform/Foundation/MemoryCache.h"

namespace platform {

const ClassInfo& MemoryCache::staticClassInfo()
{
    static const auto info = ClassInfo::describe<MemoryCache>("MemoryCache", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(MemoryCache);

MemoryCache::MemoryCache() = default;

MemoryCache::~MemoryCache() = default;

Ref<Object> MemoryCache::objectForKey(std::string_view key)
{
    const std::lock_guard guard(_lock);
    const auto found = _index.find(key);
    if (found == _index.end()) return nullptr;
    // Splicing relinks the node without copying it, so the iterator in the index stays valid.
    _order.splice(_order.begin(), _order, found->second);
    return found->second->object;
}

void MemoryCache::setObjectForKey(Ref<Object> object, std::string_view key, std::size_t cost)
{
    if (!object) {
        removeObjectForKey(key);
        return;
    }
    Order dropped;
    {
        const std::lock_guard guard(_lock);
        if (const auto found = _index.find(key); found != _index.end()) {
            Entry& entry = *found->second;
            _totalCost -= entry.cost;
            std::swap(entry.object, object);  // the old object is released after unlocking
            entry.cost = cost;
            _totalCost += cost;
            _order.splice(_order.begin(), _order, found->second);
        } else {
            _order.push_front(Entry{std::string(key), std::move(object), cost});
            // The index key must view the text stored in the list node, which does not move, and
            // not the caller's `key`, which may be gone after the call.
            _index.emplace(_order.front().key, _order.begin());
            _totalCost += cost;
        }
        dropped = trimLocked();
    }
}

void MemoryCache::removeObjectForKey(std::string_view key)
{
    // Declared before the guard and so destroyed after it, once the lock is released.
    Order dropped;
    const std::lock_guard guard(_lock);
    const auto found = _index.find(key);
    if (found == _index.end()) return;
    const Order::iterator entry = found->second;
    _index.erase(found);
    _totalCost -= entry->cost;
    dropped.splice(dropped.begin(), _order, entry);
}

void MemoryCache::removeAllObjects()
{
    Order dropped;
    const std::lock_guard guard(_lock);
    _index.clear();
    _totalCost = 0;
    dropped.swap(_order);
}

std::size_t MemoryCache::countLimit() const
{
    const std::lock_guard guard(_lock);
    return _countLimit;
}

void MemoryCache::setCountLimit(std::size_t limit) { setLimit(_countLimit, limit); }

std::size_t MemoryCache::totalCostLimit() const
{
    const std::lock_guard guard(_lock);
    return _totalCostLimit;
}

void MemoryCache::setTotalCostLimit(std::size_t limit) { setLimit(_totalCostLimit, limit); }

// `field` is one of the two limits and is written only under the lock; a lowered limit takes
// effect at once.
void MemoryCache::setLimit(std::size_t& field, std::size_t limit)
{
    Order dropped;
    const std::lock_guard guard(_lock);
    field = limit;
    dropped = trimLocked();
}

std::size_t MemoryCache::count() const
{
    const std::lock_guard guard(_lock);
    return _order.size();
}

std::size_t MemoryCache::totalCost() const
{
    const std::lock_guard guard(_lock);
    return _totalCost;
}

MemoryCache::Order MemoryCache::trimLocked()
{
    Order dropped;
    const auto overLimit = [this] {
        return (_countLimit > 0 && _order.size() > _countLimit) ||
               (_totalCostLimit > 0 && _totalCost > _totalCostLimit);
    };
    // With a cost limit of 10 and costs 4, 5, 3 from newest to oldest, the total of 12 drops the 3
    // and stops at 9. An entry that alone exceeds the limit is dropped too, after all older ones.
    while (!_order.empty() && overLimit()) {
        const Order::iterator oldest = std::prev(_order.end());
        _index.erase(oldest->key);
        _totalCost -= oldest->cost;
        dropped.splice(dropped.begin(), _order, oldest);
    }
    return dropped;
}

}  // namespace platform
