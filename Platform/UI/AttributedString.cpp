/*
 * Keeps text as a list of runs, none of them empty. The constructor that takes runs also merges
 * equal neighbours, and fromHTML and appending both build their results through it.
 */
#include "Platform/UI/AttributedString.h"

#include "Platform/UI/detail/HTMLTextReader.h"

#include <functional>

namespace platform {

const ClassInfo& AttributedString::staticClassInfo()
{
    static const auto info = ClassInfo::describe<AttributedString>("AttributedString", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(AttributedString);

AttributedString::AttributedString(std::string text, ValueDictionary attributes)
{
    if (!text.empty()) _runs.push_back({std::move(text), std::move(attributes)});
}

// "ab" and "cd" with equal attributes around an empty run become one run "abcd", since the empty
// run is dropped before neighbours are compared.
AttributedString::AttributedString(std::vector<Run> runs)
{
    for (Run& run : runs) {
        if (run.text.empty()) continue;
        if (!_runs.empty() && _runs.back().attributes == run.attributes) _runs.back().text += run.text;
        else _runs.push_back(std::move(run));
    }
}

Ref<AttributedString> AttributedString::fromHTML(std::string_view html)
{
    return make<AttributedString>(detail::readHTMLRuns(html));
}

std::string AttributedString::string() const
{
    std::string text;
    for (const Run& run : _runs) text += run.text;
    return text;
}

bool AttributedString::empty() const noexcept
{
    // Enough because the constructors drop empty runs.
    return _runs.empty();
}

Ref<AttributedString> AttributedString::appending(const AttributedString& other) const
{
    std::vector<Run> runs = _runs;
    runs.insert(runs.end(), other._runs.begin(), other._runs.end());
    return make<AttributedString>(std::move(runs));
}

std::string AttributedString::description() const
{
    return string();
}

bool AttributedString::isEqual(const Object& other) const
{
    const auto* text = dynamic_cast<const AttributedString*>(&other);
    return text && text->_runs == _runs;
}

// Hashes the text alone: equal objects have equal text and so equal hashes, while texts differing
// only in attributes collide and are told apart by isEqual.
std::size_t AttributedString::hash() const
{
    return std::hash<std::string>{}(string());
}

}  // namespace platform
