#pragma once
#include <string_view>

/// The number a pattern table's source text writes: a fraction "a/b" or a decimal. For the
/// effects that build their step tables from text once, on their first construction.
double sbPatternNumber(std::string_view text);
