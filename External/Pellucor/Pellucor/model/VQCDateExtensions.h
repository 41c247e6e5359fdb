#pragma once
#include "Platform/Foundation/Date.h"

#include <string>

/// `date` as ISO 8601 text in UTC, "yyyy-MM-ddTHH:mm:ssZ" (1 March 2015, 12:05:09 UTC gives
/// "2015-03-01T12:05:09Z"), in the Gregorian calendar whatever the user's locale; empty for
/// a date the system cannot break down. Any thread.
std::string vq_iso8601String(platform::Date date);
