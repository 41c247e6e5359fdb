#pragma once
#include "Platform/UI/LayoutConstraint.h"

namespace platform {

class View;

/// Solves the constraints a view holds into the frames of the views they name (the view's
/// descendants, placed in their own superviews). The view's own bounds are given. On each axis
/// a view's leading edge, trailing edge, size and centre follow from any two of them; the
/// solver applies, highest priority first, every constraint that fixes an unknown from known
/// values, gives a view whose size stays open its fitting size (`sizeThatFits`) and goes on; a
/// constraint that contradicts what is fixed already is left out, as is one whose views stay
/// unknown. A view with no position keeps its own. Inequalities are solved as equalities: the
/// screens use them only at their bound. Main thread.
class LayoutSolver {
public:
    static void solve(View& container, const LayoutConstraints& constraints);
};

}  // namespace platform
