#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

/// A destination of the share sheet of the program's own: it says what it is called, whether
/// it takes the shared items, collects them, then carries the share out and reports whether
/// it was done. Main thread.
class PLATFORM_API ShareActivity : public Object {
    QB_OBJECT(ShareActivity)
public:
    enum class Category : std::uint8_t { action, share };
    /// Hears once whether the share was carried out.
    using Completion = std::function<void(bool completed)>;

    virtual std::string activityType() const = 0;
    virtual std::string activityTitle() const = 0;
    /// The name of the activity's picture among the program's images.
    virtual std::string activityImageName() const = 0;
    virtual Category activityCategory() const { return Category::share; }
    /// Whether every one of `items` is of a kind the activity shares.
    virtual bool canPerformWithActivityItems(const ValueArray& items) const = 0;
    /// Collects `items` for the share.
    virtual void prepareWithActivityItems(const ValueArray& items) = 0;
    /// Carries the share out; ends with `activityDidFinish`.
    virtual void perform() = 0;

    void setCompletion(Completion completion) { _completion = std::move(completion); }
    /// Reports the share's end to the completion, once.
    void activityDidFinish(bool completed);

private:
    Completion _completion;
};

}  // namespace platform
