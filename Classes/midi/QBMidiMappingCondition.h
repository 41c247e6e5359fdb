#pragma once
#include "Platform/Foundation/Result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

/// The activation condition of a mapping, compiled from its "condition" text. The language
/// is small on purpose: the names "modifier1" … "modifier9" (the control model's modifier
/// state), whole numbers, the comparisons == (or =), !=, <, <=, >, >=, the words AND, OR and
/// NOT (or &&, || and !), parentheses, TRUEPREDICATE and FALSEPREDICATE; a name alone is true
/// when it is not 0. Nothing else: no calls, no key paths. Main thread.
class QBMidiMappingCondition {
public:
    /// The values of "modifier1" … "modifier9" (index 0 is "modifier1").
    using ModifierState = std::array<std::int64_t, 9>;

    /// The compiled condition, or why the text is not one.
    static platform::Result<QBMidiMappingCondition> parse(std::string_view text);
    /// The condition that always holds.
    static QBMidiMappingCondition alwaysTrue();

    bool evaluate(const ModifierState& state) const;

    struct Node;

private:
    explicit QBMidiMappingCondition(std::shared_ptr<const Node> root) : m_root(std::move(root)) {}
    std::shared_ptr<const Node> m_root;
};
