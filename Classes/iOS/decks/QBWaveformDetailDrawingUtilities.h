#pragma once
#include "Classes/core/QBTimeRange.h"

#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Size.h"

#include <cstdint>
#include <vector>

namespace platform {
class GraphicsContext;
class Image;
}  // namespace platform
class QBPackedDataArrayProtocol;

/// Draws a stretch of a deck's detail levels as an image for the bitmap detail strip: one band
/// per detail block from its minimum to its maximum, across the image's width, with time
/// running along its height, each band coloured by a row of the colour mask chosen by the hue
/// of the sound there. Made on the main thread (the mask is read then and only read after);
/// draws on the cache's background queue. Owned by its renderer.
class QBWaveformDetailDrawingUtilities {
public:
    /// Reads the colour mask "maske-detail.png".
    QBWaveformDetailDrawingUtilities();
    ~QBWaveformDetailDrawingUtilities();

    /// The bundle image `name` drawn once into a bitmap of its own size.
    static platform::Ref<platform::Image> newMaskeForImage(const char* name);
    /// A level from -1 to 1: bytes b give b / 255 × 2 − 1, floats f give f / peak; an index
    /// past the data sets `needingMoreData` and gives 0.
    static float sampleAtIndexFromData(std::uint64_t index, const QBPackedDataArrayProtocol& data, bool normalized, float peak,
                                       bool& needingMoreData);
    /// Draws `timeRange` of the song from `data` into `context` (levels across its width, time
    /// up its height); answers whether a sample was missing. The tempo is not used.
    bool needsMoreDataAfterDrawingDetailWaveformInContext(platform::GraphicsContext* context, QBTimeRange timeRange, float tempo,
                                                          float songDuration, const platform::ValueDictionary& data) const;
    /// "QBWaveformNoiseImage.jpg" stretched over `size` under "QBWaveformOverlayImage.jpg" tiled
    /// at 0.2; the last one is kept while the same size is asked for.
    platform::Ref<platform::Image> noiseOverlayImageForSize(platform::Size size);
    /// Lays the noise overlay into what `context` holds (source-in), multiplied with it.
    void drawDetailWaveformEffectsWithSize(platform::Size size, float yOffset, platform::GraphicsContext& context);

    const platform::Ref<platform::Image>& maske() const noexcept { return m_maske; }

private:
    platform::Ref<platform::Image> m_noiseOverlayRef;
    platform::Ref<platform::Image> m_maske;
    /// The mask's one-pixel rows, counted from the bottom.
    std::vector<platform::Ref<platform::Image>> m_rows;
};
