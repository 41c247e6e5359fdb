#include "Classes/iOS/decks/DJTTurntableView.h"

#include "Classes/core/QBPlatformResources.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/decks/QBMathUtilities.h"
#include "Classes/iOS/kit/DJTTheme.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Transaction.h"

#include <chrono>
#include <cmath>
#include <numbers>

namespace {

constexpr double kNoAngle = 1.0e9;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

}  // namespace

const platform::ClassInfo& DJTTurntableView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTTurntableView>("DJTTurntableView", platform::View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTTurntableView);

DJTTurntableView::~DJTTurntableView() = default;

double DJTTurntableView::now() const
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void DJTTurntableView::loadWithConfigurationForTurntable(platform::Ref<DJTTurntableViewConfigs> configs, platform::Ref<Turntable> turntable)
{
    if (m_turntableViewConfigs) {
        platform::log("%@ already loaded", description());
        return;
    }
    m_turntableViewConfigs = std::move(configs);
    m_modelTurntable = std::move(turntable);
    m_lastTime = now();
    setUpUI();
}

platform::Ref<platform::Image> DJTTurntableView::imageForName(const std::string& name) const
{
    std::string file = name;
    if (m_turntableViewConfigs && m_turntableViewConfigs->imagePrefix) file = *m_turntableViewConfigs->imagePrefix + file;
    if (m_turntableViewConfigs && m_turntableViewConfigs->imageSuffix) {
        const std::size_t dot = file.rfind('.');
        file.insert(dot == std::string::npos ? file.size() : dot, *m_turntableViewConfigs->imageSuffix);
    }
    return themedImageNamed(file);
}

platform::Ref<platform::Image> DJTTurntableView::themedImageNamed(const std::string& file)
{
    DJTThemeManager& themes = DJTThemeManager::sharedManager();
    // Before a skin was chosen the default one draws.
    if (const auto theme = themes.theme() ? themes.theme() : themes.defaultTheme()) {
        const std::string themed = platform::paths::lastComponent(theme->bundle().resourcePath()) + "/" + file;
        if (auto image = platform::Image::named(themed); image && !image->isEmpty()) return image;
    }
    auto image = QBPlatformResources::platformImageNamed(file);
    return image && !image->isEmpty() ? image : nullptr;
}

void DJTTurntableView::insertDrawnLayer(const platform::Ref<platform::Layer>& drawn)
{
    // Below the subviews' layers (the buttons), above the layers drawn before.
    const platform::Ref<platform::Layer>& root = layer();
    const auto& sublayers = root->sublayers();
    std::size_t below = sublayers.size();
    for (std::size_t i = 0; i < sublayers.size(); ++i)
        for (const auto& subview : subviews())
            if (sublayers[i] == subview->layer() && i < below) below = i;
    root->insertSublayer(drawn, below);
}

platform::Ref<platform::Layer> DJTTurntableView::addImageLayer(const platform::Ref<platform::Image>& image, platform::Point position)
{
    if (!image || image->isEmpty()) return nullptr;
    auto layer = platform::make<platform::Layer>();
    layer->setBounds({0.0, 0.0, image->size().width, image->size().height});
    layer->setContents(image);
    layer->setContentsGravity(platform::ContentMode::scaleAspectFill);
    layer->setPosition(position);
    insertDrawnLayer(layer);
    return layer;
}

void DJTTurntableView::setUpUI()
{
    const DJTTurntableViewConfigs& configs = *m_turntableViewConfigs;
    const platform::ActionsDisabled still;
    if (configs.hasTurntableSlipMap) {
        m_turntable = addImageLayer(imageForName("turntable.png"), configs.vinylCenter);
        addImageLayer(imageForName("turntable-gloss.png"), configs.vinylCenter);
    }
    if (const auto record = imageForName("vinyl.png"); record && !record->isEmpty()) {
        m_vinyl = platform::make<DJTVinyl>(record, imageForName("vinyl-sticker.png"), m_turntableViewConfigs);
        m_vinyl->setPosition(configs.vinylCenter);
        insertDrawnLayer(m_vinyl);
        m_rotatingVinyl = m_vinyl;
    }
    if (m_rotatingVinyl) {
        m_rotatingVinyl->setBounds({0.0, 0.0, configs.vinylWidth, configs.vinylWidth});
        m_rotatingVinyl->setHidden(true);
        const char* markers[] = {"cuepointWhite.png", "cuepointGray.png", "cuepointRed.png", "cuepointGreen.png", "cuepointBlue.png"};
        for (std::size_t i = 0; i < m_cuepoints.size(); ++i) {
            const auto image = QBPlatformResources::platformImageNamed(markers[i]);
            if (!image || image->isEmpty()) continue;
            auto marker = platform::make<platform::Layer>();
            marker->setBounds({0.0, 0.0, image->size().width, image->size().height});
            marker->setContents(image);
            marker->setHidden(true);
            m_rotatingVinyl->addSublayer(marker);
            m_cuepoints[i] = marker;
        }
    }
    m_loadingLayer = platform::make<platform::Layer>();
    m_loadingLayer->setBounds({0.0, 0.0, configs.vinylWidth, configs.vinylWidth});
    m_loadingLayer->setPosition(configs.vinylCenter);
    m_loadingLayer->setCornerRadius(configs.vinylWidth / 2.0);
    m_loadingLayer->setBackgroundColor(platform::Color::white(0.0, 0.45));
    m_loadingLayer->setHidden(true);
    insertDrawnLayer(m_loadingLayer);
    m_pin = addImageLayer(imageForName("pin.png"), configs.vinylCenter);
    const auto needleImage = imageForName("needle-down.png");
    m_needle = addImageLayer(needleImage, configs.needleCenter);
    m_needleUp = addImageLayer(imageForName("needle-up.png"), configs.needleCenter);
    if (needleImage && !needleImage->isEmpty()) {
        const platform::Point anchor{configs.needleMountCenter.x / needleImage->size().width,
                                     configs.needleMountCenter.y / needleImage->size().height};
        for (const auto& arm : {m_needle, m_needleUp})
            if (arm) {
                arm->setAnchorPoint(anchor);
                arm->setPosition(configs.needleCenter);
            }
    }
    m_needleMount = addImageLayer(imageForName("needle-mount.png"), configs.needleCenter);
    updateVisibleElements();
    updateNeedlePosition();
}

void DJTTurntableView::setLoading(bool loading)
{
    if (loading == m_isLoading) return;
    m_isLoading = loading;
    updateLoadingStatus();
}

void DJTTurntableView::setLoaded(bool loaded)
{
    if (loaded == m_loadingSuccess) return;
    m_loadingSuccess = loaded;
    updateLoadingStatus();
}

void DJTTurntableView::updateLoadingStatus()
{
    const int status = m_isLoading ? statusLoading : m_loadingSuccess ? statusLoaded : statusEmpty;
    if (status == m_songLoadingStatus) return;
    m_songLoadingStatus = status;
    updateVisibleElements();
}

void DJTTurntableView::setNeedleIsOpen(bool open)
{
    m_needleOpened = open;
    updateVisibleElements();
}

void DJTTurntableView::updateVisibleElements()
{
    if (!m_turntableViewConfigs) return;
    const platform::ActionsDisabled still;
    if (m_rotatingVinyl) m_rotatingVinyl->setHidden(m_songLoadingStatus == statusEmpty);
    if (m_loadingLayer) {
        if (m_songLoadingStatus == statusLoading) {
            if (m_loadingLayer->isHidden()) {
                m_loadingLayer->setOpacity(0.0f);
                m_loadingLayer->setHidden(false);
                platform::Transaction::begin();
                platform::Transaction::setDisableActions(false);
                m_loadingLayer->setOpacity(1.0f);
                platform::Transaction::commit();
            }
        } else {
            m_loadingLayer->setHidden(true);
        }
    }
    updateVinylPosition();
    updateNeedlePosition();
    updateCuepointsPositions();
}

void DJTTurntableView::updateDrawing()
{
    if (!m_turntableViewConfigs) return;
    if (m_turntableViewConfigs->hasTurntableSlipMap) updateTurntableRotation();
    updateVinylPosition();
    updateCuepointsPositions();
    updateNeedlePosition();
}

void DJTTurntableView::updateTurntableRotation()
{
    if (!m_turntable) return;
    if (m_songLoadingStatus == statusLoaded) {
        const double time = now();
        const double elapsed = time - m_lastTime;
        m_lastTime = time;
        m_currentTurntableRotAngle = std::fmod(m_currentTurntableRotAngle + elapsed * m_modelTurntable->turntableSpeed() * kDegreesPerSecond, 360.0);
    } else {
        m_currentTurntableRotAngle = 0.0;
    }
    m_turntable->setTransform(platform::AffineTransform::rotation(radians(m_currentTurntableRotAngle)));
}

void DJTTurntableView::updateVinylPosition()
{
    const double angle = m_songLoadingStatus == statusLoaded ? m_modelTurntable->currentAudioTime() * kDegreesPerSecond : 0.0;
    setVinylRotation(angle);
}

void DJTTurntableView::setVinylRotation(double degrees)
{
    if (degrees == m_currentRotAngle || !m_rotatingVinyl) return;
    m_currentRotAngle = degrees;
    m_rotatingVinyl->setTransform(platform::AffineTransform::rotation(radians(std::fmod(degrees, 360.0))));
}

double DJTTurntableView::songDuration() const
{
    const auto song = m_modelTurntable ? m_modelTurntable->song() : nullptr;
    return song ? song->duration() : 0.0;
}

double DJTTurntableView::needleAngleForTime(double seconds) const
{
    const double duration = songDuration();
    const auto& range = m_turntableViewConfigs->needleRange;
    return range.location + (duration > 0.0 ? seconds / duration : 0.0) * range.length;
}

void DJTTurntableView::updateNeedlePosition()
{
    if (!m_turntableViewConfigs) return;
    double angle = m_turntableViewConfigs->needleUnloadedStateRotAngle;
    if (!m_needleOpened && m_songLoadingStatus == statusLoaded) {
        double time = m_modelTurntable->currentAudioTime();
        if (m_needleIsBeingDragged) {
            time = m_needleDraggingInternalAudioTime;
        } else if (m_needleNrRedrawToUseInternalAudioTime >= 1) {
            --m_needleNrRedrawToUseInternalAudioTime;
            time = m_needleDraggingInternalAudioTime;
        }
        angle = needleAngleForTime(time);
    }
    setNeedleRotation(angle);
    updateNeedleImage();
}

void DJTTurntableView::setNeedleRotation(double degrees)
{
    if (degrees == m_needlePosition) return;
    m_needlePosition = degrees;
    const auto turn = platform::AffineTransform::rotation(radians(degrees));
    for (const auto& arm : {m_needle, m_needleUp})
        if (arm) arm->setTransform(turn);
}

void DJTTurntableView::updateNeedleImage()
{
    const bool up = m_needleOpened || m_songLoadingStatus != statusLoaded || m_needleIsBeingDragged;
    m_isNeedleUp = up;
    if (m_needleUp) m_needleUp->setHidden(!up);
    if (m_needle) m_needle->setHidden(up && m_needleUp);
}

platform::Point DJTTurntableView::positionOfCuepointTime(double seconds) const
{
    const DJTTurntableViewConfigs& configs = *m_turntableViewConfigs;
    const double duration = songDuration();
    const double b = duration > 0.0 ? 1.0 - seconds / duration : 1.0;
    const double angle = configs.cuepointRotOffset + configs.cuepointMaxRotOffset * (1.0 - b) - kDegreesPerSecond * seconds;
    const double radius = configs.vinylInnerSize + b * (configs.vinylOuterSize - configs.vinylInnerSize);
    const double half = m_rotatingVinyl ? m_rotatingVinyl->bounds().width / 2.0 : 0.0;
    return {half + radius * std::cos(radians(angle)), half + radius * std::sin(radians(angle))};
}

void DJTTurntableView::updateCuepointsPositions()
{
    if (!m_rotatingVinyl) return;
    const auto song = m_modelTurntable ? m_modelTurntable->song() : nullptr;
    const bool shown = song && m_songLoadingStatus == statusLoaded;
    const auto update = [&](const platform::Ref<platform::Layer>& marker, double time, bool show) {
        if (!marker) return;
        if (!show) {
            marker->setHidden(true);
            return;
        }
        marker->setHidden(false);
        const platform::Point position = positionOfCuepointTime(time);
        if (marker->position() != position) marker->setPosition(position);
    };
    update(m_cuepoints[0], shown ? song->songStart() : 0.0, shown && song->showSongStartPointInView());
    update(m_cuepoints[1], shown ? song->songEnd() : 0.0, shown && song->showSongEndPointInView());
    for (std::int32_t cue = 1; cue <= 3; ++cue) {
        const double time = shown ? song->cuePoint(cue) : 0.0;
        update(m_cuepoints[static_cast<std::size_t>(cue + 1)], time, shown && time != 0.0);
    }
}

bool DJTTurntableView::isPointInCircleWithCenterAndRadius(platform::Point point, platform::Point center, double radius)
{
    return std::hypot(point.x - center.x, point.y - center.y) <= radius;
}

platform::Point DJTTurntableView::needleClickableCenter()
{
    const DJTTurntableViewConfigs& configs = *m_turntableViewConfigs;
    const double time = m_needleIsBeingDragged ? m_needleDraggingInternalAudioTime : m_modelTurntable->currentAudioTime();
    const double angle = radians(needleAngleForTime(time));
    return {configs.needleCenter.x + configs.needleClickableAreaXOffset - std::sin(angle) * configs.needleClickableAreaLength,
            configs.needleCenter.y + std::cos(angle) * configs.needleClickableAreaLength};
}

bool DJTTurntableView::isPointOnNeedle(platform::Point point)
{
    if (!m_turntableViewConfigs) return false;
    return isPointInCircleWithCenterAndRadius(point, needleClickableCenter(), m_turntableViewConfigs->needleClickableAreaSize);
}

bool DJTTurntableView::isPointOnVinyl(platform::Point point)
{
    if (!m_turntableViewConfigs || isPointOnNeedle(point)) return false;
    return isPointInCircleWithCenterAndRadius(point, m_turntableViewConfigs->vinylCenter, m_turntableViewConfigs->vinylWidth / 2.0);
}

double DJTTurntableView::needleDragTimeAt(platform::Point point) const
{
    const double angle = QBMathUtilities::convertPointToAngleInDegreesRelativeToCenter(point, m_turntableViewConfigs->needleCenter);
    const double duration = songDuration();
    const double time = m_needleStartDraggingAudioTime +
                        (angle - m_needleStartDraggingAngle) / m_turntableViewConfigs->needleRange.length * duration;
    if (time > duration) return duration;
    return time <= 0.0 ? 0.0 : time;
}

void DJTTurntableView::mouseDownAtPoint(platform::Point point)
{
    if (m_songLoadingStatus != statusLoaded || m_needleOpened) return;
    m_needleIsBeingDragged = false;
    if (isPointOnNeedle(point)) {
        m_needleIsBeingDragged = true;
        m_needleStartDraggingAngle = QBMathUtilities::convertPointToAngleInDegreesRelativeToCenter(point, m_turntableViewConfigs->needleCenter);
        m_needleStartDraggingAudioTime = m_needleDraggingInternalAudioTime = m_modelTurntable->currentAudioTime();
        m_modelTurntable->setIsNeedleDragged(true);
        m_modelTurntable->setNeedlePosition(static_cast<float>(m_needleDraggingInternalAudioTime));
    }
    const platform::ActionsDisabled still;
    updateNeedlePosition();
}

void DJTTurntableView::mouseMovedAtPoint(platform::Point point)
{
    if (!m_needleIsBeingDragged) return;
    m_needleDraggingInternalAudioTime = needleDragTimeAt(point);
    m_modelTurntable->setNeedlePosition(static_cast<float>(m_needleDraggingInternalAudioTime));
}

void DJTTurntableView::mouseUpAtPoint(platform::Point point)
{
    if (m_needleIsBeingDragged) {
        m_needleDraggingInternalAudioTime = needleDragTimeAt(point);
        m_needleNrRedrawToUseInternalAudioTime = 3;
        m_modelTurntable->setSynchronizedNeedlePositionRespectingVinylAngle(static_cast<float>(m_needleDraggingInternalAudioTime));
    }
    m_needleIsBeingDragged = false;
    if (m_modelTurntable) m_modelTurntable->setIsNeedleDragged(false);
    const platform::ActionsDisabled still;
    updateNeedlePosition();
}
