/*
 * Builds trees of conditions and evaluates them against a value. Each factory fills a fresh Node
 * and then hands it over as a pointer to const, so copies of a predicate share one tree that no
 * longer changes. Evaluation walks the tree recursively down to comparisons, which look up their
 * key path in the target. For text comparisons the given text is folded once at building and the
 * found text at each evaluation, both by the same function.
 */
#include "Platform/Foundation/Predicate.h"

#include "Platform/Foundation/KeyValueCoding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace platform {

// The kind decides which fields count: a comparison uses the path, comparison, value and folded
// text, the other kinds only the operands.
struct Predicate::Node {
    enum class Kind : std::uint8_t { comparison, all, any, negation } kind = Kind::comparison;
    KeyPath path;
    Comparison comparison = Comparison::equal;
    Value value;
    std::string foldedText;  // the compared text, folded once
    std::vector<Predicate> operands;
};

Predicate Predicate::comparing(KeyPath path, Comparison comparison, Value value)
{
    auto node = std::make_shared<Node>();
    node->path = std::move(path);
    node->comparison = comparison;
    // Has to run before the value is moved away below. An equal comparison uses the value itself,
    // so its folded text stays empty.
    if (comparison != Comparison::equal) node->foldedText = foldedForComparison(value.toString());
    node->value = std::move(value);
    return Predicate(std::move(node));
}

Predicate Predicate::contains(KeyPath path, std::string_view text)
{
    return comparing(std::move(path), Comparison::contains, Value(text));
}

Predicate Predicate::beginsWith(KeyPath path, std::string_view text)
{
    return comparing(std::move(path), Comparison::beginsWith, Value(text));
}


Predicate Predicate::all(std::vector<Predicate> predicates)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::all;
    node->operands = std::move(predicates);
    return Predicate(std::move(node));
}

Predicate Predicate::any(std::vector<Predicate> predicates)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::any;
    node->operands = std::move(predicates);
    return Predicate(std::move(node));
}

Predicate Predicate::negation(Predicate predicate)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::negation;
    node->operands.push_back(std::move(predicate));
    return Predicate(std::move(node));
}

bool Predicate::evaluate(const Value& target) const
{
    const Node& node = *_node;
    switch (node.kind) {
    case Node::Kind::all:
        return std::all_of(node.operands.begin(), node.operands.end(), [&](const Predicate& p) { return p.evaluate(target); });
    case Node::Kind::any:
        return std::any_of(node.operands.begin(), node.operands.end(), [&](const Predicate& p) { return p.evaluate(target); });
    case Node::Kind::negation:
        // There is exactly one operand here, put in by negation(), so front() is valid.
        return !node.operands.front().evaluate(target);
    case Node::Kind::comparison:
        break;
    }
    const Value found = valueForKeyPathOfValue(target, node.path);
    if (node.comparison == Comparison::equal) return found == node.value;
    // Only the given value is turned into text, not the found one: the number 15 does not contain
    // "5", and a negation around that comparison holds.
    if (!found.isString()) return false;
    const std::string folded = foldedForComparison(found.asString());
    if (node.comparison == Comparison::beginsWith) return folded.starts_with(node.foldedText);
    // An empty folded text is found at position 0, so it matches any text.
    return folded.find(node.foldedText) != std::string::npos;
}

// Decomposes, drops the accents, then folds case: "É" becomes "E" plus a combining accent, then
// "E", then "e". When ICU reports a failure the text comes back unfolded.
std::string Predicate::foldedForComparison(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decomposing = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    const icu::UnicodeString decomposed = decomposing->normalize(source, status);
    if (U_FAILURE(status)) return std::string(text);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
        // Steps by whole code points: a character outside the basic plane takes two UTF-16 units,
        // and stepping by one would land in the middle of it.
        i += U16_LENGTH(c);
    }
    bare.foldCase(U_FOLD_CASE_DEFAULT);
    std::string folded;
    bare.toUTF8String(folded);
    return folded;
}

}  // namespace platform
