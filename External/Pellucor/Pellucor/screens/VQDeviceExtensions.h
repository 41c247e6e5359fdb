#pragma once

// What the library's screens ask of the device they run on: its idiom (a device that tells no
// idiom counts as a phone) and the longer side of its main screen in points. Main thread.

/// A phone.
bool vq_deviceIsiPhone();
/// A phone whose screen's longer side is 736 points.
bool vq_deviceIsiPhone6Plus();
/// A phone whose screen's longer side is 667 points.
bool vq_deviceIsiPhone6();
/// A tablet whose screen's longer side is more than 1024 points.
bool vq_deviceIsiPadPro();
