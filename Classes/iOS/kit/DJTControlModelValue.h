#pragma once
#include <string_view>

/// How the on-screen controls act: as values of the application control model, the road
/// controllers and keyboard shortcuts take too (a press 127, a release 0, a continuous value
/// 0 to 127). Main thread.
class DJTControlModelValue {
public:
    DJTControlModelValue() = delete;

    /// Sets `keyPath` ("turntable1.playPause") to `value`, 0 to 127.
    static void set(std::string_view keyPath, double value);
    /// A press and its release.
    static void trigger(std::string_view keyPath);
    /// `fraction` (0 to 1) as a value from 0 to 127.
    static void setFraction(std::string_view keyPath, double fraction);
};
