/*
 * Runs the cycle that turns slow bitmap drawing into a texture cheap enough to show at frame rate.
 * In a frame drawInRect takes over a finished drawing, compares rectangle, time and data with what
 * the cache was made from, starts a background drawing if one is due, then lets the subclass place
 * the texture. The background block works on a frozen copy of the data and reports through
 * parseResultOfDrawing on the main thread, so the flags and the GL texture are touched there
 * alone. The rest draws cue points and the marker, as images or as coloured boxes.
 */
#include "Classes/iOS/decks/QBWaveformThreaded.h"

#include "Classes/core/HsvF.h"
#include "Classes/core/QBImageUtilities.h"
#include "Classes/iOS/decks/QBGLUtilities.h"
#include "Classes/iOS/decks/QBWaveformDataProvider.h"
#include "Classes/iOS/decks/QBWaveformUtilities.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

const platform::ClassInfo& QBWaveformThreaded::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBWaveformThreaded>("QBWaveformThreaded", QBWaveformProtocol::staticClassInfo());
    return info;
}

// The status record is not used here, just as the mode and tools setters do nothing in this class;
// a subclass that cares must keep it itself. Start, end and marker colours come from the field
// defaults.
QBWaveformThreaded::QBWaveformThreaded(const QBWaveformStatus&)
    : m_cue1Color(QBHsvFToRgbF(QBHsvFMake(0.02f, 0.7f, 1.0f, 1.0f))),
      m_cue2Color(QBHsvFToRgbF(QBHsvFMake(0.25f, 0.72f, 0.9f, 1.0f))),
      m_cue3Color(QBHsvFToRgbF(QBHsvFMake(0.55f, 0.85f, 1.0f, 1.0f)))
{
}

// The texture goes with the view's context; a drawing in flight holds the renderer.
QBWaveformThreaded::~QBWaveformThreaded() = default;

// Changing the provider leaves the cache as it is; hiding the old song's picture is the job of
// invalidateCacheAndCurrentDrawing.
void QBWaveformThreaded::setDataProvider(platform::Ref<QBWaveformDataProvider> provider)
{
    if (provider != m_waveDataProvider) m_waveDataProvider = std::move(provider);
}

// The texture is kept but hidden until a new drawing is taken over. Raising the generation disowns
// a drawing still running: one started in generation 4 reports 4 while the counter reads 5, and
// parseResultOfDrawing drops it.
void QBWaveformThreaded::invalidateCacheAndCurrentDrawing()
{
    m_cacheNeedsToBeRecreated = true;
    m_currentCacheCannotBeShownAgainUntilRecreated = true;
    ++m_cacheGeneration;
}

// Here the cache covers the whole song, so playback within it does not leave the cache; a subclass
// showing a moving window returns a shorter range.
QBTimeRange QBWaveformThreaded::getTimeRangeForCurrentCacheCreation()
{
    return {0.0, m_waveDataProvider ? m_waveDataProvider->songDuration() : 0.0};
}

// No result means nothing is uploaded and the request for a drawing stays open, so the next frame
// starts another.
std::optional<QBWaveformThreaded::DrawingResult> QBWaveformThreaded::drawWaveformInContext(
    platform::GraphicsContext&, QBTimeRange, float, float, const platform::Image*, QBTimeRange, const DrawingData&)
{
    return std::nullopt;
}

// Both ends count as inside. The range is the one the drawing reported, not the one that was asked
// for.
bool QBWaveformThreaded::isCacheValidForCurrentState()
{
    return m_currentTime >= m_waveformCacheTimeRange.start && m_currentTime <= m_waveformCacheTimeRange.end;
}

// The frame ---------------------------------------------------------------------------------------

void QBWaveformThreaded::drawInRect(const platform::Rect& rect, float cacheSizeModifier, bool isRetina, QBEyePosition)
{
    m_isRetina = isRetina;
    if (!m_waveDataProvider) return;
    // Whole units for the origin, even sizes: a change below that starts no drawing.
    const platform::Rect rounded{std::ceil(static_cast<float>(rect.x)), std::ceil(static_cast<float>(rect.y)),
                                 std::floor(static_cast<float>(rect.width) / 2.0f) * 2.0f,
                                 std::floor(static_cast<float>(rect.height) / 2.0f) * 2.0f};
    // Must come before the update below. The takeover overwrites m_cacheNeedsToBeRecreated, and
    // with a result waiting m_isDrawingConcurrently is already false, so a change noticed first
    // would be recorded in that flag alone and then lost.
    if (m_concurentDrawingResults) updateCacheWithNewCache();
    updateInternalVariablesWithRect(rounded, cacheSizeModifier);
    if (m_waveInfo.isNil()) return;
    // The request flag stays set while a drawing runs, so it is the in-flight flag that keeps a
    // second drawing from starting into the same bitmap.
    if (!m_isDrawingConcurrently && m_cacheNeedsToBeRecreated) recreateCache();
    if (isCurrentCacheValidForDrawing()) drawCurrentCache();
}

// Decides whether the cache still fits. Rectangle, size modifier and time are checked each frame;
// the dictionaries are fetched and compared less often.
void QBWaveformThreaded::updateInternalVariablesWithRect(const platform::Rect& rect, float cacheSizeModifier)
{
    if (!m_waveDataProvider) return;
    // The stored size modifier starts at 0, so a first frame with 1.0 differs and asks for the
    // first drawing.
    if (rect != m_currentDrawingRect || cacheSizeModifier != m_currentCacheSizeModifier) {
        m_currentDrawingRect = rect;
        m_currentCacheSizeModifier = cacheSizeModifier;
        m_cacheNeedsToBeRecreated = true;
        // The drawing in flight was started for the old rectangle. Its takeover would clear the
        // request just made, so this second flag carries it over.
        if (m_isDrawingConcurrently) m_cacheChangedDuringDrawing = true;
    }
    // Kept for the next drawing; a change of tempo does not ask for one here.
    m_currentTempo = m_waveDataProvider->tempo();
    m_currentTime = static_cast<float>(m_waveDataProvider->currentTime());
    if (!m_cacheNeedsToBeRecreated && !isCacheValidForCurrentState()) m_cacheNeedsToBeRecreated = true;
    // With the default of 5, the five frames after a comparison read 0 to 4 and return early; the
    // sixth reads 5 and compares again.
    const int frames = m_cacheRecreationIgnoringDueToNewDataCounter++;
    // The data are compared every few frames only, but every frame while a drawing is due.
    if (!m_cacheNeedsToBeRecreated && !m_currentCacheCannotBeShownAgainUntilRecreated &&
        frames < timesToIgnoreRecreationWhenNeedingMoreFramesForAvoidingOverheadOfDrawing())
        return;
    m_cacheRecreationIgnoringDueToNewDataCounter = 0;

    bool changed = false;
    QBWaveDictionary wave = m_waveDataProvider->currentWaveDictionary();
    if (!wave.isSameDictionary(m_waveInfo)) {
        m_waveInfo = std::move(wave);
        changed = true;
        // Without wave data the old picture must go, even one drawn from complete data, which the
        // test further down would leave alone.
        if (m_waveInfo.isNil()) invalidateCacheAndCurrentDrawing();
    }
    QBWaveDictionary colours = m_waveDataProvider->currentWaveColorsDictionary();
    if (!colours.isSameDictionary(m_waveColorsInfo)) {
        m_waveColorsInfo = std::move(colours);
        changed = true;
        if (m_waveColorsInfo.isNil()) invalidateCacheAndCurrentDrawing();
    }
    // A cache drawn from complete data stays, whatever new dictionary object comes.
    if (changed && m_waveformCacheNeedsMoreData) {
        m_cacheNeedsToBeRecreated = true;
        if (m_isDrawingConcurrently) m_cacheChangedDuringDrawing = true;
    }
}

// Starts one background drawing. The request flag is left set on purpose: if the drawing is
// dropped or gives nothing, the next frame tries again without further bookkeeping.
void QBWaveformThreaded::recreateCache()
{
    m_isDrawingConcurrently = true;
    ++m_drawingsStarted;
    // These two hooks run before the block is built because the second may replace
    // m_cgTempContext, and the block must capture the new one.
    prepareDrawingElementsOnMainThread();
    platform::Ref<platform::Image> screenshot = createScreenshotOfLastContextAfterRecreatingItIfNeeded();
    // Frozen copies, so the main thread can go on replacing its dictionaries while the block reads
    // these.
    DrawingData data{{"waveSamplesInfo", platform::Value(m_waveInfo.frozenEntries())}};
    if (!m_waveInfo.isNil() && !m_waveColorsInfo.isNil())
        data["waveColorsInfo"] = platform::Value(m_waveColorsInfo.frozenEntries());
    const QBTimeRange range = getTimeRangeForCurrentCacheCreation();
    const float songDuration = m_waveDataProvider ? m_waveDataProvider->songDuration() : 0.0f;
    // What the block needs is captured by value here; reading members from the background would
    // race with the frames that go on meanwhile.
    platform::globalQueue(platform::QueuePriority::low)
        .async([self = platform::retained(this), context = m_cgTempContext, range, previous = m_waveformCacheTimeRange,
                tempo = m_currentTempo, songDuration, screenshot = std::move(screenshot), data = std::move(data),
                generation = m_cacheGeneration]() mutable {
            std::optional<DrawingResult> result;
            // Stays without a result when the subclass made no bitmap. The bitmap is reused
            // between drawings of the same size, so the last image is wiped first.
            if (context) {
                context->clearRect({0.0, 0.0, double(context->pixelWidth()), double(context->pixelHeight())});
                result = self->drawWaveformInContext(*context, range, tempo, songDuration, screenshot.get(), previous, data);
            }
            // Both are let go before the result is posted, so the block holds no share of the
            // bitmap once the main thread may use it again.
            context.reset();
            screenshot = nullptr;
            // The renderer goes back to the main thread with the result, so it is never
            // released here.
            platform::mainQueue().async(
                [self = std::move(self), result, generation] { self->parseResultOfDrawing(result, generation); });
        });
}

// Only stores the result: the upload needs the view's GL context, which is current during
// drawInRect.
void QBWaveformThreaded::parseResultOfDrawing(std::optional<DrawingResult> result, std::uint64_t generation)
{
    // A drawing started before the last invalidation is of data no longer shown (the old
    // song's): dropped, so the next frame starts one of the current data instead.
    m_concurentDrawingResults = generation == m_cacheGeneration ? result : std::nullopt;
    m_isDrawingConcurrently = false;
}

// Needs a waiting result, which it dereferences. No drawing is running at this point, so the
// bitmap can be read, and once uploaded it is free for the next drawing.
void QBWaveformThreaded::updateCacheWithNewCache()
{
    if (m_cgTempContext) {
        m_waveformCacheSize = {double(m_cgTempContext->pixelWidth()), double(m_cgTempContext->pixelHeight())};
        // One texture name serves for the renderer's life; later uploads replace its contents.
        if (m_waveformCacheGLTextureName == 0) glGenTextures(1, &m_waveformCacheGLTextureName);
        m_waveformCacheTextureExtent = QBWaveformUtilities::uploadCacheToGLTexture(m_waveformCacheGLTextureName, *m_cgTempContext);
    }
    const DrawingResult result = *m_concurentDrawingResults;
    m_waveformCacheTimeRange = result.timeRange;
    m_waveformCacheTempoFactor = result.tempoFactor;
    m_waveformCacheNeedsMoreData = result.needsMoreData;
    m_concurentDrawingResults.reset();
    // What changed while it was drawn is not in it: one more drawing follows.
    m_cacheNeedsToBeRecreated = std::exchange(m_cacheChangedDuringDrawing, false);
    // Drawn from partial data while the final data are already here: draw it again at once.
    if (m_waveformCacheNeedsMoreData && m_waveInfo["lowRateWaveSamplesAreNormalized"].toBool()) m_cacheNeedsToBeRecreated = true;
    m_currentCacheCannotBeShownAgainUntilRecreated = false;
}

// The old bitmap can be dropped because its image already lives in the texture. Sizes should be
// whole numbers: the stored cache size is in whole pixels, so 100.5 never matches and makes a new
// bitmap each time.
void QBWaveformThreaded::recreateContextIfSizeDiffers(platform::Size size)
{
    if (m_cgTempContext && size == m_waveformCacheSize && m_cgTempContext->pixelWidth() == static_cast<int>(size.width) &&
        m_cgTempContext->pixelHeight() == static_cast<int>(size.height))
        return;
    m_cgTempContext = QBImageUtilities::newCGBitmapContextOfSize(size);
}

// Drawing for the subclasses -------------------------------------------------------------------

void QBWaveformThreaded::drawRectWithColorDrawingBlackBorder(const platform::Rect& rect, RgbF color, bool border)
{
    // The colour came by value, so the fade does not add up over frames: alpha 0.8 at opacity 0.5
    // gives 0.4 each time.
    if (isCurrentlyZooming()) color.alpha *= m_alphaValue;
    QBWaveformUtilities::drawRectWithColorDrawingBlackBorder(rect, color, border);
}

void QBWaveformThreaded::drawMarkerInRect(const platform::Rect& rect)
{
    if (m_markerImg.txtName == 0) {
        drawRectWithColorDrawingBlackBorder(rect, m_markerColor, true);
        return;
    }
    // A copy, so the stored marker keeps its own opacity.
    QBGLTexture marker = m_markerImg;
    marker.opacity = isCurrentlyZooming() ? m_alphaValue : 1.0f;
    QBGLUtilities::drawTextureAtPosition(marker, rect.center());
}

void QBWaveformThreaded::drawCuepoint(float cue, const QBGLTexture& image, const RgbF& color, QBTimeRange songRange,
                                      const platform::Rect& rect, platform::Size cueSize, bool border)
{
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (!(cue > 0.0f) || cue < songRange.start || cue > songRange.end) return;
    // The cue is already within the range; the clamp catches rounding in the conversion to x.
    const float x = std::clamp(QBWaveformUtilities::xForTime(cue, songRange, rect), static_cast<float>(rect.x),
                               static_cast<float>(rect.x + rect.width));
    if (m_isRetina) cueSize = {cueSize.width * 2.0, cueSize.height * 2.0};
    if (image.txtName != 0) {
        QBGLUtilities::drawTextureAtPosition(image, {x, rect.midY()});
        return;
    }
    // The box is centred on x and ends at the rectangle's upper y edge. With x 50 and a size of 4
    // by 8, doubled for retina, it spans 46 to 54 and is 16 high.
    drawRectWithColorDrawingBlackBorder({x - cueSize.width / 2.0, rect.y + rect.height - cueSize.height, cueSize.width, cueSize.height},
                                        color, border);
}

// Start and end come last and so lie over the numbered cues where they meet.
void QBWaveformThreaded::drawCuepoints(const QBCuepointTimes& cues, QBTimeRange songRange, const platform::Rect& rect,
                                       platform::Size cueSize, bool border)
{
    drawCuepoint(cues.cue1, m_cue1Img, m_cue1Color, songRange, rect, cueSize, border);
    drawCuepoint(cues.cue2, m_cue2Img, m_cue2Color, songRange, rect, cueSize, border);
    drawCuepoint(cues.cue3, m_cue3Img, m_cue3Color, songRange, rect, cueSize, border);
    drawCuepoint(cues.start, m_cueStartImg, m_cueStartColor, songRange, rect, cueSize, border);
    drawCuepoint(cues.end, m_cueEndImg, m_cueEndColor, songRange, rect, cueSize, border);
}

QBGLTexture QBWaveformThreaded::glTextForCueFile(const std::string& name)
{
    const platform::Ref<platform::Image> image = platform::Image::named(name);
    return QBGLUtilities::textureForImage(image.get());
}

// The old textures go first, and a name of 0 makes drawCuepoint fall back to a box. With three
// names the start and end cues are therefore boxes; names past the fifth are ignored.
void QBWaveformThreaded::setCuepointsImagesPaths(const std::optional<std::vector<std::string>>& names)
{
    QBGLTexture* const textures[5] = {&m_cue1Img, &m_cue2Img, &m_cue3Img, &m_cueStartImg, &m_cueEndImg};
    for (QBGLTexture* texture : textures) {
        QBGLUtilities::deleteTexture(*texture);
        texture->txtName = 0;
    }
    if (!names) return;
    for (std::size_t i = 0; i < 5 && i < names->size(); ++i) *textures[i] = glTextForCueFile((*names)[i]);
}

// Unlike the images, a short list leaves the remaining colours as they were.
void QBWaveformThreaded::setCuepointColors(const std::vector<RgbF>& colors)
{
    RgbF* const fields[5] = {&m_cue1Color, &m_cue2Color, &m_cue3Color, &m_cueStartColor, &m_cueEndColor};
    for (std::size_t i = 0; i < 5 && i < colors.size(); ++i) *fields[i] = colors[i];
}

void QBWaveformThreaded::setMarkerImagePath(const std::optional<std::string>& name)
{
    QBGLUtilities::deleteTexture(m_markerImg);
    m_markerImg.txtName = 0;
    if (name) m_markerImg = glTextForCueFile(*name);
}
