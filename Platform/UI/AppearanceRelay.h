#pragma once
#include "Platform/Foundation/Export.h"

namespace platform {

class ViewController;

/// Passes a container's own appearing and disappearing on to the child it shows, once: a
/// child the container's own transitions have told already (`shown`) is not told again when
/// the container appears, and one that has not appeared is not told it disappears. Each call
/// names the child shown now; none does nothing. Main thread.
class PLATFORM_API AppearanceRelay {
public:
    /// The container's transitions told the child it appeared (true) or left (false).
    void shown(bool appeared) noexcept { _appeared = appeared; }
    bool hasAppeared() const noexcept { return _appeared; }

    void willAppear(ViewController* child, bool animated);
    void didAppear(ViewController* child, bool animated);
    void willDisappear(ViewController* child, bool animated);
    void didDisappear(ViewController* child, bool animated);

private:
    bool _appeared = false;
    bool _appearing = false;
    bool _disappearing = false;
};

}  // namespace platform
