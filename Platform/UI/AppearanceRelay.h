#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"

namespace platform {

class ViewController;

/// Passes a container's own appearing and disappearing on to the child it shows now, through
/// the child's transitions: a child that appears already is not told again, one that has not
/// appeared is not told it disappears, and a did passes only a will that went before it. Each
/// call names the child shown now; none does nothing. Main thread.
class PLATFORM_API AppearanceRelay {
public:
    /// The child last told has appeared and not been told it disappears since.
    bool hasAppeared() const;

    void willAppear(ViewController* child, bool animated);
    void didAppear(ViewController* child, bool animated);
    void willDisappear(ViewController* child, bool animated);
    void didDisappear(ViewController* child, bool animated);

private:
    Weak<ViewController> _told;
};

}  // namespace platform
