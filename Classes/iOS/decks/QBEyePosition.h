#pragma once

/// Where the eye of a GL view's projection sits, in framebuffer pixels (z towards the viewer).
/// A plain value type; main thread.
struct QBEyePosition {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const QBEyePosition&, const QBEyePosition&) = default;
};
