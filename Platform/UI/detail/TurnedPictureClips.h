#pragma once
// Inside the platform layer only.
#include <QPointF>
#include <QRect>
#include <QRegion>

namespace platform::detail {

/// The device pixels a turning round picture is split into: its middle and its rim, which turn,
/// and the ring between them, drawn upright (see drawTurnedRoundPicture).
struct TurnedPictureClips {
    QRegion inside;
    QRegion upright;
    QRegion outside;
};

/// The clips for a picture turning about `centre` (device pixels) whose upright ring lies
/// between the seams `innerSeam` and `outerSeam` (device pixels from the centre; no inner seam
/// at 0, and a ring reaching the picture's edge without an outer one, at a negative value).
/// `reach` bounds the picture at every turn and `uprightBounds` the ring drawn upright, both
/// in device pixels. A picture that turns in place asks for the same clips frame after frame:
/// the last few are kept, since cutting discs into pixel rows costs more than drawing them.
const TurnedPictureClips& turnedPictureClips(QPointF centre, double innerSeam, double outerSeam, const QRect& reach,
                                             const QRect& uprightBounds);

}  // namespace platform::detail
