#pragma once

#include "Fuzz/ByteMutator.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace qbfuzz {

/// One outside input of the program as a fuzz target: the seeds a run starts from, made by
/// the target itself, and a function that feeds it one input and answers the broken promise
/// it saw (empty when the input ended in a clear error or a valid result). Crashes, hangs
/// and memory beyond the bound are the driver's to see.
struct FuzzTarget {
    std::string name;
    std::function<std::vector<Bytes>()> seeds;
    std::function<std::string(std::span<const std::uint8_t>)> run;
};

}  // namespace qbfuzz
