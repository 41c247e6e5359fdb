/*
 * Shows one deck's detail waveform with two GL renderers that share a data provider and mode
 * settings but follow different clocks. For a frame, willDraw asks the provider whether the second
 * marker is wanted and stores the answer; drawInRect then reads that flag to paint ghost, veil and
 * main strip from back to front. willDraw therefore has to run first, or the frame is laid out
 * with the previous answer. Mode and tool changes go to both renderers, touches to the main one
 * alone.
 */
#include "Classes/iOS/decks/QBWaveformDetailWithSliceModeGLOnlyController.h"

#include "Classes/iOS/decks/QBWaveformDataProvider.h"
#include "Classes/iOS/decks/QBWaveformDetailGLOnly.h"
#include "Classes/iOS/decks/QBWaveformUtilities.h"

#include "Platform/GL/GLBlending.h"

#include <GLES/gl.h>

namespace {

/// The veil over the slip ghost: 38, 37, 46 of 255 at 0.4.
constexpr RgbF kSlipVeil{0.14902f, 0.14510f, 0.18039f, 0.4f};

}  // namespace

const platform::ClassInfo& QBWaveformDetailWithSliceModeGLOnlyController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBWaveformDetailWithSliceModeGLOnlyController>(
        "QBWaveformDetailWithSliceModeGLOnlyController", QBWaveformProtocol::staticClassInfo());
    return info;
}

QBWaveformDetailWithSliceModeGLOnlyController::QBWaveformDetailWithSliceModeGLOnlyController(const QBWaveformStatus& status)
    : m_mainWaveform(platform::make<QBWaveformDetailGLOnly>(status)),
      m_secondaryWaveform(platform::make<QBWaveformDetailGLOnly>(status))
{
    m_mainWaveform->setShouldDrawSymetric(true);
    m_secondaryWaveform->setUseSecondaryTime(true);
    m_secondaryWaveform->setShouldDrawSymetric(true);
}

QBWaveformDetailWithSliceModeGLOnlyController::~QBWaveformDetailWithSliceModeGLOnlyController() = default;

void QBWaveformDetailWithSliceModeGLOnlyController::setDataProvider(platform::Ref<QBWaveformDataProvider> provider)
{
    // Only stored here; drawInRect hands it to the renderers, so a new provider reaches them with
    // the next drawing.
    m_waveformDataProvider = std::move(provider);
}

void QBWaveformDetailWithSliceModeGLOnlyController::willDraw(platform::DisplayLink* link)
{
    m_mainWaveform->willDraw(link);
    m_showSecondaryWaveform = m_waveformDataProvider && m_waveformDataProvider->shouldShowSecondaryMarker();
    if (m_showSecondaryWaveform) m_secondaryWaveform->willDraw(link);
}

void QBWaveformDetailWithSliceModeGLOnlyController::drawInRect(const platform::Rect& rect, float cacheSizeModifier,
                                                               bool isRetina, QBEyePosition eye)
{
    platform::Rect mainRect = rect;
    if (m_showSecondaryWaveform) {
        // An alpha below 1 also makes the ghost leave out loop regions and cue points, which then
        // come from the main strip alone.
        m_secondaryWaveform->setAlphaValue(0.9f);
        m_secondaryWaveform->setDataProvider(m_waveformDataProvider);
        m_secondaryWaveform->drawInRect(rect, cacheSizeModifier, isRetina, eye);
        // The veil needs source-alpha blending: at 0.4 it keeps 60 percent of the ghost, while
        // without blending it would cover it completely.
        glEnable(GL_BLEND);
        platform::GLBlending::setFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        QBWaveformUtilities::drawRectWithRGBColor(rect, kSlipVeil);
        const double inset = isRetina ? 200.0 : 100.0;
        // On a high-resolution strip 1000 high, the main waveform gets the middle 600 and the
        // ghost shows above and below it.
        mainRect = rect.insetBy(0.0, inset);
    }
    m_mainWaveform->setDataProvider(m_waveformDataProvider);
    // Set on every draw, so the beat grid comes back in the first frame without the ghost.
    m_mainWaveform->setDisableBeatsDrawing(m_showSecondaryWaveform);
    m_mainWaveform->drawInRect(mainRect, cacheSizeModifier, isRetina, eye);
}

bool QBWaveformDetailWithSliceModeGLOnlyController::handleMouseDownEventOnPoint(platform::Point point,
                                                                                const platform::Rect& bounds)
{
    // Point and bounds go on unchanged, even while drawInRect narrows the main strip.
    return m_mainWaveform->handleMouseDownEventOnPoint(point, bounds);
}

bool QBWaveformDetailWithSliceModeGLOnlyController::handleMouseMovedEventOnPoint(platform::Point point,
                                                                                 const platform::Rect& bounds)
{
    return m_mainWaveform->handleMouseMovedEventOnPoint(point, bounds);
}

bool QBWaveformDetailWithSliceModeGLOnlyController::handleMouseUpEventOnPoint(platform::Point point,
                                                                              const platform::Rect& bounds)
{
    return m_mainWaveform->handleMouseUpEventOnPoint(point, bounds);
}

bool QBWaveformDetailWithSliceModeGLOnlyController::shouldGetTouchEvents() const
{
    return m_mainWaveform->shouldGetTouchEvents();
}

void QBWaveformDetailWithSliceModeGLOnlyController::setDetailMode(std::int32_t mode)
{
    m_mainWaveform->setDetailMode(mode);
    // The ghost gets the mode even while hidden, so that it appears in the same layout as the main
    // strip when it is next shown.
    m_secondaryWaveform->setDetailMode(mode);
}

void QBWaveformDetailWithSliceModeGLOnlyController::setOtherWaveformDetailMode(std::int32_t mode)
{
    m_mainWaveform->setOtherWaveformDetailMode(mode);
    m_secondaryWaveform->setOtherWaveformDetailMode(mode);
}

void QBWaveformDetailWithSliceModeGLOnlyController::setWaveformToolsOpen(bool open)
{
    m_mainWaveform->setWaveformToolsOpen(open);
    m_secondaryWaveform->setWaveformToolsOpen(open);
}

void QBWaveformDetailWithSliceModeGLOnlyController::setOtherWaveformToolsOpen(bool open)
{
    m_mainWaveform->setOtherWaveformToolsOpen(open);
    m_secondaryWaveform->setOtherWaveformToolsOpen(open);
}
