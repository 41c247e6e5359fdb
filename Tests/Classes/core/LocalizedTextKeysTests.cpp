// Every text the program shows through the localized-text lookup has its entry in the English
// strings table: the sources are read for each call of a lookup (`localized…(…)`) or of an alert
// helper that takes keys (`showAlert(…)`) with a fixed key, and each key is looked for in the
// table. A missing entry shows the user the key itself.
#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool isIdentifierCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

/// Where `text` at `open` (a quote) ends: the index after the closing quote.
std::size_t endOfLiteral(std::string_view text, std::size_t open)
{
    const char quote = text[open];
    std::size_t at = open + 1;
    while (at < text.size() && text[at] != quote) at += text[at] == '\\' ? 2 : 1;
    return std::min(at + 1, text.size());
}

/// The argument list of a call whose "(" is at `open`, without the parentheses.
std::string_view argumentsAt(std::string_view text, std::size_t open)
{
    int depth = 0;
    for (std::size_t at = open; at < text.size();) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            at = endOfLiteral(text, at);
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) return text.substr(open + 1, at - open - 1);
        ++at;
    }
    return {};
}

char neighbour(std::string_view text, std::size_t at, int step)
{
    for (auto index = static_cast<std::ptrdiff_t>(at) + step; index >= 0 && index < std::ptrdiff_t(text.size()); index += step)
        if (!std::isspace(static_cast<unsigned char>(text[std::size_t(index)]))) return text[std::size_t(index)];
    return '\0';
}

/// The fixed key one argument passes: the argument a literal, or a choice between literals
/// ("c ? "a" : "b""). A key made at run time ("prefix + "Title"") passes none this test can know.
std::vector<std::string> fixedKeysOfArgument(std::string_view argument)
{
    std::vector<std::string> keys;
    for (std::size_t at = 0; at < argument.size();) {
        const char c = argument[at];
        if (c == '\'') {
            at = endOfLiteral(argument, at);
            continue;
        }
        if (c != '"') {
            ++at;
            continue;
        }
        const std::size_t end = endOfLiteral(argument, at);
        const char before = neighbour(argument, at, -1);
        const char after = neighbour(argument, end - 1, +1);
        if (!(before == '\0' || before == '?' || before == ':') || !(after == '\0' || after == ':')) return {};
        keys.emplace_back(argument.substr(at + 1, end - at - 2));
        at = end;
    }
    return keys;
}

/// The arguments of a list, split at its own commas.
std::vector<std::string_view> argumentsOf(std::string_view arguments)
{
    std::vector<std::string_view> split;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t at = 0; at < arguments.size();) {
        const char c = arguments[at];
        if (c == '"' || c == '\'') {
            at = endOfLiteral(arguments, at);
            continue;
        }
        if (c == '(' || c == '{') ++depth;
        if (c == ')' || c == '}') --depth;
        if (c == ',' && depth == 0) {
            split.push_back(arguments.substr(start, at - start));
            start = at + 1;
        }
        ++at;
    }
    split.push_back(arguments.substr(start));
    return split;
}

/// The fixed keys a call passes: a lookup ("localized…") takes its key alone (a second
/// argument names another table, or a format's values); an alert helper ("showAlert") takes
/// keys only.
std::vector<std::string> fixedKeys(std::string_view function, std::string_view arguments)
{
    const std::vector<std::string_view> split = argumentsOf(arguments);
    if (function.starts_with("localized")) return split.size() == 1 ? fixedKeysOfArgument(split.front()) : std::vector<std::string>{};
    std::vector<std::string> keys;
    for (const std::string_view argument : split)
        for (std::string& key : fixedKeysOfArgument(argument)) keys.push_back(std::move(key));
    return keys;
}

/// Every fixed key the sources under `folder` pass to a lookup, with the first place it is passed.
void collectKeys(const fs::path& folder, std::map<std::string, std::string>& keys)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), {});
        for (const std::string_view function : {"localized", "showAlert"}) {
            for (std::size_t at = text.find(function); at != std::string::npos; at = text.find(function, at + 1)) {
                if (at > 0 && isIdentifierCharacter(text[at - 1])) continue;
                std::size_t open = at;
                while (open < text.size() && isIdentifierCharacter(text[open])) ++open;
                const std::string_view name(text.data() + at, open - at);
                if (function == "showAlert" && name != function) continue;
                while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open]))) ++open;
                if (open >= text.size() || text[open] != '(') continue;
                for (std::string& key : fixedKeys(name, argumentsAt(text, open))) keys.emplace(std::move(key), entry.path().string());
            }
        }
    }
}

TEST(LocalizedTextKeysTest, EveryKeyTheProgramLooksUpHasItsEnglishText)
{
    const fs::path root = QUIB_SOURCE_ROOT;
    std::map<std::string, std::string> keys;
    for (const char* folder : {"Classes", "Platform"}) collectKeys(root / folder, keys);
    // The reading finds the lookups: the alerts' keys among them.
    for (const char* known : {"loadingTrackFailedNotAvailable", "loadingTrackNotAvailableTitle", "OK", "lockActiveTableAlertText",
                              "automixMatchNotAvailableTitle"})
        EXPECT_TRUE(keys.contains(known)) << known;

    const auto table = platform::PropertyList::readFile((root / "Resources/en.lproj/Localizable.strings").string());
    ASSERT_TRUE(table) << table.error().description();
    ASSERT_TRUE(table->isDictionary());
    for (const auto& [key, source] : keys) {
        const platform::Value text = (*table)[key];
        EXPECT_TRUE(text.isString() && !text.asString().empty()) << "\"" << key << "\" (" << source << ") has no English text";
    }
}

}  // namespace
