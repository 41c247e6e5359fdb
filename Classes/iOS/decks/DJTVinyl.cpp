/*
 * Composes the picture of a record and shows it as the layer's contents: the bare record, the
 * cover art, rings drawn from the track's loudness and a tape marker on top. The setters for
 * artwork, loudness and the two display options store their value and call recreateVinyl, which
 * takes a snapshot of the inputs, composes on a background queue and hands the image back on the
 * main queue. The static drawing functions read only that snapshot, so the members may change
 * meanwhile. A request counter makes sure an outdated image isn't shown.
 */
#include "Classes/iOS/decks/DJTVinyl.h"

#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBImageUtilities.h"
#include "Classes/iOS/decks/DJTTurntableViewConfigs.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Path.h"

#include <algorithm>
#include <cmath>

const platform::ClassInfo& DJTVinyl::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTVinyl>("DJTVinyl", platform::Layer::staticClassInfo());
    return info;
}

DJTVinyl::DJTVinyl(platform::Ref<platform::Image> vinylImage, platform::Ref<platform::Image> tapeImage,
                   platform::Ref<DJTTurntableViewConfigs> configs)
    : m_turntableConfigs(std::move(configs)), m_vinylImage(std::move(vinylImage)), m_tapeImage(std::move(tapeImage))
{
    // The mask and the gray label are made once here and reused by each composition.
    m_artworkMask = QBImageUtilities::maskFromImage(m_vinylImage.get());
    if (m_vinylImage && m_turntableConfigs)
        m_grayLabelOverlay = QBImageUtilities::grayCircleWithDiameterForScale(2.0f * m_turntableConfigs->vinylInnerSize,
                                                                              static_cast<float>(m_vinylImage->scale()));
    m_showTapeMarker = platform::Defaults::standard().boolForKey("DJShowTapeOnVinyl");
    m_showArtworkOnLabel = platform::Defaults::standard().boolForKey("DJShowArtworkOnLabelOnly");
    recreateVinyl();
    // Layers are drawn as their contents' alpha says: the record is round.
    if (m_vinylImage) setBounds({0.0, 0.0, m_vinylImage->size().width, m_vinylImage->size().height});
    setContentsGravity(platform::ContentMode::scaleAspectFill);
    // The bare record is shown until the image requested above comes back from the queue.
    setContents(m_vinylImage);
}

DJTVinyl::~DJTVinyl() = default;

const platform::DispatchQueue& DJTVinyl::sharedSerialQueueForVinylImageCreation()
{
    // One serial queue serves all records, so their images are composed one after another, never
    // in parallel.
    static const platform::DispatchQueue queue = platform::DispatchQueue::makeSerial("com.corvandine.vinylImgCreation");
    return queue;
}

void DJTVinyl::setArtworkRecreatingLayerContentsImmediatly(platform::Ref<platform::Image> artwork, bool immediately)
{
    if (artwork == m_artwork) return;
    m_artwork = std::move(artwork);
    // Composed on the caller's thread and without grooves or tape; the request below adds those a
    // little later.
    if (immediately) setContents(vinylImgForCoverArtwork(m_artwork.get()));
    recreateVinyl();
}

void DJTVinyl::setVinylHavingArtworkForArtwork(platform::Ref<platform::Image> record, platform::Ref<platform::Image> artwork)
{
    m_artwork = std::move(artwork);
    // The caller brings a finished record image, which is shown at once. There is no check for
    // equal artwork, so the full composition is always requested.
    setContents(std::move(record));
    recreateVinyl();
}

void DJTVinyl::setCurrentWaveformData(WaveSamples samples)
{
    // Compares the pointers, not the bytes: a new vector with the same samples still causes a
    // redraw.
    if (samples == m_waveformData) return;
    m_waveformData = std::move(samples);
    recreateVinyl();
}

void DJTVinyl::setShowTapeMarker(bool show)
{
    if (show == m_showTapeMarker) return;
    m_showTapeMarker = show;
    recreateVinyl();
}

void DJTVinyl::setShowArtworkOnLabel(bool show)
{
    if (show == m_showArtworkOnLabel) return;
    m_showArtworkOnLabel = show;
    recreateVinyl();
}

void DJTVinyl::setVinylImage(platform::Ref<platform::Image> image)
{
    if (image == m_vinylImage) return;
    m_vinylImage = std::move(image);
    if (!m_artwork) setContents(m_vinylImage);
}

DJTVinyl::Inputs DJTVinyl::inputs() const
{
    Inputs in;
    in.vinyl = m_vinylImage;
    in.tape = m_tapeImage;
    in.artwork = m_artwork;
    in.mask = m_artworkMask;
    in.grayLabel = m_grayLabelOverlay;
    in.samples = m_waveformData;
    // Without a configuration both radii are 0; the groove bitmap then has no size and the grooves
    // are left out.
    in.innerSize = m_turntableConfigs ? m_turntableConfigs->vinylInnerSize : 0.0f;
    in.outerSize = m_turntableConfigs ? m_turntableConfigs->vinylOuterSize : 0.0f;
    in.showTape = m_showTapeMarker;
    in.onLabel = m_showArtworkOnLabel;
    return in;
}

platform::Ref<platform::Image> DJTVinyl::vinylImgForCoverArtwork(const platform::Image* artwork) const
{
    Inputs in = inputs();
    in.artwork = platform::retained(const_cast<platform::Image*>(artwork));
    return recordFor(in);
}

platform::Ref<platform::Image> DJTVinyl::recordFor(const Inputs& in)
{
    const platform::Image* artwork = in.artwork.get();
    // Missing or empty artwork gives the bare record. If the record image itself is missing the
    // result is null, which compose passes on.
    if (!artwork || artwork->size().width <= 0 || artwork->size().height <= 0 || !in.vinyl) return in.vinyl;
    if (in.onLabel) {
        platform::Ref<platform::Image> art = in.artwork;
        // Brings the artwork to the record's scale first, so that the label's diameter is measured
        // alike in both images.
        if (art->scale() != in.vinyl->scale()) art = art->withScale(in.vinyl->scale());
        const auto label = QBImageUtilities::circleVersionOfImageWithDiameter(art.get(), 2.0f * in.innerSize);
        return QBImageUtilities::qbOverlayImgOnto(label.get(), in.vinyl.get());
    }
    platform::Ref<platform::Image> art = in.artwork;
    const platform::Size size = art->size();
    // Artwork that isn't square is turned into a circle as wide as its shorter side: 600 by 400
    // gives a diameter of 400.
    if (size.width != size.height)
        art = QBImageUtilities::circleVersionOfImageWithDiameter(art.get(), static_cast<float>(std::min(size.width, size.height)));
    // The mask gives the artwork the record's outline; the gray label then covers its middle.
    const auto masked = QBImageUtilities::qbApplyMaskFromImgToImg(in.mask.get(), art.get());
    return QBImageUtilities::qbOverlayImgOnto(in.grayLabel.get(), masked.get());
}

platform::Ref<platform::Image> DJTVinyl::compose(const Inputs& in)
{
    platform::Ref<platform::Image> image = recordFor(in);
    if (!image) return image;
    if (QBDeviceInfo::isDualCoreOrBetter() && in.samples && !in.samples->empty()) {
        // The grooves are drawn in pixels: at scale 2 an outer radius of 150 gives a bitmap 600
        // wide. Scales below 1 count as 1.
        const double s = image->scale() > 1.0 ? image->scale() : 1.0;
        // 1 stands for artwork across the whole record and gets light rings; a bare record, or one
        // with artwork on the label only, gets dark ones.
        const int type = in.onLabel || !in.artwork ? 0 : 1;
        const auto grooves = imageWithWaveGraving(s * 2.0 * in.outerSize, s * 2.0 * in.innerSize, *in.samples, type, s);
        if (grooves) image = QBImageUtilities::qbOverlayImgOnto(grooves.get(), image.get());
    }
    // The tape goes on last so that it lies over the grooves.
    if (in.showTape && in.tape) {
        platform::Ref<platform::Image> tape = in.tape;
        if (tape->size().width != image->size().width) tape = QBImageUtilities::qbResizeImgToSize(tape.get(), image->size());
        image = QBImageUtilities::qbOverlayImgOnto(tape.get(), image.get());
    }
    return image;
}

void DJTVinyl::recreateVinyl()
{
    // Each request outdates the ones before it, including those still waiting in the queue.
    const std::uint64_t id = ++m_currentImageID;
    const platform::Weak<DJTVinyl> layer(this);
    // The capture calls inputs() right here, on the caller's thread, so the queue never reads the
    // layer's members.
    sharedSerialQueueForVinylImageCreation().async([in = inputs(), id, layer] {
        platform::Ref<platform::Image> image = compose(in);
        // Taken on the main thread, only by a layer that still exists, and only while no newer
        // request was made.
        platform::DispatchQueue::main().async([image = std::move(image), id, layer] {
            const auto vinyl = layer.lock();
            if (vinyl && vinyl->m_currentImageID == id) vinyl->setContents(image);
        });
    });
}

platform::Ref<platform::Image> DJTVinyl::imageWithWaveGraving(double bigSize, double innerSize, const std::vector<std::uint8_t>& values,
                                                              int type, double lineWidthFactor)
{
    const int side = static_cast<int>(bigSize);
    auto context = platform::GraphicsContext::makeBitmap(side, side);
    if (!context || side <= 0) return nullptr;
    const double b = side;
    if (type == 0) {
        context->setFillColor(*platform::Color::white(0.1));
        context->fillEllipse({0, 0, b, b});
        // Cuts the label out of the disc so that the overlay leaves the middle of the record
        // visible. The normal mode must come back before the rings are drawn, or they would erase
        // instead of paint.
        context->setBlendMode(platform::BlendMode::clear);
        context->fillEllipse({(b - innerSize) / 2, (b - innerSize) / 2, innerSize, innerSize});
        context->setBlendMode(platform::BlendMode::normal);
    }
    const std::size_t n = values.size();
    const double ring = (b - innerSize) / 2;
    // Keeps the divisions below away from zero when there are no samples or no room between label
    // and edge.
    if (n > 0 && ring >= 1.0) {
        context->setLineWidth(lineWidthFactor == 1.0 ? 1.5 : 2.0);
        // k samples share one ring. With 1000 samples, a ring zone of 200 pixels and a factor of
        // 2, k is 4 * 5 = 20: 50 rings, 4 pixels apart and 2 wide.
        const auto k = static_cast<std::size_t>((lineWidthFactor == 1.0 ? 2.0 : 4.0) * std::ceil(static_cast<double>(n) / ring));
        for (std::size_t p = 0; p < n; p += k) {
            double mean = 0.0;
            for (std::size_t i = p; i < std::min(p + k, n); ++i) mean += values[i] / 255.0 / static_cast<double>(k);
            // The song runs from the edge inwards: with b = 600 and a zone of 200, sample 0 lies
            // at radius 300 and sample 500 of 1000 at 200.
            const double r = b / 2 - ring * static_cast<double>(p) / static_cast<double>(n);
            // Louder parts are more opaque: white up to 0.6 over artwork, black otherwise, which
            // is already solid at a mean of one third.
            context->setStrokeColor(type == 1 ? *platform::Color::white(1.0, mean * 0.6) : *platform::Color::white(0.0, std::min(1.0, mean * 3)));
            context->strokePath(platform::Path::ellipse({b / 2 - r, b / 2 - r, 2 * r, 2 * r}));
        }
    }
    return context->makeImage(1.0);
}
