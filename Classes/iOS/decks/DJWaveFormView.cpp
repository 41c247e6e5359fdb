/*
 * Hosts one waveform renderer chosen by type and passes it frames, modes and one touch at a time.
 * The frame step first makes the renderer if there is none, then the drawing goes through
 * `drawRenderer`. Mode setters write to the renderer, if there is one, and to `m_waveformStatus`,
 * so values set earlier are replayed when it is made. Touch points pass through `normalizePoint`
 * and `normalizedBounds`, which a subclass may override.
 */
#include "Classes/iOS/decks/DJWaveFormView.h"

#include "Classes/iOS/decks/QBWaveformDataProvider.h"
#include "Classes/iOS/decks/QBWaveformDetailWithSliceModeGLOnlyController.h"
#include "Classes/iOS/decks/QBWaveformOverview.h"
#include "Classes/iOS/decks/QBWaveformsZoomingController.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/Touch.h"

#include <GLES/gl.h>

#include <algorithm>

const platform::ClassInfo& DJWaveFormView::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJWaveFormView>("DJWaveFormView", EAGLView::staticClassInfo())
            .property(kAboutToLoadNewSong, &DJWaveFormView::aboutToLoadNewSong, &DJWaveFormView::setAboutToLoadNewSong);
    return info;
}

QB_REGISTER_CLASS(DJWaveFormView);

DJWaveFormView::~DJWaveFormView() = default;

void DJWaveFormView::setTypeForTurntableNr(std::int32_t type, std::int32_t turntableNumber)
{
    // Set the type before the first frame: a renderer that already exists is not replaced, because
    // `updateVariarbles` makes one only while there is none.
    m_waveformType = type;
    m_turntableNr = turntableNumber;
}

void DJWaveFormView::updateVariarbles()
{
    // `updateDrawing` clears the flag after presenting and skips clean views, so it is set again
    // here, ahead of that check, to keep the strip moving.
    setNeedsRedraw(true);
    if (m_waveformType != 0 && !m_waveformController) initWaveformController();
}

void DJWaveFormView::initWaveformController()
{
    platform::Ref<QBWaveformDataProvider> provider = m_waveformDataProvider;
    // A provider set by the owner wins over the shared model's deck. If neither exists, the
    // renderer is handed null.
    if (!provider)
        if (const platform::Ref<Turntable> deck = DJModel::sharedDJModel().turntableNumber(m_turntableNr))
            provider = QBWaveformDataProvider::providerForTurntable(*deck);
    platform::Ref<QBWaveformProtocol> renderer;
    switch (m_waveformType) {
    case 3: renderer = platform::make<QBWaveformsZoomingController>(m_waveformStatus); break;
    case 2: renderer = platform::make<QBWaveformOverview>(m_waveformStatus); break;
    case 1: renderer = platform::make<QBWaveformDetailWithSliceModeGLOnlyController>(m_waveformStatus); break;
    // The controller stays null here, and drawing and touch calls then skip the renderer.
    default:
        platform::log("ERROR:UNDEFINED WAVEFORM TYPE ON INIT");
        return;
    }
    renderer->setDataProvider(std::move(provider));
    // Only the zooming renderer has this switch, so the cast leaves the other types alone.
    if (auto* zooming = dynamic_cast<QBWaveformsZoomingController*>(renderer.get())) zooming->setDisableDetail(m_detailDisabled);
    renderer->setDetailMode(m_waveformStatus.selfMode);
    renderer->setOtherWaveformDetailMode(m_waveformStatus.othersMode);
    renderer->setWaveformToolsOpen(m_waveformStatus.selfToolsOpen);
    renderer->setOtherWaveformToolsOpen(m_waveformStatus.othersToolsOpen);
    // Stored last, so the member never holds a renderer that has not yet received its provider and
    // modes.
    m_waveformController = std::move(renderer);
}

bool DJWaveFormView::isRetina() const
{
    return contentScaleFactor() >= 2.0;
}

void DJWaveFormView::drawRenderer(const platform::Rect& rect, QBEyePosition eye)
{
    if (m_waveformController) m_waveformController->drawInRect(rect, 1.0f, isRetina(), eye);
}

void DJWaveFormView::drawViewForTime(double)
{
    glMatrixMode(GL_MODELVIEW);
    drawRenderer(glWorldBounds(), getEyeX());
}

void DJWaveFormView::willDraw(platform::DisplayLink* link)
{
    if (m_waveformController) m_waveformController->willDraw(link);
}

void DJWaveFormView::setAboutToLoadNewSong(bool)
{
    // The argument is not looked at: true and false both drop the cache.
    if (m_waveformController) m_waveformController->invalidateCacheAndCurrentDrawing();
}

void DJWaveFormView::setWaveformDetailMode(std::int32_t mode)
{
    if (m_waveformController) m_waveformController->setDetailMode(mode);
    m_waveformStatus.selfMode = mode;
}

void DJWaveFormView::setOtherWaveformDetailMode(std::int32_t mode)
{
    if (m_waveformController) m_waveformController->setOtherWaveformDetailMode(mode);
    m_waveformStatus.othersMode = mode;
}

void DJWaveFormView::setWaveformToolsOpen(bool open)
{
    if (m_waveformController) m_waveformController->setWaveformToolsOpen(open);
    m_waveformStatus.selfToolsOpen = open;
}

void DJWaveFormView::setOtherWaveformToolsOpen(bool open)
{
    if (m_waveformController) m_waveformController->setOtherWaveformToolsOpen(open);
    m_waveformStatus.othersToolsOpen = open;
}

void DJWaveFormView::setDetailDisabled(bool disabled)
{
    // An unchanged value stops here. A change made before the renderer exists is kept in the
    // member and applied when it is made.
    if (disabled == m_detailDisabled) return;
    m_detailDisabled = disabled;
    if (auto* zooming = dynamic_cast<QBWaveformsZoomingController*>(m_waveformController.get()))
        zooming->setDisableDetail(disabled);
}

bool DJWaveFormView::isDetailShown() const
{
    // Casting a null controller gives null, so the answer is false before the first frame, as it
    // is for type 2.
    if (m_waveformType == 3)
        if (auto* zooming = dynamic_cast<QBWaveformsZoomingController*>(m_waveformController.get())) return zooming->isDetailShown();
    if (m_waveformType == 1)
        if (auto* detail = dynamic_cast<QBWaveformDetailWithSliceModeGLOnlyController*>(m_waveformController.get()))
            return !detail->shouldGetTouchEvents();
    return false;
}

// Touches ----------------------------------------------------------------------------------------

bool DJWaveFormView::holdsActiveTouch(const platform::TouchSet& touches) const
{
    // The touch is held weakly, so one that no longer exists matches nothing and later events are
    // ignored.
    const platform::Ref<platform::Touch> active = m_activeTouch.lock();
    return active && std::find(touches.begin(), touches.end(), active) != touches.end();
}

void DJWaveFormView::touchesBegan(const platform::TouchSet& touches, platform::Event&)
{
    if (touches.empty()) return;
    // The old interaction gets its mouse up before the new mouse down, so the renderer never
    // follows two touches. Only the first touch of the set is taken.
    cancelCurrentActiveTouch();
    m_activeTouch = touches.front();
    m_activeTouchCoord = normalizePoint(touches.front()->locationInView(this));
    if (m_waveformController) m_waveformController->handleMouseDownEventOnPoint(m_activeTouchCoord, normalizedBounds());
}

void DJWaveFormView::touchesMoved(const platform::TouchSet& touches, platform::Event&)
{
    if (!holdsActiveTouch(touches)) return;
    // In the turned subclass a touch at (30, 200) in a 100 by 400 view becomes (200, 30) within
    // 400 by 100.
    m_activeTouchCoord = normalizePoint(m_activeTouch.lock()->locationInView(this));
    if (m_waveformController) m_waveformController->handleMouseMovedEventOnPoint(m_activeTouchCoord, normalizedBounds());
}

void DJWaveFormView::touchesEnded(const platform::TouchSet& touches, platform::Event&)
{
    if (holdsActiveTouch(touches)) cancelCurrentActiveTouch();
}

void DJWaveFormView::touchesCancelled(const platform::TouchSet& touches, platform::Event&)
{
    if (holdsActiveTouch(touches)) cancelCurrentActiveTouch();
}

void DJWaveFormView::cancelCurrentActiveTouch()
{
    // With no live touch the renderer hears nothing, which is the usual case when `touchesBegan`
    // calls this for a first touch.
    if (!m_activeTouch.lock()) {
        m_activeTouch = nullptr;
        return;
    }
    // The mouse up uses the position stored at the last began or moved event; the ending event's
    // own position is not read.
    if (m_waveformController) m_waveformController->handleMouseUpEventOnPoint(m_activeTouchCoord, normalizedBounds());
    m_activeTouch = nullptr;
}
