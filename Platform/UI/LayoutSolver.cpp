/*
 * Turns a container's constraints into view frames by filling in unknowns one at a time, not by
 * solving the relations together. The container's bounds are the first known values; a constraint
 * with one unknown side then fixes that side, and the view's span derives what follows on that
 * axis. When no constraint can do more, open sizes are taken from the fitting sizes and the
 * constraints are tried again. Frames are written at the end, from whatever is known by then.
 */
#include "Platform/UI/LayoutSolver.h"

#include "Platform/UI/View.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace platform {

namespace {

using Attribute = LayoutConstraint::Attribute;

/// What is known of one view on one axis.
struct SolverSpan {
    std::optional<double> low, high, size, centre;

    /// Fills in what two known values give; false when nothing could be added.
    void complete()
    {
        // One pass can miss a value whose inputs are found further down. With centre 50 and size
        // 20, the first pass finds low 40 after the line for high has run; the second gives high
        // 60.
        for (int pass = 0; pass < 2; ++pass) {
            if (low && high && !size) size = *high - *low;
            if (low && size && !high) high = *low + *size;
            if (high && size && !low) low = *high - *size;
            if (centre && size && !low) low = *centre - *size / 2.0;
            if (centre && low && !size) size = 2.0 * (*centre - *low);
            if (centre && high && !size) size = 2.0 * (*high - *centre);
            if (low && high && !centre) centre = (*low + *high) / 2.0;
            if (low && size && !centre) centre = *low + *size / 2.0;
        }
    }
};

struct SolverItem {
    std::array<SolverSpan, 2> axes;  // horizontal, vertical
    bool isContainer = false;
};

int solverAxisOf(Attribute attribute)
{
    switch (attribute) {
    case Attribute::top: case Attribute::bottom: case Attribute::height: case Attribute::centerY: return 1;
    default: return 0;
    }
}

std::optional<double>& solverSlot(SolverItem& item, Attribute attribute)
{
    SolverSpan& span = item.axes[static_cast<std::size_t>(solverAxisOf(attribute))];
    switch (attribute) {
    case Attribute::left: case Attribute::top: return span.low;
    case Attribute::right: case Attribute::bottom: return span.high;
    case Attribute::width: case Attribute::height: return span.size;
    default: return span.centre;
    }
}

// Centres count as edges here, since they are positions and shift with the coordinate system as
// well.
bool solverIsEdge(Attribute attribute)
{
    return attribute != Attribute::width && attribute != Attribute::height && attribute != Attribute::none;
}

class SolverState {
public:
    explicit SolverState(View& container) : _container(container)
    {
        SolverItem& own = _items[&container];
        own.isContainer = true;
        const Rect bounds = container.bounds();
        own.axes[0] = SolverSpan{0.0, bounds.width, bounds.width, bounds.width / 2.0};
        own.axes[1] = SolverSpan{0.0, bounds.height, bounds.height, bounds.height / 2.0};
    }

    /// Edges of a view in the container's coordinates go through the view's superview when
    /// that is not the container; sizes need no conversion.
    double offset(View& view, int axis) const
    {
        const Ref<View> superview = view.superview();
        if (!superview || superview.get() == &_container) return 0.0;
        const Point origin = superview->convertPointToView({0.0, 0.0}, &_container);
        return axis == 0 ? origin.x : origin.y;
    }

    std::optional<double> value(View& view, Attribute attribute)
    {
        if (attribute == Attribute::none) return 0.0;
        std::optional<double>& known = solverSlot(_items[&view], attribute);
        return known;
    }

    bool apply(const LayoutConstraint& constraint)
    {
        const Ref<View> first = constraint.firstItem();
        const Ref<View> second = constraint.secondItem();
        if (!first) return false;
        const Attribute a = constraint.firstAttribute(), b = constraint.secondAttribute();
        // This reference must survive the lookup of the second view below, which may add an entry:
        // a std::map keeps references valid on insertion.
        std::optional<double>& left = solverSlot(_items[first.get()], a);
        std::optional<double> right = second ? value(*second, b) : std::optional<double>(0.0);
        // Without a second view the right side and the multiplier are both 0, so a width of 300
        // comes out as 0 × 0 + 300.
        const double m = second ? constraint.multiplier() : 0.0;
        if (right && !left) {
            left = *right * m + constraint.constant();
            // Moves the value from the second view's coordinates to the first's. If the second
            // sits in the container and the first in a superview at x 20, an edge at 100 becomes
            // 100 - 20 = 80, with a constant of 0.
            if (second && solverIsEdge(a) && solverIsEdge(b)) *left += edgeShift(*second, *first, solverAxisOf(a));
            _items[first.get()].axes[static_cast<std::size_t>(solverAxisOf(a))].complete();
            return true;
        }
        // The same relation read backwards; a multiplier of 0 would divide by zero and tells
        // nothing of the second view. With left 50, constant 10 and multiplier 2 the second value
        // is 20.
        if (left && second && !right && m != 0.0) {
            double solved = (*left - constraint.constant()) / m;
            if (solverIsEdge(a) && solverIsEdge(b)) solved += edgeShift(*first, *second, solverAxisOf(a));
            solverSlot(_items[second.get()], b) = solved;
            _items[second.get()].axes[static_cast<std::size_t>(solverAxisOf(b))].complete();
            return true;
        }
        return false;
    }

    /// The difference between `from`'s and `to`'s coordinate origins along `axis`: edges are
    /// kept in each view's own superview's coordinates.
    double edgeShift(View& from, View& to, int axis) const
    {
        return origin(from, axis) - origin(to, axis);
    }

    double origin(View& view, int axis) const
    {
        if (&view == &_container) return 0.0;
        return offset(view, axis);
    }

    /// Gives every named view whose size is open on an axis its fitting size; true when one got it.
    bool fitOpenSizes()
    {
        bool changed = false;
        for (auto& [view, item] : _items) {
            if (item.isContainer) continue;
            const Size fitting = view->sizeThatFits(view->bounds().size());
            for (int axis = 0; axis < 2; ++axis) {
                SolverSpan& span = item.axes[static_cast<std::size_t>(axis)];
                if (span.size) continue;
                span.size = axis == 0 ? fitting.width : fitting.height;
                // A fitted size may complete the span: low 10 and width 40 give high 50 and centre
                // 30, which other constraints can then use.
                span.complete();
                changed = true;
            }
        }
        return changed;
    }

    void place()
    {
        for (auto& [view, item] : _items) {
            if (item.isContainer) continue;
            const Rect current = view->frame();
            const SolverSpan& h = item.axes[0];
            const SolverSpan& v = item.axes[1];
            // Low and size are enough, as complete() has worked them out where two values were
            // known; what is still unknown keeps its present value.
            const Rect frame{h.low.value_or(current.x), v.low.value_or(current.y), h.size.value_or(current.width),
                             v.size.value_or(current.height)};
            if (frame != current) view->setFrame(frame);
        }
    }

    void note(const LayoutConstraint& constraint)
    {
        // The index alone creates an empty entry, so a view is fitted and placed even if no
        // constraint on it can be applied.
        if (const Ref<View> first = constraint.firstItem()) _items[first.get()];
        if (const Ref<View> second = constraint.secondItem()) _items[second.get()];
    }

private:
    View& _container;
    std::map<View*, SolverItem> _items;
};

}  // namespace

void LayoutSolver::solve(View& container, const LayoutConstraints& constraints)
{
    if (constraints.empty()) return;
    SolverState solution(container);
    std::vector<const LayoutConstraint*> open;
    open.reserve(constraints.size());
    for (const Ref<LayoutConstraint>& constraint : constraints) {
        solution.note(*constraint);
        open.push_back(constraint.get());
    }
    // Stable, so constraints of equal priority are tried in the order they were given.
    std::stable_sort(open.begin(), open.end(),
                     [](const LayoutConstraint* a, const LayoutConstraint* b) { return a->priority() > b->priority(); });
    for (;;) {
        // The highest-priority constraint that fixes something is applied first, so that a lower
        // one never takes a value a higher one would have given.
        bool progressed = false;
        for (auto it = open.begin(); it != open.end(); ++it) {
            if (solution.apply(**it)) {
                // Erasing invalidates the iterator, and the search must start at the top again,
                // since the new value may have opened a constraint of higher priority.
                open.erase(it);
                progressed = true;
                break;
            }
        }
        if (progressed) continue;
        // The loop ends because each application removes a constraint, and once the sizes are
        // filled a further call finds none open.
        if (!solution.fitOpenSizes()) break;
    }
    solution.place();
}

}  // namespace platform
