#pragma once
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/decks/DJTTurntableViewConfigs.h"
#include "Classes/iOS/decks/DJTVinyl.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/View.h"

#include <array>
#include <string>

namespace platform {
class Image;
class Layer;
}  // namespace platform

/// One deck drawn as a record player from layers: the platter turning with the deck's speed,
/// the record following the audio position (1.8 s of audio a turn, 200 degrees a second),
/// cue markers on the groove the needle reaches at their time, the pin, and the tone arm whose
/// angle shows how far the song has played. Its size comes from a geometry record. It answers
/// where the record and the needle are and drags the needle to seek; touch handling is its
/// subclass's. Redrawn by its deck controller once a drawn frame (`updateDrawing`). Main
/// thread.
class DJTTurntableView : public platform::View {
    QB_OBJECT(DJTTurntableView)
public:
    /// Degrees the record turns for a second of audio at normal speed.
    static constexpr double kDegreesPerSecond = 200.0;
    /// Song-loading states.
    enum LoadingStatus : int { statusEmpty = 0, statusLoaded = 1, statusLoading = 2 };

    using View::View;
    ~DJTTurntableView() override;

    /// Takes the geometry and the deck and builds the layers; a second call only logs.
    void loadWithConfigurationForTurntable(platform::Ref<DJTTurntableViewConfigs> configs, platform::Ref<Turntable> turntable);
    const platform::Ref<DJTTurntableViewConfigs>& configs() const noexcept { return m_turntableViewConfigs; }
    const platform::Ref<Turntable>& modelTurntable() const noexcept { return m_modelTurntable; }

    /// The per-frame update: platter, record, cue markers, needle, loop region.
    void updateDrawing();

    bool loading() const noexcept { return m_isLoading; }
    void setLoading(bool loading);
    bool loaded() const noexcept { return m_loadingSuccess; }
    void setLoaded(bool loaded);
    int songLoadingStatus() const noexcept { return m_songLoadingStatus; }
    /// Holds the needle at its rest angle (while a record flies in).
    void setNeedleIsOpen(bool open);

    float vinylWidth() const { return m_turntableViewConfigs ? m_turntableViewConfigs->vinylWidth : 0.0f; }
    platform::Point vinylCenter() const { return m_turntableViewConfigs ? m_turntableViewConfigs->vinylCenter : platform::Point{}; }
    /// The angle the record was last turned to and the accumulated platter angle, in degrees.
    double currentRotAngle() const noexcept { return m_currentRotAngle; }
    double currentTurntableRotAngle() const noexcept { return m_currentTurntableRotAngle; }
    /// The needle's last angle (degrees, clockwise) and whether it shows lifted.
    double needlePosition() const noexcept { return m_needlePosition; }
    bool isNeedleUp() const noexcept { return m_isNeedleUp; }
    bool isNeedleBeingDragged() const noexcept { return m_needleIsBeingDragged; }
    /// The record on the platter; null where the skin has no record picture.
    const platform::Ref<DJTVinyl>& vinyl() const noexcept { return m_vinyl; }
    /// The record's gloss, shown while a song is loaded; null without the skin's picture.
    const platform::Ref<platform::Layer>& vinylReflection() const noexcept { return m_vinylReflection; }
    /// The arc of the loop on the record, inside its turned container.
    const platform::Ref<platform::ShapeLayer>& loopLayer() const noexcept { return m_loopLayer; }
    const platform::Ref<platform::Layer>& loopContainer() const noexcept { return m_loopContainer; }
    /// The power button and its light, where the geometry has them (made on first use).
    platform::Ref<platform::Button> powerButton();
    platform::Ref<platform::ImageView> powerLight();
    /// Takes every picture again from the current skin.
    void applyThemeStyle();
    /// The record layer the load animation left on the platter; it fades once loading starts.
    void setCurrentAnimatedLayerRenderedVinyl(platform::Ref<platform::Layer> layer, platform::Ref<platform::Image> vinyl,
                                              platform::Ref<platform::Image> artwork);
    const platform::Ref<platform::Layer>& currentFlyingLayer() const noexcept { return m_currentFlyingLayer; }
    /// The record picture for `artwork` (the plain record without one); null before loading.
    platform::Ref<platform::Image> vinylImgForCoverArtwork(const platform::Ref<platform::Image>& artwork) const;

    // MARK: hit tests (view coordinates)
    static bool isPointInCircleWithCenterAndRadius(platform::Point point, platform::Point center, double radius);
    /// The centre of the needle's touch circle at the time it shows.
    platform::Point needleClickableCenter();
    bool isPointOnNeedle(platform::Point point);
    /// On the record and not on the needle.
    bool isPointOnVinyl(platform::Point point);

    // MARK: needle drag (view coordinates)
    void mouseDownAtPoint(platform::Point point);
    void mouseMovedAtPoint(platform::Point point);
    void mouseUpAtPoint(platform::Point point);

    /// The themed picture of `name` (with the geometry's prefix and suffix), else the bundle's.
    platform::Ref<platform::Image> imageForName(const std::string& name) const;
    /// The current skin's picture of `file`, else the main bundle's; null when neither has it.
    static platform::Ref<platform::Image> themedImageNamed(const std::string& file);

    /// The per-frame steps, in the order `updateDrawing` runs them.
    void updateTurntableRotation();
    void updateVinylPosition();
    void updateCuepointsPositions();
    void updateNeedlePosition();
    void updateLoopingRegion();

protected:
    /// Seconds of the wall clock; tests may run the view on a clock of their own.
    virtual double now() const;

private:
    void setUpUI();
    void fadeOutLoadingImg();
    void insertDrawnLayer(const platform::Ref<platform::Layer>& drawn);
    platform::Ref<platform::Layer> addImageLayer(const platform::Ref<platform::Image>& image, platform::Point position);
    void updateVisibleElements();
    void updateLoadingStatus();
    void setVinylRotation(double degrees);
    /// Turns the arms to `degrees`, unless that moves their far end by less than a fraction of a
    /// device pixel from where they are.
    void setNeedleRotation(double degrees);
    /// The farthest the arms reach from their pivot, in device pixels.
    double needleReachInDevicePixels() const;
    void updateNeedleImage();
    double needleAngleForTime(double seconds) const;
    double songDuration() const;
    double needleDragTimeAt(platform::Point point) const;
    platform::Point positionOfCuepointTime(double seconds) const;

    platform::Ref<Turntable> m_modelTurntable;
    platform::Ref<DJTTurntableViewConfigs> m_turntableViewConfigs;
    double m_currentRotAngle = 0.0;
    double m_currentTurntableRotAngle = 0.0;
    double m_lastTime = 0.0;
    bool m_needleIsBeingDragged = false;
    double m_needleStartDraggingAngle = 0.0;
    double m_needleStartDraggingAudioTime = 0.0;
    double m_needleDraggingInternalAudioTime = 0.0;
    double m_needlePosition = 1.0e9;   // no angle applied yet
    bool m_isNeedleUp = true;
    int m_needleNrRedrawToUseInternalAudioTime = 0;
    int m_songLoadingStatus = statusEmpty;
    bool m_isLoading = false;
    bool m_loadingSuccess = false;
    bool m_needleOpened = false;

    platform::Ref<platform::Layer> m_turntable;
    platform::Ref<DJTVinyl> m_vinyl;
    platform::Ref<platform::Layer> m_rotatingVinyl;
    platform::Ref<platform::Layer> m_pin;
    platform::Ref<platform::Layer> m_needle;
    platform::Ref<platform::Layer> m_needleUp;
    platform::Ref<platform::Layer> m_needleMount;
    platform::Ref<platform::Layer> m_loadingLayer;
    /// Start, end and cues 1 to 3, inside the record.
    std::array<platform::Ref<platform::Layer>, 5> m_cuepoints;
    platform::Ref<platform::Layer> m_turntableGloss;
    platform::Ref<platform::Layer> m_vinylReflection;
    platform::Ref<platform::Layer> m_loopContainer;
    platform::Ref<platform::ShapeLayer> m_loopLayer;
    platform::Ref<platform::Button> m_powerButton;
    platform::Ref<platform::ImageView> m_powerLight;
    platform::Ref<platform::Layer> m_currentFlyingLayer;
    platform::NotificationCenter::Token m_themeObserver;
};
