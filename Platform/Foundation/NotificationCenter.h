#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Notification.h"
#include "Platform/Foundation/Weak.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Object;

/// Named notifications with object and user info. Delivery is synchronous on the posting
/// thread, in the order observers were added, unless a block observer names an executor
/// (a queue) to run on. Observers are held weakly where they are objects. Any thread.
class PLATFORM_API NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    /// Runs a delivery elsewhere, e.g. `[](auto job) { mainQueue().async(std::move(job)); }`.
    using Executor = std::function<void(std::function<void()>)>;

    /// A block observer's registration: destroying or resetting it removes the observer.
    class PLATFORM_API Token {
    public:
        Token() = default;
        Token(Token&&) noexcept = default;
        Token& operator=(Token&& other) noexcept;
        ~Token();
        void reset();
        bool isActive() const noexcept;

    private:
        friend class NotificationCenter;
        Token(NotificationCenter* center, std::shared_ptr<void> entry) : _center(center), _entry(std::move(entry)) {}
        NotificationCenter* _center = nullptr;
        std::weak_ptr<void> _entry;
    };

    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    /// Calls `handler` for notifications named `name` (empty: every name) posted by `sender`
    /// (null: any sender) while `observer` lives; removed by `removeObserver(observer, …)`.
    void addObserver(Object& observer, Handler handler, std::string_view name, Object* sender = nullptr);
    /// A block observer; with an executor, each delivery runs through it.
    [[nodiscard]] Token addObserver(std::string_view name, Object* sender, Handler handler, Executor executor = {});
    /// Removes every registration of `observer`.
    void removeObserver(Object& observer);
    /// Removes the registrations of `observer` for `name` (empty: all) and `sender` (null: all).
    void removeObserver(Object& observer, std::string_view name, Object* sender = nullptr);

    void post(const Notification& notification);
    void post(std::string_view name, Object* sender = nullptr, ValueDictionary userInfo = {});

private:
    struct Entry;
    void remove(const std::function<bool(const Entry&)>& matches);

    std::mutex _lock;
    std::vector<std::shared_ptr<Entry>> _entries;
};

}  // namespace platform
