#pragma once
#include "Classes/core/QBTimeRange.h"

#include "Platform/Foundation/Value.h"

#include <cstdint>

namespace platform {
class GraphicsContext;
}
class QBPackedDataArrayProtocol;

/// Draws a deck's whole track as one overview image: level bars mirrored about the centre
/// line, each coloured by a column of the colour mask chosen by the hue of the sound's colour
/// at that point over the white mask (final data), or translucent white bars up to the point
/// a running analysis has reached and a thin centre line beyond (partial data). The masks are
/// made once on the main thread and only read afterwards. Class operations only; the drawing
/// runs on the cache's background queue.
class QBWaveformOverviewDrawingUtilities {
public:
    QBWaveformOverviewDrawingUtilities() = delete;

    /// Makes the process's masks: the upper halves of "maskeWhite.png" and
    /// "maske-detail7-GL_new.png" (scaled to a quarter first on a single-core machine).
    /// Main thread; nothing after the first call.
    static void createMasksIfNeededOnMainThread();
    /// A level from 0: bytes over 255, floats over `peak`; an index past the data sets
    /// `needingMoreData` and gives 0.
    static float sampleAtIndexFromData(std::uint64_t index, const QBPackedDataArrayProtocol& data, bool normalized, float peak,
                                       bool& needingMoreData);
    /// Draws the whole track across `context` from `data` ("waveSamplesInfo", "waveColorsInfo");
    /// answers whether the data were partial. The range, tempo and duration are not used.
    static bool needsMoreDataAfterDrawingDetailWaveformInContext(platform::GraphicsContext* context, QBTimeRange timeRange,
                                                                 float tempo, float songDuration,
                                                                 const platform::ValueDictionary& data);
};
