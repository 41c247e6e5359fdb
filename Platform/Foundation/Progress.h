#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"

#include <atomic>
#include <cstdint>

namespace platform {

/// How far a piece of work has come: completed units out of a total. A negative total or
/// completed count means nobody knows yet (indeterminate). Observable under
/// "completedUnitCount", "totalUnitCount", "fractionCompleted" and "indeterminate"; the
/// notices go out on the thread that changes a count. Counted; any thread.
class PLATFORM_API Progress final : public Object {
    QB_OBJECT(Progress)
public:
    static inline const Key kTotalUnitCount{"totalUnitCount"};
    static inline const Key kCompletedUnitCount{"completedUnitCount"};
    static inline const Key kFractionCompleted{"fractionCompleted"};
    static inline const Key kIndeterminate{"indeterminate"};

    /// A progress of `total` units with none completed; indeterminate by default.
    explicit Progress(std::int64_t total = -1);

    std::int64_t totalUnitCount() const noexcept { return _total.load(std::memory_order_acquire); }
    void setTotalUnitCount(std::int64_t total);
    std::int64_t completedUnitCount() const noexcept { return _completed.load(std::memory_order_acquire); }
    void setCompletedUnitCount(std::int64_t completed);

    /// Completed over total, from 0 to 1 while the counts are known; 0 when the total is 0 or
    /// unknown, and more than 1 when more was completed than planned.
    double fractionCompleted() const noexcept;
    bool isIndeterminate() const noexcept;

private:
    std::atomic<std::int64_t> _total;
    std::atomic<std::int64_t> _completed{0};
};

}  // namespace platform
