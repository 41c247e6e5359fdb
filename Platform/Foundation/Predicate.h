#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// A condition on objects or dictionaries: the value at a key path compared with a given
/// value, or such conditions joined by and, or and not. Built in code only; there is no
/// text form to parse, so outside text can only ever be a compared value. A cheap immutable
/// value; evaluating it may run on any thread that may read the evaluated objects.
class PLATFORM_API Predicate {
public:
    enum class Comparison : std::uint8_t {
        equal,       ///< equal values (numbers across kinds, texts exactly)
        contains,    ///< the text contains the given text, ignoring case and accents
        beginsWith,  ///< the text begins with the given text, ignoring case and accents
    };

    /// `path` of the evaluated object compared with `value`.
    static Predicate comparing(KeyPath path, Comparison comparison, Value value);
    static Predicate equal(KeyPath path, Value value) { return comparing(std::move(path), Comparison::equal, std::move(value)); }
    static Predicate contains(KeyPath path, std::string_view text);
    static Predicate beginsWith(KeyPath path, std::string_view text);
    /// True when every one of `predicates` holds (true for none).
    static Predicate all(std::vector<Predicate> predicates);
    /// True when at least one of `predicates` holds (false for none).
    static Predicate any(std::vector<Predicate> predicates);
    static Predicate negation(Predicate predicate);

    /// Whether `target` (an object, a dictionary) meets the condition.
    bool evaluate(const Value& target) const;

    /// Whether both are the same predicate object (copies of one made predicate), not merely
    /// equal conditions.
    bool isSameObject(const Predicate& other) const noexcept { return _node == other._node; }
    /// The text as `contains` and `beginsWith` compare it: accents taken off, case folded.
    static std::string foldedForComparison(std::string_view text);

private:
    struct Node;
    explicit Predicate(std::shared_ptr<const Node> node) : _node(std::move(node)) {}
    std::shared_ptr<const Node> _node;
};

}  // namespace platform
