/*
 * Supplies the fixed geometry a record-player view is laid out from, and maps view modes to
 * picture names and geometry types. A view mode goes through `typeForViewMode` to a type number,
 * which `turntableViewConfigsForType` hands to the constructor. The constructor copies that row of
 * a constant table into the object's fields, then adjusts some of them for the device. The table
 * itself is never changed, so each object carries its own adjusted values.
 */
#include "Classes/iOS/decks/DJTTurntableViewConfigs.h"

#include "Classes/core/QBDeviceInfo.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Screen.h"

#include <array>

// Mode 0 and unknown modes give an empty string, so the plain picture name is used. The portrait
// prefixes are also spelled out in the geometry table, which doesn't call this function; a renamed
// picture set needs both changed.
std::string DJTViewModeNamePrefix(std::int32_t viewMode)
{
    switch (viewMode) {
    case 1: return "waveform-";
    case 2: return "portrait-";
    case 3: return "portrait-waveform-";
    case 4: return "portraitmidi-";
    default: return "";
    }
}

std::string DJTViewModeNameSuffix(std::int32_t viewMode)
{
    switch (viewMode) {
    case 1: return "-waveform";
    case 2: return "-portrait";
    case 3: return "-portrait-waveform";
    case 4: return "-portraitmidi";
    default: return "";
    }
}

const platform::ClassInfo& DJTTurntableViewConfigs::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTTurntableViewConfigs>("DJTTurntableViewConfigs",
                                                                                    platform::Object::staticClassInfo());
    return info;
}

namespace {

/// One column of the geometry table; a type without a needle leaves its fields at zero.
struct TurntableGeometry {
    // Null leaves the object's `imagePrefix` as it was initialised; assigning a null pointer to a
    // string would be undefined.
    const char* imagePrefix;
    float vinylWidth;
    platform::Point vinylCenter, needleCenter, needleMountCenter;
    DJTTurntableViewConfigs::Range needleRange;
    float clickableSize, clickableLength, clickableXOffset;
    float cuepointRotOffset, cuepointMaxRotOffset, vinylInnerSize, outerInset;
    // Positions are copied whatever this flag says: type 5 has a load button position but no load
    // button, so check the flag first.
    bool hasLoadButton;
    platform::Point loadButtonPosition;
    bool hasPowerButton;
    platform::Point powerButtonPosition, powerLightPosition;
};

// The row index is the type number, so new rows belong at the end. Moving one would break
// `typeForViewMode` and the constructor's tests on 4 and 5.
constexpr std::array<TurntableGeometry, 8> kGeometries{{
    {nullptr, 320, {210, 210}, {371, 66}, {49, 71}, {361.8f, 26.7f}, 60, 210, -13, 35, 28, 57, 2, true, {60, 67}, true, {67, 384}, {109, 335}},
    {"portrait-", 480, {316, 316}, {560, 105}, {73, 100}, {363.5f, 27}, 100, 360, -13, 38, 28, 86, 4, true, {88, 100}, true, {100, 574}, {163, 503}},
    {"portraitmidi-", 260, {150, 150}, {}, {}, {}, 0, 0, 0, 0, 0, 46, 2, false, {}, false, {}, {}},
    {nullptr, 174, {120, 112}, {199, 33}, {30, 38}, {359.5f, 27}, 50, 105, -3, 36, 30, 31, 4, true, {41, 31}, false, {}, {}},
    {"portrait-", 238, {160, 152}, {276, 43}, {40, 54}, {359.4f, 27}, 50, 145, -3, 31, 25, 43, 2, true, {50, 41}, false, {}, {}},
    {nullptr, 508, {353, 327}, {609, 551}, {149, 117}, {355, 24}, 70, 370, -45, 48, 30, 110, 8, false, {125, 561}, false, {115, 621}, {198, 548}},
    {nullptr, 320, {190, 195}, {346, 333}, {48, 63}, {359, 23}, 50, 210, -13, 40, 25, 69, 8, false, {38, 337}, false, {44, 372}, {77, 345}},
    {nullptr, 168, {122, 116}, {211, 172}, {24, 42}, {365.5f, 24}, 50, 105, -3, 45, 25, 36, 2, false, {30, 175}, false, {}, {}},
}};

}  // namespace

DJTTurntableViewConfigs::DJTTurntableViewConfigs(int type)
{
    // An out-of-range type keeps every field at its initial value and logs nothing.
    if (type < 0 || type >= static_cast<int>(kGeometries.size())) return;
    const TurntableGeometry& g = kGeometries[static_cast<std::size_t>(type)];
    if (g.imagePrefix) imagePrefix = g.imagePrefix;
    vinylWidth = g.vinylWidth;
    vinylCenter = g.vinylCenter;
    needleCenter = g.needleCenter;
    needleMountCenter = g.needleMountCenter;
    needleRange = g.needleRange;
    needleClickableAreaSize = g.clickableSize;
    needleClickableAreaLength = g.clickableLength;
    needleClickableAreaXOffset = g.clickableXOffset;
    cuepointRotOffset = g.cuepointRotOffset;
    cuepointMaxRotOffset = g.cuepointMaxRotOffset;
    vinylInnerSize = g.vinylInnerSize;
    // Half the width less the inset: type 0 gives 320 / 2 - 2 = 158.
    vinylOuterSize = g.vinylWidth / 2.0f - g.outerInset;
    hasLoadButton = g.hasLoadButton;
    loadButtonPosition = g.loadButtonPosition;
    hasPowerButton = g.hasPowerButton;
    powerButtonPosition = g.powerButtonPosition;
    powerLightPosition = g.powerLightPosition;
    // Runs after the table copy because it replaces only some fields; the needle's touch area
    // stays as in row 4.
    if (type == 4 && QBDeviceInfo::iPhone4Inch()) {
        imageSuffix = "-568h";
        vinylWidth = 262;
        vinylCenter = {160, 166};
        needleCenter = {280, 46};
        needleMountCenter = {41, 56};
        needleRange = {357.7f, 28};
        cuepointRotOffset = 34;
        cuepointMaxRotOffset = 30;
        loadButtonPosition = {39, 42};
        vinylInnerSize = 47;
        // Worked out again because the earlier result, 238 / 2 - 2 = 117, came from the table's
        // width; 262 gives 129.
        vinylOuterSize = 262.0f / 2.0f - 2.0f;
    }
    if (type >= 5) {
        const auto scale = static_cast<float>(platform::Screen::mainScale());
        const auto scaled = [scale](platform::Point point) { return platform::Point{point.x * scale, point.y * scale}; };
        vinylWidth *= scale;
        vinylCenter = scaled(vinylCenter);
        needleCenter = scaled(needleCenter);
        needleMountCenter = scaled(needleMountCenter);
        needleClickableAreaSize *= scale;
        needleClickableAreaLength *= scale;
        needleClickableAreaXOffset *= scale;
        vinylInnerSize *= scale;
    }
}

platform::Ref<DJTTurntableViewConfigs> DJTTurntableViewConfigs::turntableViewConfigsForType(int type)
{
    return platform::make<DJTTurntableViewConfigs>(type);
}

int DJTTurntableViewConfigs::typeForViewMode(std::int32_t viewMode)
{
    switch (viewMode) {
    case 0: return 0;
    case 2: return 1;
    case 4: return 2;
    // Modes 1 and 3 have picture names above but no geometry here, so they are logged and get type
    // 0. Types 3 to 7 are never returned.
    default: platform::log("Unknown turntable config for view mode %d", viewMode); return 0;
    }
}
