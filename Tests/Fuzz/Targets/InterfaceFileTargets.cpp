/*
 * Parses arbitrary bytes as an interface file and holds the parser to its rules: a refusal must
 * explain itself, and an accepted tree must be well formed and within bounds. The tree is walked
 * depth first from the root, with one counter shared by the whole walk, and the first broken rule
 * is the answer. The seeds are two valid files, so mutation starts from input that gets as far as
 * the walk.
 */
#include "Fuzz/Targets/InterfaceFileTargets.h"

#include "Platform/UI/InterfaceFile.h"

#include <string>
#include <string_view>

namespace qbfuzz {
namespace {

Bytes bytesOf(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// The promises of a file that parsed: every view names its class, every action is an `a_`
// action, and the nesting and the count stay inside the reader's bounds.
std::string brokenPromise(const platform::InterfaceElement& element, int depth, std::size_t& count)
{
    if (element.className.empty()) return "a view without a class";
    // The root has depth 0, so a view at depth kMaxDepth itself still passes.
    if (depth > platform::InterfaceFile::kMaxDepth) return "nesting beyond the bound";
    // The count covers the whole tree, not one branch, and is raised before the test: exactly
    // kMaxElements views pass, one more fails.
    if (++count > platform::InterfaceFile::kMaxElements) return "more views than the bound";
    for (const auto& [events, name] : element.actions)
        if (events == 0 || !name.starts_with("a_")) return "an action that is not an a_ action: " + name;
    for (const auto& child : element.subviews)
        if (auto broken = brokenPromise(child, depth + 1, count); !broken.empty()) return broken;
    return {};
}

}  // namespace

std::vector<FuzzTarget> interfaceFileTargets()
{
    const auto seeds = [] {
        return std::vector<Bytes>{
            bytesOf(R"({"format": 1, "view": {"class": "View", "frame": [0, 0, 320, 200], "autoresizing": ["flexibleWidth"],
                "subviews": [{"class": "Label", "tag": 5, "outlet": "titleLabel", "properties": {"text": "Loops",
                "font": {"$font": ["System", 14]}, "textColor": {"$color": "#ffcc00"}}},
                {"class": "Button", "tag": 7, "actions": {"touchUpInside": "a_press"},
                 "bindings": {"selected": {"keyPath": "turntable.loopActive", "blend": false}}}]}})"),
            bytesOf(R"({"format": 1, "view": {"class": "View", "properties": {"bounds": {"$rect": [0, 0, 1, 1]},
                "center": {"$point": [1, 2]}, "list": [1, 2.5, true, null, "x", {"a": {"b": []}}]}}})"),
        };
    };
    return {FuzzTarget{"interface-file", seeds, [](std::span<const std::uint8_t> input) {
                           const auto file = platform::InterfaceFile::parse(
                               std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
                           // Refusing an input is a correct outcome; only an error with an empty
                           // description counts as a fault.
                           if (!file) return file.error().description().empty() ? std::string("an error that says nothing")
                                                                               : std::string();
                           std::size_t count = 0;
                           return brokenPromise(file->root(), 0, count);
                       }}};
}

}  // namespace qbfuzz
