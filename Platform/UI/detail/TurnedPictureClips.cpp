#include "Platform/UI/detail/TurnedPictureClips.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace platform::detail {

namespace {

/// The device pixels whose centres lie within `radius` of `centre`, as whole pixels (a clip
/// of them and one of the rest split the pixels between them exactly).
QRegion discOf(QPointF centre, double radius)
{
    if (radius <= 0.0) return {};
    const QPoint corner(static_cast<int>(std::lround(centre.x() - radius)), static_cast<int>(std::lround(centre.y() - radius)));
    const int side = static_cast<int>(std::lround(2.0 * radius));
    return side > 0 ? QRegion(QRect(corner, QSize(side, side)), QRegion::Ellipse) : QRegion();
}

struct KeptClips {
    QPointF centre;
    double innerSeam = 0.0;
    double outerSeam = 0.0;
    QRect reach;
    QRect uprightBounds;
    std::uint64_t lastUse = 0;
    TurnedPictureClips clips;
};

/// Two records and two platters turn on the main screen; a few more keep a screen swap cheap.
constexpr std::size_t kKept = 8;

}  // namespace

const TurnedPictureClips& turnedPictureClips(QPointF centre, double innerSeam, double outerSeam, const QRect& reach,
                                             const QRect& uprightBounds)
{
    // Drawing happens on the main thread only.
    static std::array<KeptClips, kKept> kept;
    static std::uint64_t uses = 0;
    ++uses;
    KeptClips* oldest = &kept[0];
    for (KeptClips& entry : kept) {
        if (entry.lastUse != 0 && entry.centre == centre && entry.innerSeam == innerSeam && entry.outerSeam == outerSeam &&
            entry.reach == reach && entry.uprightBounds == uprightBounds) {
            entry.lastUse = uses;
            return entry.clips;
        }
        if (entry.lastUse < oldest->lastUse) oldest = &entry;
    }
    const bool rimTurns = outerSeam >= 0.0;
    TurnedPictureClips clips;
    clips.inside = discOf(centre, innerSeam);
    clips.outside = rimTurns ? QRegion(reach).subtracted(discOf(centre, outerSeam)) : QRegion();
    clips.upright = (rimTurns ? discOf(centre, outerSeam) : QRegion(uprightBounds)).subtracted(clips.inside);
    *oldest = KeptClips{centre, innerSeam, outerSeam, reach, uprightBounds, uses, std::move(clips)};
    return oldest->clips;
}

}  // namespace platform::detail
