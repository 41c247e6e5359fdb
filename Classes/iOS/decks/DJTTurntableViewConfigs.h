#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Point.h"

#include <cstdint>
#include <optional>
#include <string>

/// The image-name prefix of a deck view mode ("waveform-", "portrait-", …; "" for the
/// landscape decks and any unknown mode).
std::string DJTViewModeNamePrefix(std::int32_t viewMode);
/// The name suffix of a deck view mode ("-waveform", "-portrait", …; "" for the landscape
/// decks and any unknown mode).
std::string DJTViewModeNameSuffix(std::int32_t viewMode);

/// The geometry of one drawn record player: record size and centre, the tone arm's pivot,
/// sweep and touch circle, the grooves cue markers sit on and where the buttons go. Lengths
/// are points, angles degrees (clockwise). Immutable once made. Any thread.
class DJTTurntableViewConfigs final : public platform::Object {
    QB_OBJECT(DJTTurntableViewConfigs)
public:
    /// A needle angle and the angle it sweeps from song start to song end.
    struct Range {
        float location = 0.0f;
        float length = 0.0f;
    };

    DJTTurntableViewConfigs() = default;
    /// The record of `type` (0 to 7; above 7 only the defaults). Types 5 to 7 are multiplied
    /// by the main screen's scale.
    explicit DJTTurntableViewConfigs(int type);
    static platform::Ref<DJTTurntableViewConfigs> turntableViewConfigsForType(int type);
    /// The type of a deck view mode: 0 for the landscape decks, 1 for the portrait decks, 2
    /// for the controller layout; any other mode logs and gets 0.
    static int typeForViewMode(std::int32_t viewMode);

    bool hasTurntableSlipMap = true;
    bool hasLoadButton = false;
    bool hasPowerButton = false;
    float vinylWidth = 0.0f;
    float needleClickableAreaSize = 0.0f;
    float needleClickableAreaLength = 0.0f;
    float needleClickableAreaXOffset = 0.0f;
    float needleUnloadedStateRotAngle = -6.0f;
    float cuepointMaxRotOffset = 0.0f;
    float cuepointRotOffset = 0.0f;
    float vinylInnerSize = 0.0f;
    float vinylOuterSize = 0.0f;
    std::optional<std::string> imagePrefix;
    std::optional<std::string> imageSuffix;
    Range needleRange;
    platform::Point vinylCenter;
    platform::Point needleCenter;
    platform::Point needleMountCenter;
    platform::Point loadButtonPosition;
    platform::Point powerButtonPosition;
    platform::Point powerLightPosition;
};
