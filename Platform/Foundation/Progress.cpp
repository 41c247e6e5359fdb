/*
 * Keeps two atomic counts and works out the fraction and the indeterminate state from them at each
 * call, storing neither. The setters store a count while a change notice for its key is alive. The
 * class description ties both derived keys to both counts, because each is computed from the two.
 */
#include "Platform/Foundation/Progress.h"

namespace platform {

const ClassInfo& Progress::staticClassInfo()
{
    static const auto info = ClassInfo::describe<Progress>("Progress", Object::staticClassInfo())
                                 .property(kTotalUnitCount, &Progress::totalUnitCount, &Progress::setTotalUnitCount)
                                 .property(kCompletedUnitCount, &Progress::completedUnitCount,
                                           &Progress::setCompletedUnitCount)
                                 .readOnly(kFractionCompleted, &Progress::fractionCompleted)
                                 .readOnly(kIndeterminate, &Progress::isIndeterminate)
                                 .dependsOn(kFractionCompleted, {KeyPath(kTotalUnitCount.name()), KeyPath(kCompletedUnitCount.name())})
                                 .dependsOn(kIndeterminate, {KeyPath(kTotalUnitCount.name()), KeyPath(kCompletedUnitCount.name())});
    return info;
}

QB_REGISTER_CLASS(Progress);

Progress::Progress(std::int64_t total) : _total(total) {}

void Progress::setTotalUnitCount(std::int64_t total)
{
    // Declared before the store and alive until the function returns, so the change falls within
    // the notice's lifetime.
    const ChangeNotice notice(*this, kTotalUnitCount);
    _total.store(total, std::memory_order_release);
}

void Progress::setCompletedUnitCount(std::int64_t completed)
{
    const ChangeNotice notice(*this, kCompletedUnitCount);
    _completed.store(completed, std::memory_order_release);
}

double Progress::fractionCompleted() const noexcept
{
    // Each count is loaded once, so the checks and the division use the same numbers.
    const std::int64_t total = totalUnitCount(), completed = completedUnitCount();
    // Also keeps a total of 0 out of the division. With 5 of 20 units the result is 0.25.
    if (total <= 0 || completed < 0) return 0.0;
    return static_cast<double>(completed) / static_cast<double>(total);
}

bool Progress::isIndeterminate() const noexcept
{
    // A total of 0 is a known count, so it is not indeterminate although its fraction is 0 too.
    return totalUnitCount() < 0 || completedUnitCount() < 0;
}

}  // namespace platform
