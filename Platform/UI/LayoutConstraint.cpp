/*
 * Stores a layout relation between two views' attributes and builds lists of such relations from a
 * compact text such as "V:|-10-[a]". Views are held weakly, so the accessors have to lock them and
 * changing the constant asks for layout only while an owner can still be reached. The text is
 * parsed by a single-use reader that moves one cursor forward; its helpers consume characters and
 * record a problem in a shared fault string, which the main loop tests before going on. Each
 * bracketed view yields its size constraints first, then the one tying it to what came before.
 */
#include "Platform/UI/LayoutConstraint.h"

#include "Platform/UI/View.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace platform {

Ref<View> LayoutConstraint::firstItem() const { return _first.lock(); }
Ref<View> LayoutConstraint::secondItem() const { return _second.lock(); }
Ref<View> LayoutConstraint::owner() const { return _owner.lock(); }

const ClassInfo& LayoutConstraint::staticClassInfo()
{
    static const auto info = ClassInfo::describe<LayoutConstraint>("LayoutConstraint", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(LayoutConstraint);

// Stores the arguments unchecked. `second` may be null, as for a fixed size, where the reader
// passes `Attribute::none` and a multiplier of 0. No owner is set here.
LayoutConstraint::LayoutConstraint(View* first, Attribute firstAttribute, Relation relation, View* second,
                                   Attribute secondAttribute, double multiplier, double constant, float priority)
    : _first(first), _second(second), _firstAttribute(firstAttribute), _secondAttribute(secondAttribute),
      _relation(relation), _multiplier(multiplier), _constant(constant), _priority(priority)
{
}

void LayoutConstraint::setConstant(double constant)
{
    // An unchanged value returns early, so setting the same constant repeatedly does not ask for
    // layout.
    if (_constant == constant) return;
    _constant = constant;
    if (const Ref<View> owner = _owner.lock()) owner->setNeedsLayout();
}

namespace {

using Attribute = LayoutConstraint::Attribute;
using Relation = LayoutConstraint::Relation;
using Views = std::map<std::string, Ref<View>, std::less<>>;
using Metrics = std::map<std::string, double, std::less<>>;

/// One term of a predicate list: "==300@750", ">=b", "10".
struct Predicate {
    Relation relation = Relation::equal;
    // Set for a number or a metric; empty when the term names a view.
    std::optional<double> constant;
    // Only a size can refer to a view: `readConnection` refuses a spacing whose first term has no
    // constant.
    Ref<View> view;
    float priority = LayoutConstraint::kPriorityRequired;
};

/// Reads a visual format left to right; the first fault ends it with an error.
class VisualFormatReader {
public:
    VisualFormatReader(std::string_view format, const Views& views, const Metrics& metrics)
        : _format(format), _views(views), _metrics(metrics)
    {
    }

    // For "V:|-10-[a(==100)]-5-[b]" the list is: a.height == 100, a.top == superview.top + 10,
    // b.top == a.bottom + 5.
    Result<LayoutConstraints> read()
    {
        bool horizontal = true;
        // Without a prefix the format is horizontal, as with "H:".
        if (_format.starts_with("H:")) _at = 2;
        else if (_format.starts_with("V:")) { _at = 2; horizontal = false; }
        const Attribute leading = horizontal ? Attribute::left : Attribute::top;
        const Attribute trailing = horizontal ? Attribute::right : Attribute::bottom;
        const Attribute size = horizontal ? Attribute::width : Attribute::height;

        LayoutConstraints constraints;
        Ref<View> previous;           // the view before the connection being read
        bool afterSuperview = false;  // a "|" came before it
        if (peek('|')) { ++_at; afterSuperview = true; }
        // An empty format never enters the loop and gives an empty list, not an error.
        while (_fault.empty() && _at < _format.size()) {
            std::optional<Predicate> spacing = readConnection();
            if (!_fault.empty()) break;
            if (peek('|')) {
                ++_at;
                // Reached by "||" or "|-|", where no view has been read whose superview could be
                // asked for.
                if (!previous) return fail("a superview edge needs a view before it");
                const double gap = spacing ? spacing->constant.value_or(0.0) : 0.0;
                const Ref<View> superview = previous->superview();
                if (!superview) return fail("the view before \"|\" has no superview");
                constraints.push_back(make<LayoutConstraint>(superview.get(), trailing, invert(spacing), previous.get(), trailing, 1.0,
                                                             gap, spacing ? spacing->priority : LayoutConstraint::kPriorityRequired));
                break;
            }
            if (!peek('[')) return fail("expected \"[\"");
            ++_at;
            const std::string name = readName();
            const auto found = _views.find(name);
            // A null entry in the map counts as a missing name.
            if (found == _views.end() || !found->second) return fail("no view named \"" + name + "\"");
            const Ref<View> view = found->second;
            if (peek('(')) {
                ++_at;
                for (const Predicate& predicate : readPredicates()) {
                    // "[b(==a)]" makes b's size equal to 1.0 times a's plus 0, while "[b(==100)]"
                    // has no second item and puts 100 in the constant.
                    if (predicate.view)
                        constraints.push_back(make<LayoutConstraint>(view.get(), size, predicate.relation, predicate.view.get(), size,
                                                                     1.0, predicate.constant.value_or(0.0), predicate.priority));
                    else
                        constraints.push_back(make<LayoutConstraint>(view.get(), size, predicate.relation, nullptr, Attribute::none,
                                                                     0.0, *predicate.constant, predicate.priority));
                }
                if (!_fault.empty()) break;
                if (!peek(')')) return fail("expected \")\"");
                ++_at;
            }
            if (!peek(']')) return fail("expected \"]\"");
            ++_at;
            // With no connection, "[a][b]" gives a gap of 0 at required priority, so b starts
            // where a ends.
            const double gap = spacing ? spacing->constant.value_or(0.0) : 0.0;
            const float priority = spacing ? spacing->priority : LayoutConstraint::kPriorityRequired;
            const Relation relation = spacing ? spacing->relation : Relation::equal;
            // The preceding view wins over the opening "|", since `afterSuperview` stays true for
            // the whole format and matters only for the first view.
            if (previous)
                constraints.push_back(make<LayoutConstraint>(view.get(), leading, relation, previous.get(), trailing, 1.0, gap, priority));
            else if (afterSuperview) {
                const Ref<View> superview = view->superview();
                if (!superview) return fail("\"" + name + "\" has no superview");
                constraints.push_back(make<LayoutConstraint>(view.get(), leading, relation, superview.get(), leading, 1.0, gap, priority));
            } else if (spacing)
                return fail("a spacing needs a view or an edge before it");
            // Moved on last, because the constraints above still need the view before this one.
            previous = view;
        }
        // Faults recorded by the helpers come out here; those found in this method have already
        // returned through `fail`, which adds the position.
        if (!_fault.empty()) return Error("visual format \"" + std::string(_format) + "\": " + _fault);
        return constraints;
    }

private:
    static Relation invert(const std::optional<Predicate>& spacing)
    {
        if (!spacing) return Relation::equal;
        return static_cast<Relation>(-static_cast<int>(spacing->relation));
    }

    Result<LayoutConstraints> fail(std::string fault)
    {
        _fault = std::move(fault);
        return Error("visual format \"" + std::string(_format) + "\": " + _fault + " at " + std::to_string(_at));
    }

    bool peek(char c) const { return _at < _format.size() && _format[_at] == c; }

    std::string readName()
    {
        const std::size_t start = _at;
        while (_at < _format.size() && (std::isalnum(static_cast<unsigned char>(_format[_at])) || _format[_at] == '_')) ++_at;
        return std::string(_format.substr(start, _at - start));
    }

    /// A connection before a view or an edge: none (the items touch), "-" (standard spacing),
    /// "-10-", "-(>=10@750)-".
    std::optional<Predicate> readConnection()
    {
        if (!peek('-')) return std::nullopt;
        ++_at;
        // A lone dash must be recognised before a predicate is tried, which would fault on "[" or
        // "|".
        if (peek('[') || peek('|')) return Predicate{Relation::equal, kStandard, nullptr, LayoutConstraint::kPriorityRequired};
        std::vector<Predicate> predicates;
        if (peek('(')) {
            ++_at;
            predicates = readPredicates();
            if (!peek(')')) { _fault = "expected \")\""; return std::nullopt; }
            ++_at;
        } else {
            predicates.push_back(readPredicate());
        }
        // The closing dash is required, so "-10[b]" is a fault.
        if (!peek('-')) { _fault = "expected \"-\""; return std::nullopt; }
        ++_at;
        if (predicates.empty() || !predicates.front().constant) { _fault = "a spacing needs a number"; return std::nullopt; }
        return predicates.front();
    }

    std::vector<Predicate> readPredicates()
    {
        std::vector<Predicate> predicates;
        while (_fault.empty()) {
            // At least one term is demanded, so "()" faults instead of giving an empty list.
            predicates.push_back(readPredicate());
            if (!peek(',')) break;
            ++_at;
        }
        return predicates;
    }

    Predicate readPredicate()
    {
        Predicate predicate;
        if (_format.substr(_at).starts_with("==")) _at += 2;
        else if (_format.substr(_at).starts_with(">=")) { _at += 2; predicate.relation = Relation::greaterThanOrEqual; }
        else if (_format.substr(_at).starts_with("<=")) { _at += 2; predicate.relation = Relation::lessThanOrEqual; }
        // Numbers are tried before names, and no operator means equality: "300@750" gives constant
        // 300 with priority 750.
        if (std::optional<double> number = readNumber()) predicate.constant = number;
        else {
            const std::string name = readName();
            // A metric hides a view of the same name.
            if (const auto metric = _metrics.find(name); metric != _metrics.end()) predicate.constant = metric->second;
            else if (const auto view = _views.find(name); view != _views.end()) predicate.view = view->second;
            else _fault = name.empty() ? "expected a number, a metric or a view" : "no metric or view named \"" + name + "\"";
        }
        if (peek('@')) {
            ++_at;
            // A priority must be written as a number; metric names are not looked up here.
            if (const std::optional<double> priority = readNumber()) predicate.priority = static_cast<float>(*priority);
            else _fault = "expected a priority";
        }
        return predicate;
    }

    std::optional<double> readNumber()
    {
        const char* begin = _format.data() + _at;
        const char* end = _format.data() + _format.size();
        // The first character is checked because `from_chars` also accepts "inf" and "nan", and
        // would take the start of a name such as "info" for a number.
        if (begin == end || !(std::isdigit(static_cast<unsigned char>(*begin)) || *begin == '-' || *begin == '.')) return std::nullopt;
        double number = 0.0;
        const auto [stop, error] = std::from_chars(begin, end, number);
        // The cursor has not moved, so an out-of-range number such as "1e999" is then looked up as
        // a name by `readPredicate`.
        if (error != std::errc()) return std::nullopt;
        _at += static_cast<std::size_t>(stop - begin);
        return number;
    }

    static constexpr double kStandard = LayoutConstraint::kStandardSpacing;
    // The text and both maps are borrowed, so they must outlive the reader.
    std::string_view _format;
    const Views& _views;
    const Metrics& _metrics;
    // Never passes the end of the format, as it advances only over characters already matched;
    // `substr(_at)` would throw beyond it.
    std::size_t _at = 0;
    // Empty means no fault so far.
    std::string _fault;
};

}  // namespace

// The reader lives only for this call, so the arguments need not outlast it. The constraints are
// returned without an owner being set.
Result<LayoutConstraints> LayoutConstraint::constraintsWithVisualFormat(std::string_view format, const Views& views,
                                                                        const Metrics& metrics)
{
    return VisualFormatReader(format, views, metrics).read();
}

}  // namespace platform
