/*
 * Draws a record deck as a stack of layers and turns drags of its tone arm into play positions.
 * loadWithConfigurationForTurntable has to come first: it stores the configuration and the deck,
 * then setUpUI builds the layers. After that updateDrawing refreshes angles, markers and the loop
 * ring from the deck's audio time, while the loading setters fold their flags into one status that
 * decides what is visible. The mouse methods keep a drag time of their own, which replaces the
 * audio time for the arm during a drag and briefly after it.
 */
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
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Path.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/Transaction.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace {

constexpr double kNoAngle = 1.0e9;
/// Seconds of audio one turn of the record holds.
constexpr double kSecondsPerTurn = 360.0 / 200.0;
/// How far the far end of the tone arm may lag where it belongs, in device pixels: over a
/// song it sweeps a few tenths of a degree a second, less than a pixel in a second, so most
/// frames it would be turned and drawn again without a pixel to show for it.
constexpr double kNeedleLagDevicePixels = 0.5;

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
    // The first configuration stays for good; a second call would otherwise build all the layers
    // again on top of the old ones.
    if (m_turntableViewConfigs) {
        platform::log("%@ already loaded", description());
        return;
    }
    m_turntableViewConfigs = std::move(configs);
    m_modelTurntable = std::move(turntable);
    m_lastTime = now();
    setUpUI();
}

// Puts the configured prefix in front and the suffix before the extension: with prefix "a-" and
// suffix "-b", "vinyl.png" becomes "a-vinyl-b.png". A name without a dot gets the suffix at its
// end.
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

// Looks in the theme's own folder first and then among the application's images, so a theme may
// leave out pictures it does not change. The result is null when neither has a usable image, and
// callers have to expect that.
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

// Finds the lowest sublayer that belongs to a subview and inserts there. With two drawn layers
// followed by the button and the light, the index is 2 and the button moves up to 3. Without
// subviews the layer goes on top. The order of calls in setUpUI therefore is the stacking order.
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
    // A missing picture gives a null layer, so a skin can do without a part; code that uses the
    // stored layers tests them for null.
    if (!image || image->isEmpty()) return nullptr;
    auto layer = platform::make<platform::Layer>();
    layer->setBounds({0.0, 0.0, image->size().width, image->size().height});
    layer->setContents(image);
    layer->setContentsGravity(platform::ContentMode::scaleAspectFill);
    layer->setPosition(position);
    insertDrawnLayer(layer);
    return layer;
}

// Builds the stack from the bottom up: slip mat and its gloss, record, loading shade, reflection,
// pin, both arms and the arm's mount. Moving a call changes what covers what. The button and light
// come first, yet stay on top because insertDrawnLayer places drawn layers below subviews.
void DJTTurntableView::setUpUI()
{
    const DJTTurntableViewConfigs& configs = *m_turntableViewConfigs;
    const platform::ActionsDisabled still;
    if (configs.hasPowerButton) {
        const auto button = powerButton();
        const auto image = button->imageForState(platform::ControlState::normal);
        const platform::Size size = image ? image->size() : platform::Size{44.0, 44.0};
        // The configured position is the centre, so half the size comes off, rounded to whole
        // points: a centre of 100 and a width of 45 give 77.5, which becomes 78.
        button->setFrame({std::round(configs.powerButtonPosition.x - size.width / 2), std::round(configs.powerButtonPosition.y - size.height / 2),
                          size.width, size.height});
        addSubview(button);
        const auto light = powerLight();
        const platform::Size glow = light->image() ? light->image()->size() : platform::Size{16.0, 16.0};
        light->setFrame({std::round(configs.powerLightPosition.x - glow.width / 2), std::round(configs.powerLightPosition.y - glow.height / 2),
                         glow.width, glow.height});
        addSubview(light);
    }
    if (configs.hasTurntableSlipMap) {
        m_turntable = addImageLayer(imageForName("turntable.png"), configs.vinylCenter);
        m_turntableGloss = addImageLayer(imageForName("turntable-gloss.png"), configs.vinylCenter);
    }
    if (const auto record = imageForName("vinyl.png"); record && !record->isEmpty()) {
        m_vinyl = platform::make<DJTVinyl>(record, imageForName("vinyl-sticker.png"), m_turntableViewConfigs);
        m_vinyl->setPosition(configs.vinylCenter);
        insertDrawnLayer(m_vinyl);
        // Both members refer to the same layer. Without a record picture m_rotatingVinyl stays
        // null, and the markers and the loop ring are not made either.
        m_rotatingVinyl = m_vinyl;
    }
    if (m_rotatingVinyl) {
        m_rotatingVinyl->setBounds({0.0, 0.0, configs.vinylWidth, configs.vinylWidth});
        m_rotatingVinyl->setHidden(true);
        // The order matches updateCuepointsPositions: slot 0 is the song's start, 1 its end, 2 to
        // 4 the cue points 1 to 3. m_cuepoints must not have more slots than there are names here.
        const char* markers[] = {"cuepointWhite.png", "cuepointGray.png", "cuepointRed.png", "cuepointGreen.png", "cuepointBlue.png"};
        for (std::size_t i = 0; i < m_cuepoints.size(); ++i) {
            const auto image = QBPlatformResources::platformImageNamed(markers[i]);
            if (!image || image->isEmpty()) continue;
            auto marker = platform::make<platform::Layer>();
            marker->setBounds({0.0, 0.0, image->size().width, image->size().height});
            marker->setContents(image);
            marker->setHidden(true);
            // As a child of the record the marker turns with it, so its position is given in the
            // record's own coordinates and changes only with its time or the song.
            m_rotatingVinyl->addSublayer(marker);
            m_cuepoints[i] = marker;
        }
        // The loop's arc, turned so that its start lies where the needle meets the record.
        const platform::Rect record{0.0, 0.0, configs.vinylWidth, configs.vinylWidth};
        m_loopContainer = platform::make<platform::Layer>();
        m_loopContainer->setBounds(record);
        m_loopContainer->setPosition({record.midX(), record.midY()});
        m_loopContainer->setTransform(platform::AffineTransform::rotation(radians(configs.cuepointRotOffset + 90.0)));
        m_loopLayer = platform::make<platform::ShapeLayer>();
        m_loopLayer->setBounds(record);
        m_loopLayer->setPosition({record.midX(), record.midY()});
        m_loopLayer->setHidden(true);
        m_loopContainer->addSublayer(m_loopLayer);
        m_rotatingVinyl->addSublayer(m_loopContainer);
    }
    m_loadingLayer = platform::make<platform::Layer>();
    m_loadingLayer->setBounds({0.0, 0.0, configs.vinylWidth, configs.vinylWidth});
    m_loadingLayer->setPosition(configs.vinylCenter);
    // A corner radius of half the width makes the square layer a disc the size of the record.
    m_loadingLayer->setCornerRadius(configs.vinylWidth / 2.0);
    m_loadingLayer->setBackgroundColor(platform::Color::white(0.0, 0.45));
    m_loadingLayer->setHidden(true);
    insertDrawnLayer(m_loadingLayer);
    m_vinylReflection = addImageLayer(imageForName("vinyl-gloss.png"), configs.vinylCenter);
    if (m_vinylReflection) m_vinylReflection->setHidden(true);
    m_pin = addImageLayer(imageForName("pin.png"), configs.vinylCenter);
    const auto needleImage = imageForName("needle-down.png");
    m_needle = addImageLayer(needleImage, configs.needleCenter);
    m_needleUp = addImageLayer(imageForName("needle-up.png"), configs.needleCenter);
    if (needleImage && !needleImage->isEmpty()) {
        // The anchor is the mount point as a fraction of the lowered arm's picture: (20, 30) in a
        // picture of 100 by 300 gives (0.2, 0.1). Both arms share it, so they turn about
        // needleCenter and can be swapped without a jump when their pictures have the same size.
        const platform::Point anchor{configs.needleMountCenter.x / needleImage->size().width,
                                     configs.needleMountCenter.y / needleImage->size().height};
        for (const auto& arm : {m_needle, m_needleUp})
            if (arm) {
                arm->setAnchorPoint(anchor);
                arm->setPosition(configs.needleCenter);
            }
    }
    m_needleMount = addImageLayer(imageForName("needle-mount.png"), configs.needleCenter);
    // The weak reference keeps the registration from holding the view alive, and a notification
    // after its end does nothing.
    m_themeObserver = platform::NotificationCenter::defaultCenter().addObserver(
        DJTThemeManagerThemeWasAppliedNotification, nullptr, [weak = platform::Weak<DJTTurntableView>(this)](const platform::Notification&) {
            if (const auto view = weak.lock()) view->applyThemeStyle();
        });
    // Needs the complete stack, since it sets the visibility and position of the layers made
    // above.
    updateVisibleElements();
    updateNeedlePosition();
}

void DJTTurntableView::setLoading(bool loading)
{
    if (loading == m_isLoading) return;
    m_isLoading = loading;
    updateLoadingStatus();
    // Runs on both changes of the flag, so a flying record still present is faded out when loading
    // starts as well as when it ends.
    fadeOutLoadingImg();
}

void DJTTurntableView::setLoaded(bool loaded)
{
    if (loaded == m_loadingSuccess) return;
    m_loadingSuccess = loaded;
    updateLoadingStatus();
}

void DJTTurntableView::updateLoadingStatus()
{
    // Loading wins over loaded: a deck that still has its old song while a new one loads counts as
    // loading, with its record at angle 0 and its markers hidden.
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

// Applies the status to all the layers. The record shows while loading and when loaded, its
// reflection only when loaded. The positions are refreshed as well, because a layer may have been
// hidden while its values changed.
void DJTTurntableView::updateVisibleElements()
{
    if (!m_turntableViewConfigs) return;
    const platform::ActionsDisabled still;
    if (m_rotatingVinyl) m_rotatingVinyl->setHidden(m_songLoadingStatus == statusEmpty);
    if (m_vinylReflection) m_vinylReflection->setHidden(m_songLoadingStatus != statusLoaded);
    if (m_loadingLayer) {
        if (m_songLoadingStatus == statusLoading) {
            // The fade starts only from the hidden state, so another refresh during loading does
            // not begin it again.
            if (m_loadingLayer->isHidden()) {
                m_loadingLayer->setOpacity(0.0f);
                m_loadingLayer->setHidden(false);
                platform::Transaction::begin();
                // Layer actions are off for this method, so they are switched on for this one
                // change; without that the shade would appear at once.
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
    updateLoopingRegion();
}

void DJTTurntableView::updateDrawing()
{
    if (!m_turntableViewConfigs) return;
    if (m_turntableViewConfigs->hasTurntableSlipMap) updateTurntableRotation();
    updateVinylPosition();
    updateCuepointsPositions();
    updateNeedlePosition();
    updateLoopingRegion();
}

// The mat turns by elapsed clock time and deck speed, whereas the record's angle comes from the
// audio position, so the two can move apart. The sum is kept within one turn by fmod.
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
    // Derived afresh from the audio time and not added up, so jumps and backward play show the
    // right angle at once and no error builds up.
    const double angle = m_songLoadingStatus == statusLoaded ? m_modelTurntable->currentAudioTime() * kDegreesPerSecond : 0.0;
    setVinylRotation(angle);
}

void DJTTurntableView::setVinylRotation(double degrees)
{
    // Compares the angle before whole turns are removed; fmod is applied only to what the layer
    // gets.
    if (degrees == m_currentRotAngle || !m_rotatingVinyl) return;
    m_currentRotAngle = degrees;
    m_rotatingVinyl->setTransform(platform::AffineTransform::rotation(radians(std::fmod(degrees, 360.0))));
}

// Returns 0 without a deck or a song, and callers treat that as no known length before they
// divide.
double DJTTurntableView::songDuration() const
{
    const auto song = m_modelTurntable ? m_modelTurntable->song() : nullptr;
    return song ? song->duration() : 0.0;
}

// Maps the song linearly onto the arm's range. With location 20, length 25 and a song of 200
// seconds, 50 seconds give 20 + 0.25 * 25 = 26.25 degrees. Without a length the arm stays at the
// start of the range. The time is not clamped here.
double DJTTurntableView::needleAngleForTime(double seconds) const
{
    const double duration = songDuration();
    const auto& range = m_turntableViewConfigs->needleRange;
    return range.location + (duration > 0.0 ? seconds / duration : 0.0) * range.length;
}

// Chooses the arm's angle: the resting angle when it is open or no song is loaded, the drag time
// during a drag, and the deck's audio time otherwise.
void DJTTurntableView::updateNeedlePosition()
{
    if (!m_turntableViewConfigs) return;
    double angle = m_turntableViewConfigs->needleUnloadedStateRotAngle;
    if (!m_needleOpened && m_songLoadingStatus == statusLoaded) {
        double time = m_modelTurntable->currentAudioTime();
        if (m_needleIsBeingDragged) {
            time = m_needleDraggingInternalAudioTime;
        } else if (m_needleNrRedrawToUseInternalAudioTime >= 1) {
            // After a release a few calls still use the drop time, so the arm does not swing back
            // if the deck reports its old position for a moment. Every call that gets here uses
            // one up, including those from updateVisibleElements.
            --m_needleNrRedrawToUseInternalAudioTime;
            time = m_needleDraggingInternalAudioTime;
        }
        angle = needleAngleForTime(time);
    }
    setNeedleRotation(angle);
    updateNeedleImage();
}

// Gives the distance from the pivot to the farthest corner of either arm, in pixels.
// setNeedleRotation multiplies it by an angle in radians to get the path of that corner.
double DJTTurntableView::needleReachInDevicePixels() const
{
    double reach = 0.0;
    for (const auto& arm : {m_needle, m_needleUp})
        if (arm) {
            const platform::Rect bounds = arm->bounds();
            const platform::Point anchor = arm->anchorPoint();
            reach = std::max(reach, std::hypot(std::max(anchor.x, 1.0 - anchor.x) * bounds.width,
                                               std::max(anchor.y, 1.0 - anchor.y) * bounds.height));
        }
    // The 100 point rectangle measures how far the view is scaled on its way to the window: if it
    // comes out 50 wide, the factor is 0.5.
    const platform::Rect unit = convertRectToView({0.0, 0.0, 100.0, 100.0}, nullptr);
    const auto window = this->window();
    return reach * unit.width / 100.0 * (window ? window->scale() : 1.0);
}

void DJTTurntableView::setNeedleRotation(double degrees)
{
    if (degrees == m_needlePosition) return;
    // With a reach of 600 pixels a turn below 0.5 / 600 radians, about 0.048 degrees, is skipped.
    // m_needlePosition keeps the angle last drawn, so small steps add up until they pass the
    // limit; storing a skipped angle would freeze the arm during slow play.
    if (std::abs(radians(degrees - m_needlePosition)) * needleReachInDevicePixels() < kNeedleLagDevicePixels) return;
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
    // Without a picture of the raised arm the lowered one stays visible, so the deck is not left
    // without an arm.
    if (m_needle) m_needle->setHidden(up && m_needleUp);
}

// Places a time on the record in the layer's own coordinates. The radius runs from the outer edge
// at the start to the inner one at the end: with inner 50, outer 150 and a song of 200 seconds, 50
// seconds give b = 0.75 and a radius of 125.
platform::Point DJTTurntableView::positionOfCuepointTime(double seconds) const
{
    const DJTTurntableViewConfigs& configs = *m_turntableViewConfigs;
    const double duration = songDuration();
    const double b = duration > 0.0 ? 1.0 - seconds / duration : 1.0;
    // The last term cancels the record's own turn: when playback reaches this time, the record has
    // turned forward by the same angle and the marker stands at the offset. The middle term shifts
    // that place gradually over the song.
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
        // Hides first and returns, so no position is worked out for a marker without a valid time.
        if (!show) {
            marker->setHidden(true);
            return;
        }
        marker->setHidden(false);
        const platform::Point position = positionOfCuepointTime(time);
        if (marker->position() != position) marker->setPosition(position);
    };
    // The song may be null, so it is asked for its times only when shown is true.
    update(m_cuepoints[0], shown ? song->songStart() : 0.0, shown && song->showSongStartPointInView());
    update(m_cuepoints[1], shown ? song->songEnd() : 0.0, shown && song->showSongEndPointInView());
    for (std::int32_t cue = 1; cue <= 3; ++cue) {
        const double time = shown ? song->cuePoint(cue) : 0.0;
        // A cue point at 0.0 counts as not set. Cue 1 goes to slot 2, after the start and end
        // markers.
        update(m_cuepoints[static_cast<std::size_t>(cue + 1)], time, shown && time != 0.0);
    }
}

void DJTTurntableView::updateLoopingRegion()
{
    if (!m_loopLayer) return;
    const auto song = m_modelTurntable ? m_modelTurntable->song() : nullptr;
    const double duration = songDuration();
    const bool live = song && song->showLoopRegionLiveUpdateInView();
    // Writing the test as !(duration > 0.0) also turns away a duration that is not a number,
    // before the divisions below.
    if (!song || !(duration > 0.0) || m_songLoadingStatus != statusLoaded || !(song->showLoopRegionInView() || live)) {
        if (!m_loopLayer->isHidden()) m_loopLayer->setHidden(true);
        return;
    }
    const DJTTurntableViewConfigs& configs = *m_turntableViewConfigs;
    const double start = song->loopStart();
    const double end = live ? m_modelTurntable->currentAudioTime() : song->loopEnd();
    // During a live update the end is the play position, which may lie before the start, so the
    // two are put in order.
    const double lo = std::min(start, end), hi = std::max(start, end);
    const double inner = configs.vinylInnerSize, outer = configs.vinylOuterSize;
    const double r1 = inner + (1.0 - lo / duration) * (outer - inner);
    const double r2 = inner + (1.0 - hi / duration) * (outer - inner);
    const platform::Rect box = m_loopLayer->bounds();
    const double radius = (r1 + r2) / 2.0;
    // A corner radius of half the side turns the square into a circle.
    m_loopLayer->setPath(platform::Path::roundedRect({box.midX() - radius, box.midY() - radius, 2.0 * radius, 2.0 * radius}, radius));
    // Short loops would give a line too thin to see: 0.9 seconds in the example above make 0.45,
    // which becomes 2.
    m_loopLayer->setLineWidth(std::max(r1 - r2, 2.0));
    double turn = configs.cuepointRotOffset + 90.0;
    if (hi - lo < kSecondsPerTurn) {
        // Shorter than a turn: only its part of the ring, where the loop's grooves pass.
        m_loopLayer->setStrokeStart(1.0 - (hi - lo) / kSecondsPerTurn);
        // Uses the terms of positionOfCuepointTime for the loop's start, plus 90 degrees and
        // without whole turns: a start at 50 seconds is 1.4 seconds into its turn, which gives
        // -280 degrees for the first term. The 1.8 seconds have to agree with kDegreesPerSecond,
        // or the arc would drift away from the cue markers.
        turn = -360.0 * (std::fmod(lo, kSecondsPerTurn) / kSecondsPerTurn) + 90.0 + (lo / duration * configs.cuepointMaxRotOffset + configs.cuepointRotOffset);
    } else {
        m_loopLayer->setStrokeStart(0.0);
    }
    const auto rotation = platform::AffineTransform::rotation(radians(turn));
    // The container is turned rather than the ring, and only when the angle differs.
    if (m_loopContainer->transform() != rotation) m_loopContainer->setTransform(rotation);
    const auto colour = live ? platform::Color::white(0.5, 0.3) : platform::Color::rgb(0.5, 0.5, 1.0, 0.3);
    if (!m_loopLayer->strokeColor() || m_loopLayer->strokeColor()->argb() != colour->argb()) m_loopLayer->setStrokeColor(colour);
    if (m_loopLayer->isHidden()) m_loopLayer->setHidden(false);
}

platform::Ref<platform::Button> DJTTurntableView::powerButton()
{
    if (!m_powerButton) {
        m_powerButton = platform::make<platform::Button>(platform::Rect{});
        m_powerButton->setOpaque(false);
        m_powerButton->setImage(imageForName("button-off.png"), platform::ControlState::normal);
    }
    return m_powerButton;
}

platform::Ref<platform::ImageView> DJTTurntableView::powerLight()
{
    if (!m_powerLight) {
        m_powerLight = platform::make<platform::ImageView>(imageForName("light.png"));
        // The light ignores touches and starts hidden; nothing in this class's drawing methods
        // shows it.
        m_powerLight->setOpaque(false);
        m_powerLight->setUserInteractionEnabled(false);
        m_powerLight->setHidden(true);
    }
    return m_powerLight;
}

// Swaps pictures on the existing layers. Their bounds, anchors and positions stay as setUpUI made
// them, so a theme's pictures need the same proportions to line up.
void DJTTurntableView::applyThemeStyle()
{
    if (!m_turntableViewConfigs) return;
    const platform::ActionsDisabled still;
    const auto reskin = [this](const platform::Ref<platform::Layer>& layer, const char* name) {
        if (!layer) return;
        // A part the new theme has no picture for, with no fallback either, keeps its old one.
        if (auto image = imageForName(name)) layer->setContents(image);
    };
    reskin(m_turntable, "turntable.png");
    reskin(m_turntableGloss, "turntable-gloss.png");
    reskin(m_vinylReflection, "vinyl-gloss.png");
    reskin(m_pin, "pin.png");
    reskin(m_needle, "needle-down.png");
    reskin(m_needleUp, "needle-up.png");
    reskin(m_needleMount, "needle-mount.png");
    if (m_vinyl)
        if (auto record = imageForName("vinyl.png")) m_vinyl->setVinylImage(record);
    if (m_powerButton) m_powerButton->setImage(imageForName("button-off.png"), platform::ControlState::normal);
    if (m_powerLight) m_powerLight->setImage(imageForName("light.png"));
}

void DJTTurntableView::setCurrentAnimatedLayerRenderedVinyl(platform::Ref<platform::Layer> layer, platform::Ref<platform::Image> vinyl,
                                                            platform::Ref<platform::Image> artwork)
{
    if (m_vinyl) m_vinyl->setVinylHavingArtworkForArtwork(std::move(vinyl), std::move(artwork));
    // The same layer passed again must stay on screen, so this returns before the removal below. A
    // null layer just clears the old one.
    if (layer == m_currentFlyingLayer) return;
    if (m_currentFlyingLayer) m_currentFlyingLayer->removeFromSuperlayer();
    m_currentFlyingLayer = std::move(layer);
}

platform::Ref<platform::Image> DJTTurntableView::vinylImgForCoverArtwork(const platform::Ref<platform::Image>& artwork) const
{
    // The record exists only after setUpUI has run and found its picture; until then the answer is
    // null.
    if (!m_vinyl) {
        platform::log("ERROR!!!!! rotating vinyl not valid yet");
        return nullptr;
    }
    return m_vinyl->vinylImgForCoverArtwork(artwork.get());
}

void DJTTurntableView::fadeOutLoadingImg()
{
    if (!m_currentFlyingLayer) return;
    // The landed record fades a little and goes: the deck's own record takes over.
    platform::Ref<platform::Layer> landed = std::move(m_currentFlyingLayer);
    platform::View::animate(
        0.25, [&] { landed->setOpacity(0.7f); }, [landed](bool) { landed->removeFromSuperlayer(); });
}

bool DJTTurntableView::isPointInCircleWithCenterAndRadius(platform::Point point, platform::Point center, double radius)
{
    return std::hypot(point.x - center.x, point.y - center.y) <= radius;
}

// Finds the middle of the arm's grab area. Angle 0 points straight down from the pivot and
// positive angles swing to the left: a length of 200 at 30 degrees gives 100 to the left and about
// 173 down, before the x offset is added. Needs both the configuration and the deck.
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
    // The arm lies over the record, so a point on both belongs to the arm.
    if (!m_turntableViewConfigs || isPointOnNeedle(point)) return false;
    return isPointInCircleWithCenterAndRadius(point, m_turntableViewConfigs->vinylCenter, m_turntableViewConfigs->vinylWidth / 2.0);
}

// Converts the turn since the grab into song time. With a range of 25 degrees and a song of 200
// seconds, 5 degrees are 40 seconds, so a grab at 50 leads to 90. Working from the difference
// keeps the arm from jumping when it is grabbed off its centre line. The result stays between 0
// and the duration.
double DJTTurntableView::needleDragTimeAt(platform::Point point) const
{
    const double angle = QBMathUtilities::convertPointToAngleInDegreesRelativeToCenter(point, m_turntableViewConfigs->needleCenter);
    const double duration = songDuration();
    const double time = m_needleStartDraggingAudioTime +
                        (angle - m_needleStartDraggingAngle) / m_turntableViewConfigs->needleRange.length * duration;
    if (time > duration) return duration;
    return time <= 0.0 ? 0.0 : time;
}

// Starts a drag when the press hits the arm; without a loaded song, or with the arm open, the
// press is ignored.
void DJTTurntableView::mouseDownAtPoint(platform::Point point)
{
    if (m_songLoadingStatus != statusLoaded || m_needleOpened) return;
    m_needleIsBeingDragged = false;
    if (isPointOnNeedle(point)) {
        m_needleIsBeingDragged = true;
        m_needleStartDraggingAngle = QBMathUtilities::convertPointToAngleInDegreesRelativeToCenter(point, m_turntableViewConfigs->needleCenter);
        // The start time stays fixed for the whole drag, while the internal time moves with the
        // pointer; both begin at the current position.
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
    // Nothing is drawn here; the next updateNeedlePosition picks up the new drag time.
    m_modelTurntable->setNeedlePosition(static_cast<float>(m_needleDraggingInternalAudioTime));
}

void DJTTurntableView::mouseUpAtPoint(platform::Point point)
{
    if (m_needleIsBeingDragged) {
        m_needleDraggingInternalAudioTime = needleDragTimeAt(point);
        // Must be set before updateNeedlePosition below, which already uses the first of the
        // three.
        m_needleNrRedrawToUseInternalAudioTime = 3;
        m_modelTurntable->setSynchronizedNeedlePositionRespectingVinylAngle(static_cast<float>(m_needleDraggingInternalAudioTime));
    }
    m_needleIsBeingDragged = false;
    // Runs even when no drag was under way, and the deck is tested because a release can arrive
    // before loading. After a drag the final position has been handed over by now, while the deck
    // was still marked as dragged.
    if (m_modelTurntable) m_modelTurntable->setIsNeedleDragged(false);
    const platform::ActionsDisabled still;
    updateNeedlePosition();
}
