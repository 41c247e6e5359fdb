#pragma once
#include "Platform/Foundation/Ref.h"

namespace platform {
class ViewController;
}  // namespace platform

/// Presents screens without stacking one presentation on another. Class operations only;
/// main thread.
class QBViewControllerPresentation {
public:
    QBViewControllerPresentation() = delete;

    /// `presenter` presents `controller` modally unless it presents one already; then one
    /// warning line names both and nothing changes. True when it shows.
    static bool safelyPresentModalViewControllerAnimated(platform::ViewController& presenter,
                                                         const platform::Ref<platform::ViewController>& controller,
                                                         bool animated);
};
