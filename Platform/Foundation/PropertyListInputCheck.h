#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

/// Checks run on property-list bytes before the parser sees them. The parser recurses once per
/// nesting level, and expands every repeated reference of a binary list into a fresh copy, so
/// deep nesting exhausts the stack and a small file of shared containers can demand gigabytes.
/// Each check gives an empty string when the input is within the limits, else the fault.
/// Stateless; any thread.
namespace platform::plistcheck {

/// Walks the object table of a binary list: offsets, references and counts must lie inside
/// the input, the graph must be free of cycles, no path deeper than `maximumDepth`, and the
/// expanded tree at most `maximumNodes` nodes.
std::string checkBinary(std::span<const std::uint8_t> bytes, std::size_t maximumDepth, std::uint64_t maximumNodes);

/// Counts the nesting of array and dict elements of an XML list against `maximumDepth`.
std::string checkXmlNesting(std::span<const std::uint8_t> bytes, std::size_t maximumDepth);

}  // namespace platform::plistcheck
