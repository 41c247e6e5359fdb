/*
 * Builds one dictionary of factory settings and hands it to a settings store. One entry point
 * picks the standard store and the sampler preset path from the main bundle, while the other takes
 * both from its caller. The dictionary grows in three steps, a literal table, then the sampler
 * preset's entries, then the effect types per deck, and the order matters where keys coincide.
 * Nothing is kept between calls, so each registration builds the dictionary afresh.
 */
#include "Classes/model/DJTDefaults.h"

#include "Classes/libraries/QBSamplerPreset.h"
#include "Classes/core/QBDeviceInfo.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"

#include <cstdint>

void DJTDefaults::registerDefaults()
{
    registerDefaultsIn(platform::Defaults::standard(), builtInSamplerPresetPath());
}

void DJTDefaults::registerDefaultsIn(platform::Defaults& store, const std::string& samplerPresetPath)
{
    store.registerDefaults(factoryValues(samplerPresetPath));
}

std::string DJTDefaults::builtInSamplerPresetPath()
{
    // Only the path is put together here, without a check that the file exists.
    return platform::paths::join(platform::paths::join(platform::Bundle::main().resourcePath(), "Sampler Presets"),
                                 "1 Essentials.plist");
}

// Two entries are asked of the device while the table is built: cover artwork starts out on with
// at least a dual-core processor, key detection with a 64-bit one, so the result can differ
// between machines. The literals also choose the number type handed over: the stop delay is a
// double, the crossfade duration a float and the view mode an unsigned 64-bit integer. Changing
// 3.0f to 3 would change the type as well.
platform::ValueDictionary DJTDefaults::factoryValues(const std::string& samplerPresetPath)
{
    // The phone-link password has no factory value here: a password belongs in the secret
    // store, never in the settings file.
    platform::ValueDictionary values{
        {"ZADevoridizStopDelayEnabled", true},
        {"ZADevoridizStopDelay", 0.6},
        {"ZADevoridizStartDelay", 0.0},
        {"DJTempoSliderRange", 0.1},
        {"DJInvertSpeedSliderScale", false},
        {"DJTFineAdjustSpeedSlider", false},
        {"DJRotaryKnobTrackingStyle", 1},
        {"DJAutoPlay", true},
        {"DJAutoLoadCuePointsAndLoopRegion", true},
        {"DJAutoReset", true},
        {"DJAutoLoadEffectSettings", true},
        {"DJLockActiveTable", false},
        {"DJAutoJumpToStart", false},
        {"DJAutomaticCrossfadeDuration", 3.0f},
        {"DJTransitionName", "DJTransition"},
        {"DJAutoSyncOnTransition", false},
        {"DJAutomixTransitionName", "DJRandomTransition"},
        {"DJAutomixLimitSongDuration", false},
        {"DJAutomixTransitionDuration", 2.5f},
        {"DJAutomixMaxPlayTimeAllowed", 180.0f},
        {"DJAutomixSongInPoint", 0.0f},
        {"DJAutomixSongOutPoint", 0.0f},
        {"DJAutomixShuffleSongs", false},
        {"DJAutomixVirtualOutPoint", 10.0f},
        {"DJAutomixShouldSync", true},
        {"DJAutomixUseSongStartEndPoints", false},
        {"DJAutomixPreservePitch", true},
        {"DJShowArtworkOnLabelOnly", false},
        {"DJShowTapeOnVinyl", false},
        {"DJApplyCrossfadeLightEffect", true},
        {"DJAutomaticPrecueingEnabled", true},
        {"DJAutoGainReferenceVolume", 94.0f},
        {"DJAutoGainEnabled", true},
        {"DJAutoSyncEnabled", false},
        {"DJAutoLoopBeatInterval", 4.0f},
        {"DJSkippingBeatInterval", 4.0f},
        {"DJEchoBeatInterval", 0.5f},
        {"DJLookForiPhoneDevices", true},
        {"DJiPhoneRequiresPassword", false},
        {"DJAutoSaveCuePoints", true},
        {"DJAlignCuePointsToOnsets", true},
        {"DJShowVisualBeatSlide", true},
        {"DJTSplitOutput", false},
        {"DJTPreCueingVolume", 1.0f},
        {"DJTSelectActiveTurntableInPortraitMode", true},
        {"DJRecordingFileType", 4},
        {"DJRecordingType", 0},
        {"DJiCloudEnabled", true},
        {"VJVideoCrossfadeModeSeparate", false},
        {"VJSizeToFitAutomatically", true},
        {"VJEQColoringEnabled", true},
        {"DJVisualizerTypeDeck1", "QBParticleGenerator1"},
        {"DJVisualizerTypeDeck2", "QBRotatingShape"},
        {"DJAutoRepeatSong", false},
        {"DJShowElapsedTime", false},
        {"VQMediaShowSongCoverArtwork", QBDeviceInfo::isDualCoreOrBetter()},
        {"VQMediaHideiTunesMatchItems", false},
        {"VQPellucorMultipleSourcesEnabled", true},
        {"DJKeyDetectorEnabled", QBDeviceInfo::is64BitCPU()},
        {"DJMakeMinorMajorKeyDistinction", false},
        {"DJSortKeysInCircleOfFifth", true},
        {"QBLimiterEnabled", true},
        // The device's facts go with a web panel's request only when the user says so.
        {"QBTWebPanelSendsDeviceFacts", false},
        {"QBQueueRemoveTrackWhenPlayed", true},
        {"DJBeatAnalysisTempoStraight", false},
        {"DJViewMode", std::uint64_t{1}},
    };

    // The preset works on the dictionary that already holds the table. Because it runs before the
    // loop below, an effect type set there replaces one the preset may bring under the same key.
    QBSamplerPreset(samplerPresetPath).applyToUserDefaults(values);

    for (int deck = 1; deck <= 4; ++deck) {
        // For deck 1 the arguments give the key ZADevoridiz1AudioFX1Type. Indexed assignment
        // creates the entry or replaces an existing one.
        values[platform::format("ZADevoridiz%d%@%@Type", deck, "Audio", "FX1")] = "BCDelay";
        values[platform::format("ZADevoridiz%d%@%@Type", deck, "Audio", "FX2")] = "BCDelay";
        values[platform::format("ZADevoridiz%d%@%@Type", deck, "Audio", "FX3")] = "SVTempoGate";
        // Decks 3 and 4 stop here with three audio slots each; decks 1 and 2 go on to two video
        // slots, which makes 4 * 3 + 2 * 2 = 16 entries from the loop.
        if (deck > 2) continue;
        values[platform::format("ZADevoridiz%d%@%@Type", deck, "Video", "FX1")] = "QBEcho";
        values[platform::format("ZADevoridiz%d%@%@Type", deck, "Video", "FX2")] = "Crush";
    }
    return values;
}
