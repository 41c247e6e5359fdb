#include "Classes/core/QBFinderLikeSorting.h"

#include <cstddef>

namespace {
bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

unsigned char folded(char c) noexcept
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// Compares the digit runs starting at i and j by value, without converting them (runs may be
// longer than any integer type); advances both indexes past their runs.
int compareNumbers(std::string_view a, std::size_t& i, std::string_view b, std::size_t& j) noexcept
{
    while (i < a.size() && a[i] == '0') ++i;
    while (j < b.size() && b[j] == '0') ++j;
    const std::size_t startA = i, startB = j;
    while (i < a.size() && isDigit(a[i])) ++i;
    while (j < b.size() && isDigit(b[j])) ++j;
    const std::size_t lengthA = i - startA, lengthB = j - startB;
    if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
    const int order = a.substr(startA, lengthA).compare(b.substr(startB, lengthB));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
}  // namespace

int QBFinderLikeSorting::finderLikeCompare(std::string_view a, std::string_view b) noexcept
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            if (const int order = compareNumbers(a, i, b, j); order != 0) return order;
            continue;
        }
        const unsigned char x = folded(a[i]), y = folded(b[j]);
        if (x != y) return x < y ? -1 : 1;
        ++i, ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    // Equal but for case or leading zeros: a fixed order all the same.
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
