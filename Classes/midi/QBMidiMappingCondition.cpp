/*
 * Turns the text of a mapping's condition into a tree and evaluates that tree against the modifier
 * state. `parse` checks the length, cuts the text into tokens and gives them to a recursive
 * descent parser, which builds the nodes from the leaves up. The first error at any stage ends the
 * work and is returned instead of a condition. Names are resolved to modifier indexes while
 * parsing, so evaluation only walks the finished nodes and needs no text.
 */
#include "Classes/midi/QBMidiMappingCondition.h"

#include <cctype>
#include <charconv>
#include <variant>
#include <vector>

namespace {

// Conditions are a handful of comparisons; deeper or longer text is refused, so that no
// file can make the parser recurse or work without bound.
constexpr int kMaximumConditionDepth = 32;
// Also bounds what the depth limit does not count: each further term of an AND or OR chain puts
// one more level on the left side of the tree, and `evaluate` recurses through it.
constexpr std::size_t kMaximumConditionLength = 1024;

enum class ConditionOperator : std::uint8_t { equal, notEqual, less, lessOrEqual, greater, greaterOrEqual };

}  // namespace

// One node of the tree; `kind` decides which fields are read. A constant uses `constant`, a
// comparison uses `left`, `right` and `comparison`, AND and OR use both children, and a negation
// uses `first` alone and leaves `second` null.
struct QBMidiMappingCondition::Node {
    // An operand: a modifier's index 0 … 8, or a number.
    struct Operand {
        // Any value from 0 up selects a modifier and makes `number` irrelevant; -1 means the
        // operand is the number itself.
        int modifier = -1;
        std::int64_t number = 0;
        std::int64_t valueIn(const ModifierState& state) const { return modifier >= 0 ? state[static_cast<std::size_t>(modifier)] : number; }
    };
    enum class Kind : std::uint8_t { constant, comparison, conjunction, disjunction, negation } kind = Kind::constant;
    bool constant = true;
    Operand left, right;
    // Together with the default right operand, the number 0, this gives a name standing alone its
    // meaning: "modifier3" is true when `state[2]` is not 0.
    ConditionOperator comparison = ConditionOperator::notEqual;
    std::shared_ptr<const Node> first, second;

    bool evaluate(const ModifierState& state) const
    {
        switch (kind) {
        case Kind::constant: return constant;
        case Kind::conjunction: return first->evaluate(state) && second->evaluate(state);
        case Kind::disjunction: return first->evaluate(state) || second->evaluate(state);
        case Kind::negation: return !first->evaluate(state);
        case Kind::comparison: break;
        }
        const std::int64_t a = left.valueIn(state);
        const std::int64_t b = right.valueIn(state);
        switch (comparison) {
        case ConditionOperator::equal: return a == b;
        case ConditionOperator::notEqual: return a != b;
        case ConditionOperator::less: return a < b;
        case ConditionOperator::lessOrEqual: return a <= b;
        case ConditionOperator::greater: return a > b;
        case ConditionOperator::greaterOrEqual: return a >= b;
        }
        return false;
    }
};

namespace {

using Node = QBMidiMappingCondition::Node;
using NodeRef = std::shared_ptr<const Node>;

// `text` is filled for words, `number` for numbers and `op` for comparison signs; in other tokens
// they keep values that carry no meaning. The default kind is `end`, which the tokenizer relies on
// for its last token.
struct ConditionToken {
    enum class Kind : std::uint8_t { end, name, number, op, open, close, andWord, orWord, notWord, trueWord, falseWord } kind = Kind::end;
    std::string text;
    std::int64_t number = 0;
    ConditionOperator op = ConditionOperator::equal;
};

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Skips white space and reads one token at a time, without checking whether the tokens fit
// together; that is the parser's task.
platform::Result<std::vector<ConditionToken>> tokenizeCondition(std::string_view text)
{
    std::vector<ConditionToken> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        ConditionToken token;
        if (c == '(' || c == ')') {
            token.kind = c == '(' ? ConditionToken::Kind::open : ConditionToken::Kind::close;
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            // A minus sign belongs to a number only when a digit follows, and there is no
            // arithmetic. "modifier1-1" becomes a name and the number -1, which the parser refuses
            // as unexpected text.
            std::size_t end = i + 1;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
            // Digits that do not fit 64 signed bits are an error here and are not cut to the
            // nearest limit: 9223372036854775808 is refused.
            const auto [stop, error] = std::from_chars(text.data() + i, text.data() + end, token.number);
            if (error != std::errc() || stop != text.data() + end) return platform::Error("the number '" + std::string(text.substr(i, end - i)) + "' is out of range");
            token.kind = ConditionToken::Kind::number;
            i = end;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t end = i;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
            token.text = std::string(text.substr(i, end - i));
            i = end;
            // Keywords match in any case, but only as whole words: "ORmodifier2" is a single name,
            // which `operand` later rejects as unknown.
            if (equalsIgnoringCase(token.text, "AND")) token.kind = ConditionToken::Kind::andWord;
            else if (equalsIgnoringCase(token.text, "OR")) token.kind = ConditionToken::Kind::orWord;
            else if (equalsIgnoringCase(token.text, "NOT")) token.kind = ConditionToken::Kind::notWord;
            else if (equalsIgnoringCase(token.text, "TRUEPREDICATE")) token.kind = ConditionToken::Kind::trueWord;
            else if (equalsIgnoringCase(token.text, "FALSEPREDICATE")) token.kind = ConditionToken::Kind::falseWord;
            else token.kind = ConditionToken::Kind::name;
        } else {
            const std::string_view rest = text.substr(i);
            struct Spelling {
                std::string_view text;
                ConditionToken::Kind kind;
                ConditionOperator op;
            };
            // The first match wins, so a longer spelling must stand before its own prefix. With
            // "<" ahead of "<=", the text "<=" would become two tokens and the comparison would
            // fail to parse.
            static constexpr Spelling kSpellings[] = {
                {"&&", ConditionToken::Kind::andWord, {}}, {"||", ConditionToken::Kind::orWord, {}},
                {"==", ConditionToken::Kind::op, ConditionOperator::equal}, {"!=", ConditionToken::Kind::op, ConditionOperator::notEqual},
                {"<>", ConditionToken::Kind::op, ConditionOperator::notEqual}, {"<=", ConditionToken::Kind::op, ConditionOperator::lessOrEqual},
                {"=<", ConditionToken::Kind::op, ConditionOperator::lessOrEqual}, {">=", ConditionToken::Kind::op, ConditionOperator::greaterOrEqual},
                {"=>", ConditionToken::Kind::op, ConditionOperator::greaterOrEqual}, {"=", ConditionToken::Kind::op, ConditionOperator::equal},
                {"<", ConditionToken::Kind::op, ConditionOperator::less}, {">", ConditionToken::Kind::op, ConditionOperator::greater},
                {"!", ConditionToken::Kind::notWord, {}}};
            const Spelling* found = nullptr;
            for (const Spelling& spelling : kSpellings)
                if (rest.starts_with(spelling.text)) {
                    found = &spelling;
                    break;
                }
            if (!found) return platform::Error("unexpected character '" + std::string(1, c) + "'");
            token.kind = found->kind;
            token.op = found->op;
            i += found->text.size();
        }
        tokens.push_back(std::move(token));
    }
    // The closing `end` token lets the parser look ahead without checking bounds. It is added even
    // for empty text.
    tokens.push_back({});
    return tokens;
}

// Each method handles one level of binding and calls the next tighter one: OR, then AND, then NOT,
// then a comparison or parenthesis. "modifier1 OR modifier2 AND NOT modifier3" therefore becomes
// OR(modifier1, AND(modifier2, NOT modifier3)).
class ConditionParser {
public:
    explicit ConditionParser(std::vector<ConditionToken> tokens) : m_tokens(std::move(tokens)) {}

    platform::Result<NodeRef> parseWhole()
    {
        auto node = disjunction(0);
        if (!node) return node;
        // Catches what a complete condition leaves over, such as a stray ")" or the second sign in
        // "1 < modifier1 < 5".
        if (peek().kind != ConditionToken::Kind::end) return platform::Error("unexpected text after the condition");
        return node;
    }

private:
    const ConditionToken& peek() const { return m_tokens[m_position]; }
    // Has no bounds check. It stays within the tokens because a caller that takes the `end` token
    // returns an error at once, and every level above passes that error on without reading
    // further.
    const ConditionToken& next() { return m_tokens[m_position++]; }

    static NodeRef join(Node::Kind kind, NodeRef first, NodeRef second)
    {
        auto node = std::make_shared<Node>();
        node->kind = kind;
        node->first = std::move(first);
        node->second = std::move(second);
        return node;
    }

    platform::Result<NodeRef> disjunction(int depth)
    {
        auto left = conjunction(depth);
        if (!left) return left;
        NodeRef node = *left;
        // A loop rather than recursion, so chains group to the left and `depth` stays the same for
        // each term.
        while (peek().kind == ConditionToken::Kind::orWord) {
            next();
            auto right = conjunction(depth);
            if (!right) return right;
            node = join(Node::Kind::disjunction, node, *right);
        }
        return node;
    }

    platform::Result<NodeRef> conjunction(int depth)
    {
        auto left = negation(depth);
        if (!left) return left;
        NodeRef node = *left;
        while (peek().kind == ConditionToken::Kind::andWord) {
            next();
            auto right = negation(depth);
            if (!right) return right;
            node = join(Node::Kind::conjunction, node, *right);
        }
        return node;
    }

    platform::Result<NodeRef> negation(int depth)
    {
        // Parentheses and NOT both raise `depth` and both lead back here, so this one check covers
        // them. The outermost level is 0: 32 nested parentheses pass and the 33rd is refused.
        if (depth > kMaximumConditionDepth) return platform::Error("the condition is nested too deeply");
        if (peek().kind != ConditionToken::Kind::notWord) return primary(depth);
        next();
        auto operand = negation(depth + 1);
        if (!operand) return operand;
        // The operand is a whole comparison, so "NOT modifier1 = 2" negates the comparison and not
        // the modifier.
        return join(Node::Kind::negation, *operand, nullptr);
    }

    platform::Result<NodeRef> primary(int depth)
    {
        const ConditionToken& token = next();
        switch (token.kind) {
        // The parentheses hold a condition, not an operand: in "(modifier1) = 2" the sign is left
        // over and the text is refused.
        case ConditionToken::Kind::open: {
            auto inner = disjunction(depth + 1);
            if (!inner) return inner;
            if (next().kind != ConditionToken::Kind::close) return platform::Error("a parenthesis is not closed");
            return inner;
        }
        case ConditionToken::Kind::trueWord:
        case ConditionToken::Kind::falseWord: {
            auto node = std::make_shared<Node>();
            node->constant = token.kind == ConditionToken::Kind::trueWord;
            return NodeRef(node);
        }
        case ConditionToken::Kind::name:
        case ConditionToken::Kind::number: break;
        default: return platform::Error("a comparison or a parenthesis was expected");
        }
        auto left = operand(token);
        if (!left) return left.error();
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::comparison;
        node->left = *left;
        // Without a sign the node keeps its default test against 0. That is accepted for a name
        // but not for a number, though a number may stand on the left, as in "2 = modifier1".
        if (peek().kind != ConditionToken::Kind::op) {
            if (token.kind == ConditionToken::Kind::number) return platform::Error("a number alone is no condition");
            return NodeRef(node);  // a name alone: not 0
        }
        node->comparison = next().op;
        auto right = operand(next());
        if (!right) return right.error();
        node->right = *right;
        return NodeRef(node);
    }

    static platform::Result<Node::Operand> operand(const ConditionToken& token)
    {
        Node::Operand operand;
        if (token.kind == ConditionToken::Kind::number) {
            operand.number = token.number;
            return operand;
        }
        if (token.kind != ConditionToken::Kind::name) return platform::Error("a name or a number was expected");
        // The size is tested first, so reading index 8 stays in range. "modifier1" gives index 0
        // and "modifier9" index 8; "modifier0", "modifier10" and "Modifier1" are unknown, since
        // names, unlike keywords, must match in case.
        if (token.text.size() == 9 && token.text.starts_with("modifier") && token.text[8] >= '1' && token.text[8] <= '9') {
            operand.modifier = token.text[8] - '1';
            return operand;
        }
        return platform::Error("unknown name '" + token.text + "'");
    }

    std::vector<ConditionToken> m_tokens;
    std::size_t m_position = 0;
};

}  // namespace

platform::Result<QBMidiMappingCondition> QBMidiMappingCondition::parse(std::string_view text)
{
    if (text.size() > kMaximumConditionLength) return platform::Error("the condition is too long");
    auto tokens = tokenizeCondition(text);
    if (!tokens) return tokens.error();
    // A single token is the `end` marker alone, so the text was empty or only white space.
    if (tokens->size() == 1) return platform::Error("the condition is empty");
    ConditionParser parser(std::move(*tokens));
    auto root = parser.parseWhole();
    if (!root) return root.error();
    return QBMidiMappingCondition(std::move(*root));
}

QBMidiMappingCondition QBMidiMappingCondition::alwaysTrue()
{
    // A default node is the constant true. `QBMidiMapping` uses this for a condition that does not
    // parse, which keeps such a mapping active.
    return QBMidiMappingCondition(std::make_shared<Node>());
}

bool QBMidiMappingCondition::evaluate(const ModifierState& state) const
{
    return m_root->evaluate(state);
}
