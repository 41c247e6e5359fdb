#pragma once
// Inside the platform layer only.
#include <QImage>

namespace platform::detail {

/// Dots per meter of every image the platform draws text into: 72 dots per inch, so that a
/// font's point size is its size in pixels at scale 1 whatever the screen says.
inline constexpr int kTextDotsPerMeter = 2835;

/// The paint device text is measured against. Main thread.
QImage& textDevice();

/// Gives `image` the dots per meter of text drawing.
inline void prepareForText(QImage& image)
{
    image.setDotsPerMeterX(kTextDotsPerMeter);
    image.setDotsPerMeterY(kTextDotsPerMeter);
}

}  // namespace platform::detail
