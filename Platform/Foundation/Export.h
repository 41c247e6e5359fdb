#pragma once

/// Marks the platform layer's public API. Visibility is default throughout, so this mainly
/// documents what other libraries may call.
#define PLATFORM_API __attribute__((visibility("default")))
