#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/EdgeInsets.h"

namespace platform {

class View;

/// The scrolling of whichever list a view is, a table or a grid: the room kept above and below
/// the content and how far it is scrolled (vertically; both lists scroll only so). A view that
/// is neither reads 0 and ignores what it is given. Main thread.
class PLATFORM_API ScrollableContent {
public:
    static bool isScrollable(const View& view);
    static EdgeInsets contentInset(const View& view);
    static void setContentInset(View& view, EdgeInsets inset);
    /// In points from the top; scrolled to the top it is minus the top inset.
    static double contentOffset(const View& view);
    /// As far as the content allows.
    static void setContentOffset(View& view, double offset);
};

}  // namespace platform
