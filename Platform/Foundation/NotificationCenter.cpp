/*
 * Keeps a locked list of registrations and hands each posted notification to those whose name and
 * sender filters accept it. A post copies the matching entries under the lock and calls handlers
 * after opening it, so a handler may post, add or remove observers itself. Removal takes an entry
 * off the list and clears its active flag, which stops deliveries already copied or queued. Object
 * observers are found again by address, block observers through their Token.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include "Platform/Foundation/Object.h"

#include <algorithm>
#include <atomic>

namespace platform {

struct NotificationCenter::Entry {
    std::string name;
    // Compared but not dereferenced; the weak reference beside it tells whether the sender still
    // lives.
    const void* senderAddress = nullptr;    // filter by identity only
    Weak<Object> sender;
    const void* observerAddress = nullptr;  // null for block observers
    Weak<Object> observer;
    Handler handler;
    Executor executor;
    std::atomic<bool> active{true};

    // An empty name or a null sender address is a wildcard. With name "A" and no sender, "A" from
    // any object passes and "B" does not.
    bool accepts(const Notification& notification) const
    {
        if (!name.empty() && name != notification.name) return false;
        if (senderAddress && senderAddress != notification.object.get()) return false;
        return true;
    }
};

NotificationCenter& NotificationCenter::defaultCenter()
{
    static auto* center = new NotificationCenter;  // posts may come during static destruction
    return *center;
}

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Token& NotificationCenter::Token::operator=(Token&& other) noexcept
{
    if (this != &other) {
        // Whatever this token held is unregistered before it takes over the other's entry. The
        // moved-from token is left without a center, so its own reset removes nothing.
        reset();
        _center = std::exchange(other._center, nullptr);
        _entry = std::move(other._entry);
    }
    return *this;
}

NotificationCenter::Token::~Token() { reset(); }

void NotificationCenter::Token::reset()
{
    // The token holds its entry weakly, so once the center has dropped the entry, lock() gives
    // null and the center is not touched. Otherwise the entry's address picks it out of the list.
    // Clearing _entry makes a second reset do nothing.
    const std::shared_ptr<void> entry = _entry.lock();
    _entry.reset();
    if (!entry || !_center) return;
    const void* target = entry.get();
    _center->remove([target](const Entry& candidate) { return &candidate == target; });
}

bool NotificationCenter::Token::isActive() const noexcept { return !_entry.expired(); }

void NotificationCenter::addObserver(Object& observer, Handler handler, std::string_view name, Object* sender)
{
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->senderAddress = sender;
    entry->sender = Weak<Object>(sender);
    entry->observerAddress = &observer;
    entry->observer = Weak<Object>(&observer);
    entry->handler = std::move(handler);
    std::lock_guard guard(_lock);
    _entries.push_back(std::move(entry));
}

NotificationCenter::Token NotificationCenter::addObserver(std::string_view name, Object* sender, Handler handler, Executor executor)
{
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->senderAddress = sender;
    entry->sender = Weak<Object>(sender);
    entry->handler = std::move(handler);
    entry->executor = std::move(executor);
    {
        std::lock_guard guard(_lock);
        _entries.push_back(entry);
    }
    // The pointer is shared as void because Entry is private to this file; it keeps the entry's
    // own address, which reset() compares.
    return Token(this, std::shared_ptr<void>(entry, entry.get()));
}

// The predicate runs with the lock held, so it must not call back into the center. Removed entries
// are collected because destroying a handler can destroy captured objects, whose destructors may
// use the center.
void NotificationCenter::remove(const std::function<bool(const Entry&)>& matches)
{
    std::vector<std::shared_ptr<Entry>> removed;  // destroyed outside the lock
    std::lock_guard guard(_lock);
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (matches(**it)) {
            (*it)->active.store(false, std::memory_order_release);
            removed.push_back(std::move(*it));
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

void NotificationCenter::removeObserver(Object& observer)
{
    const void* address = &observer;
    remove([address](const Entry& entry) { return entry.observerAddress == address; });
}

void NotificationCenter::removeObserver(Object& observer, std::string_view name, Object* sender)
{
    const void* address = &observer;
    remove([&](const Entry& entry) {
        return entry.observerAddress == address && (name.empty() || entry.name == name) && (!sender || entry.senderAddress == sender);
    });
}

void NotificationCenter::post(const Notification& notification)
{
    // Receivers are fixed here: an observer added by a handler during this post does not get this
    // notification.
    std::vector<std::shared_ptr<Entry>> receivers;
    {
        std::lock_guard guard(_lock);
        for (const auto& entry : _entries) {
            // A sender filter whose sender has died matches nothing, even a new object that
            // happens to reuse the address.
            if (entry->accepts(notification) && (!entry->senderAddress || !entry->sender.expired())) receivers.push_back(entry);
        }
    }
    for (const auto& entry : receivers) {
        if (!entry->active.load(std::memory_order_acquire)) continue;  // removed by an earlier receiver
        if (entry->observerAddress) {
            // The strong reference keeps the observer alive until its handler returns.
            Ref<Object> observer = entry->observer.lock();
            if (!observer) continue;  // a dead observer is never called
            entry->handler(notification);
        } else if (entry->executor) {
            // The job owns the entry and a copy of the notification, so both outlast this call.
            // The flag is read again when the job runs, since the observer may be removed while it
            // waits.
            entry->executor([entry, notification] {
                if (entry->active.load(std::memory_order_acquire)) entry->handler(notification);
            });
        } else {
            entry->handler(notification);
        }
    }
}

void NotificationCenter::post(std::string_view name, Object* sender, ValueDictionary userInfo)
{
    post(Notification{std::string(name), Ref<Object>(sender), std::move(userInfo)});
}

}  // namespace platform
