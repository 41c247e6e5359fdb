#pragma once
#include "Support/RegistrySnapshot.h"

#include <gtest/gtest.h>

#include <optional>

namespace qbtest {

/// Gives every test suite and every test a RegistrySnapshot, so that tests pass in any order:
/// what a suite's set-up registers lasts for that suite, what a test registers for that test.
class RegistryResetListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestSuiteStart(const ::testing::TestSuite&) override { _suite.emplace(); }
    void OnTestStart(const ::testing::TestInfo&) override { _test.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override { _test.reset(); }
    void OnTestSuiteEnd(const ::testing::TestSuite&) override { _suite.reset(); }

private:
    std::optional<RegistrySnapshot> _suite;
    std::optional<RegistrySnapshot> _test;
};

}  // namespace qbtest
