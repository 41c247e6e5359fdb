#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/EdgeInsets.h"

namespace platform {

/// A view that scrolls its content up and down, with room above and below the content that
/// scrolling can reach: the tables and the grids. A refresh control on one makes its room
/// there. Main thread.
class PLATFORM_API VerticalScrolling {
public:
    virtual ~VerticalScrolling() = default;
    /// Room above and below the content (left and right unused).
    virtual const EdgeInsets& contentInset() const noexcept = 0;
    virtual void setContentInset(EdgeInsets inset) = 0;
    /// How far the content is scrolled, in points from its top.
    virtual double contentOffset() const = 0;
    virtual void setContentOffset(double offset) = 0;
};

}  // namespace platform
