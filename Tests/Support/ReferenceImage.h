#pragma once
#include "Platform/UI/Image.h"

#include <gtest/gtest.h>

#include <string>

namespace qbtest {

/// Compares `image` with the reference picture `name` ("look/placeholder-light") kept under
/// Tests/References as PNG: same size, every channel of every pixel within `tolerance`. With
/// QUIB_RECORD_REFERENCES=1 in the environment it writes the picture as the new reference
/// instead (and passes), so that references are made by the tests themselves. On a mismatch
/// the picture drawn is kept for a look as "<name>.actual.png" under quib-references in the
/// temporary folder, and the message names it.
::testing::AssertionResult matchesReference(const platform::Image& image, const std::string& name, int tolerance = 2);

}  // namespace qbtest
