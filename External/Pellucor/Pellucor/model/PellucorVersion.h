#pragma once

namespace pellucor {

/// The framework's version, for the log line the program writes at start-up.
const char* frameworkVersion() noexcept;

}  // namespace pellucor
