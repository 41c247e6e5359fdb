#pragma once
// Inside the platform layer only.
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QTransform>

namespace platform::detail {

/// Blends `source` over the device pixels of `target` that lie in `pixelsOf` (source-over,
/// both premultiplied ARGB), placed by `sourceToDevice` (an affine map from the source's pixel
/// space, its pixels' centres at half pixels, to the target's) and sampled between its four
/// nearest pixels (its edge pixels reaching on beyond it), as a smoothly turned drawing
/// samples it; a device pixel its edge crosses gets the share of it that lies inside. `opacity` runs from 0 to 256 (whole). Done on the calling thread, row by row:
/// Qt's painter hands a turned picture taller than about a hundred rows to its thread pool in
/// pieces and waits, which on one core costs more than the drawing. False, drawing nothing,
/// where a picture is not premultiplied ARGB or the map cannot be undone. Given a `reach`
/// (source pixels), the source shows nothing farther than that from its centre.
bool blendTurned(QImage& target, const QRegion& pixelsOf, const QImage& source, const QTransform& sourceToDevice, int opacity,
                 double reach = 0.0);

}  // namespace platform::detail
