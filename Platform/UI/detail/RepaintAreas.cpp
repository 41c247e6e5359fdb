#include "Platform/UI/detail/RepaintAreas.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include <QRegion>

namespace platform::detail {

namespace {

std::int64_t areaOf(const QRect& rect)
{
    return rect.isEmpty() ? 0 : std::int64_t(rect.width()) * rect.height();
}

/// Whether `a` and `b` are better painted as their bounding rectangle: it adds at most
/// `slack` pixels to what they cover.
bool worthJoining(const QRect& a, const QRect& b, std::int64_t slack)
{
    const std::int64_t covered = areaOf(a) + areaOf(b) - areaOf(a.intersected(b));
    return areaOf(a.united(b)) - covered <= slack;
}

}  // namespace

std::vector<QRect> coalescedRepaintAreas(std::vector<QRect> changed, std::int64_t slack)
{
    changed.erase(std::remove_if(changed.begin(), changed.end(), [](const QRect& rect) { return rect.isEmpty(); }), changed.end());
    // A join can make its bounding rectangle worth joining with one already passed: start
    // over until a pass joins nothing (a frame has a few dozen rectangles at most).
    for (bool joined = true; joined;) {
        joined = false;
        for (auto a = changed.begin(); a != changed.end() && !joined; ++a)
            for (auto b = std::next(a); b != changed.end(); ++b)
                if (worthJoining(*a, *b, slack)) {
                    *a = a->united(*b);
                    changed.erase(b);
                    joined = true;
                    break;
                }
    }
    // Those that still overlap (a record's square and the needle's beside it) are cut apart:
    // each later one leaves out what the ones before paint, so that no pixel is painted twice.
    std::vector<QRect> apart;
    QRegion painted;
    for (const QRect& rect : changed) {
        for (const QRect& piece : QRegion(rect).subtracted(painted)) apart.push_back(piece);
        painted += rect;
    }
    return apart;
}

}  // namespace platform::detail
