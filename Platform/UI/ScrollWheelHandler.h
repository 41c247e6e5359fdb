#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Point.h"

namespace platform {

/// A view that answers the mouse wheel. The window offers a turn of the wheel to the view
/// under the pointer and on along its superviews, to each that is one of these, until one
/// takes it. Main thread.
class PLATFORM_API ScrollWheelHandler {
public:
    virtual ~ScrollWheelHandler() = default;
    /// The wheel turned by `steps` notches (positive away from the user) over `point` of the
    /// view; true when the view took it.
    virtual bool scrollWheel(Point point, double steps) = 0;
};

}  // namespace platform
