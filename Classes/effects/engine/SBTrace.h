#pragma once

/// The name text the engine's diagnostics use where no name is known.
inline constexpr const char* kSBUndefinedName = "undefined";

/// Formats an engine diagnostic and discards it: the engine reports failures by result codes
/// and never logs. A call made while another is formatting returns at once. Any thread.
[[gnu::format(printf, 1, 2)]] void trace(const char* format, ...) noexcept;
