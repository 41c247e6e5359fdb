/*
 * Tells the object system which properties a Turntable has, how each is read and written, and
 * which other values the derived ones rest on. The description is built on the first call of
 * staticClassInfo and shared by later calls. One long chain of calls covers the named properties;
 * two loops then add the boolean flags for auto-loop lengths and slicer slices, whose keys follow
 * a pattern. The auto-loop table also serves the lookup from a length to its key, so the
 * registered keys and those handed out stay the same.
 */
#include "Classes/decks/Turntable.h"

#include "Classes/core/Recorder.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/TurntableBPMTapper.h"
#include "Classes/decks/TurntableDisplay.h"
#include "Classes/decks/TurntableKeyPaths.h"
#include "Classes/decks/TurntableVideo.h"
#include "Classes/decks/TurntableView.h"
#include "Classes/effects/FX.h"

#include <array>
#include <string>

// The description of Turntable: its properties, their dependencies and the flag keys of the
// auto-loop lengths and slicer slices, registered once.

namespace {

using platform::Key;
using platform::Value;
using Paths = TurntableKeyPaths;

// The auto-loop lengths that have a flag key, in beats, with the key.
struct AutoLoopFlag {
    // Compared with == by the key lookup; the lengths in the table are powers of two, which a
    // float holds exactly.
    float beats;
    const char* key;
};
// The rows run from 1/16 beat to 32 beats, each twice the one before. The array size is written
// out, so it has to change with the rows: too many rows do not compile, while too few leave
// entries with length 0 and a null key at the end, which the registration loop would still visit.
constexpr std::array<AutoLoopFlag, 10> kAutoLoopFlags{{
    {0.0625f, "autoLoop00625BeatIntervalActive"},
    {0.125f, "autoLoop0125BeatIntervalActive"},
    {0.25f, "autoLoop025BeatIntervalActive"},
    {0.5f, "autoLoop05BeatIntervalActive"},
    {1.0f, "autoLoop1BeatIntervalActive"},
    {2.0f, "autoLoop2BeatIntervalActive"},
    {4.0f, "autoLoop4BeatIntervalActive"},
    {8.0f, "autoLoop8BeatIntervalActive"},
    {16.0f, "autoLoop16BeatIntervalActive"},
    {32.0f, "autoLoop32BeatIntervalActive"},
}};

}  // namespace

// When a derived getter starts to use another value, that value belongs in its dependsOn list
// here, or observers of the property miss the change. Sources in the deck itself are given by key
// name, those further away by a path such as Paths::kSongBpm. kSlipModeOrAnySlip names its three
// settable sources directly instead of going through kAnySlip. Having a setter does not rule out a
// dependency: kIsPlayingRamped has both.
const platform::ClassInfo& Turntable::staticClassInfo()
{
    // A function-local static filled by a lambda that is called on the spot: it runs once, on
    // first use, and a second thread arriving meanwhile waits until it is done.
    static const platform::ClassInfo info = [] {
        using T = Turntable;
        // The readOnly entries take a getter; the property entries take a getter and a setter, or
        // a value kind with lambdas. The lambdas receive a plain platform::Object, which the cast
        // turns back into a Turntable; that holds because the description belongs to this class.
        // Entries with a value kind and a single lambda have no setter. The dependsOn calls come
        // after the properties they name. Each lists what a derived value is computed from, so a
        // change of a source counts as a change of the derived value: kLeftMeter or kRightMeter
        // for kMonoMeter, for instance.
        auto d =
            platform::ClassInfo::describe<T>("Turntable", ModelComponent::staticClassInfo())
                .readOnly(kTurntableNumber, &T::turntableNumber)
                .property(kSong, &T::song, &T::setSong)
                .property(kSongTrack, &T::songTrack, &T::setSongTrack)
                .readOnly(kEffects, &T::effects)
                .property(kGenericView, &T::genericView, &T::setGenericView)
                .property(kIsPlaying, &T::isPlaying, &T::setIsPlaying)
                .property(kIsPlayingRamped, platform::ValueKind::boolean,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).isPlayingRamped()); },
                          [](platform::Object& o, const Value& v) { static_cast<T&>(o).setIsPlayingRamped(v.toBool()); })
                .property(kPlayingIsTemporary, &T::playingIsTemporary, &T::setPlayingIsTemporary)
                .readOnly(kIsPausedOrPlayingIsTemporary, &T::isPausedOrPlayingIsTemporary)
                .property(kReverse, &T::reverse, &T::setReverse)
                .property(kPreservesPitch, &T::preservesPitch, &T::setPreservesPitch)
                .property(kIsNeedleDragged, &T::isNeedleDragged, &T::setIsNeedleDragged)
                .property(kScratchingMode, &T::scratchingMode, &T::setScratchingMode)
                .readOnly(kScratchAnimationMode, &T::scratchAnimationMode)
                .property(kLooping, &T::looping, &T::setLooping)
                .property(kNeedlePosition, &T::needlePosition, &T::setNeedlePosition)
                .property(kStartPosition, &T::startPosition, &T::setStartPosition)
                .property(kTemporarySpeed, &T::temporarySpeed, &T::setTemporarySpeed)
                .readOnly(kTurntableSpeed, &T::turntableSpeed)
                .property(kJogSeekSpeed, &T::jogSeekSpeed, &T::setJogSeekSpeed)
                .property(kLeftMeter, &T::leftMeter, &T::setLeftMeter)
                .property(kRightMeter, &T::rightMeter, &T::setRightMeter)
                .readOnly(kMonoMeter, &T::monoMeter)
                .property(kLeftClipping, &T::leftClipping, &T::setLeftClipping)
                .property(kRightClipping, &T::rightClipping, &T::setRightClipping)
                .readOnly(kMonoClipping, &T::monoClipping)
                .property(kLoadingAnimating, &T::loadingAnimating, &T::setLoadingAnimating)
                .property(kLoading, &T::loading, &T::setLoading)
                .property(kJogSeekMode, &T::jogSeekMode, &T::setJogSeekMode)
                .property(kJogPitchBendMode, &T::jogPitchBendMode, &T::setJogPitchBendMode)
                .property(kAllSliderValuesLocked, &T::allSliderValuesLocked, &T::setAllSliderValuesLocked)
                .readOnly(kDisplay, &T::display)
                .property(kPositionOffset, &T::positionOffset, &T::setPositionOffset)
                .property(kAutoRepeat, &T::autoRepeat, &T::setAutoRepeat)
                .property(kEchoBeatInterval, &T::echoBeatInterval, &T::setEchoBeatInterval)
                .property(kAutoLoopBeatInterval, &T::autoLoopBeatInterval, &T::setAutoLoopBeatInterval)
                .readOnly(kAutoLoopBeatIntervalInView, &T::autoLoopBeatIntervalInView)
                .property(kSkippingBeatInterval, &T::skippingBeatInterval, &T::setSkippingBeatInterval)
                .property(kScratchingRateDelegate, &T::scratchingRateDelegate, &T::setScratchingRateDelegate)
                .property(kCanSync, &T::canSync, &T::setCanSync)
                .property(kTurntableBPMTapper, platform::ValueKind::object,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).turntableBPMTapper()); })
                .property(kIsHandOnTurntable, &T::isHandOnTurntable, &T::setIsHandOnTurntable)
                .readOnly(kIsHandOnTurntableIgnoringSpinning, &T::isHandOnTurntableIgnoringSpinning)
                .property(kSlicerLoopMode, &T::slicerLoopMode, &T::setSlicerLoopMode)
                .property(kSlicer4ActiveSlice, &T::slicer4ActiveSlice, &T::setSlicer4ActiveSlice)
                .property(kSlicer8ActiveSlice, &T::slicer8ActiveSlice, &T::setSlicer8ActiveSlice)
                .readOnly(kFxActive, &T::fxActive)
                .readOnly(kAboutToLoadNewSong, &T::aboutToLoadNewSong)
                .property(kCurrentAudioTime, platform::ValueKind::float32,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).currentAudioTime()); })
                .property(kCurrentAudioRate, platform::ValueKind::float32,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).currentAudioRate()); })
                .property(kCurrentSlipModeTime, platform::ValueKind::float32,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).currentSlipModeTime()); })
                .property(kIsSlipping, platform::ValueKind::boolean,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).isSlipping()); })
                .property(kSynchronizedNeedlePosition, &T::synchronizedNeedlePositionRespectingVinylAngle,
                          &T::setSynchronizedNeedlePositionRespectingVinylAngle)
                .property(kIsBPMSynced, &T::isBPMSynced, &T::setIsBPMSynced)
                .property(kSlipMode, &T::slipMode, &T::setSlipMode)
                .property(kDeckSlip, &T::deckSlip, &T::setDeckSlip)
                .property(kWaveSlip, &T::waveSlip, &T::setWaveSlip)
                .readOnly(kAnySlip, &T::anySlip)
                .readOnly(kSlipModeOrAnySlip, &T::slipModeOrAnySlip)
                .property(kSyncMode, &T::syncMode, &T::setSyncMode)
                .property(kIsSyncMaster, &T::isSyncMaster, &T::setIsSyncMaster)
                .property(kTemporaryMasterSpeedMode, &T::temporaryMasterSpeedMode, &T::setTemporaryMasterSpeedMode)
                .property(kTemporaryMasterSpeed, &T::temporaryMasterSpeed, &T::setTemporaryMasterSpeed)
                .readOnly(kMasterSpeed, &T::masterSpeed)
                .readOnly(kDisplayBPM, &T::displayBPM)
                .readOnly(kDisplayKeyIndex, &T::displayKeyIndex)
                .readOnly(kCanMatchKey, &T::canMatchKey)
                .property(kIsTraditionalCueSettable, &T::isTraditionalCueSettable, &T::setIsTraditionalCueSettable)
                .readOnly(kIsTraditionalCueOn, &T::isTraditionalCueOn)
                .property(kWaveformAlternateMode, &T::waveformAlternateMode, &T::setWaveformAlternateMode)
                .property(kLowPassEnabled, &T::lowPassEnabled, &T::setLowPassEnabled)
                .property(kHighPassEnabled, &T::highPassEnabled, &T::setHighPassEnabled)
                .property(kLowPassFilterCurrentValue, &T::lowPassFilterCurrentValue, &T::setLowPassFilterCurrentValue)
                .property(kHighPassFilterCurrentValue, &T::highPassFilterCurrentValue,
                          &T::setHighPassFilterCurrentValue)
                .readOnly(kLoopingEnabledInView, &T::loopingEnabledInView)
                .readOnly(kShouldShowDetailWaveForm, &T::shouldShowDetailWaveForm)
                .readOnly(kInstantFX, &T::instantFX)
                .readOnly(kRecorder, &T::recorder)
                .property(kView, platform::ValueKind::object,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).view()); })
                .property(kVideo, platform::ValueKind::object,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).video()); })
                .readOnly("fx1", &T::fx1)
                .readOnly("fx2", &T::fx2)
                .readOnly("fx3", &T::fx3)
                .readOnly("optionalFx", &T::optionalFx)
                .dependsOn(kIsPlayingRamped, {kIsPlaying.name()})
                .dependsOn(kIsPausedOrPlayingIsTemporary,
                           {Paths::kSongLoadingSuccess, kIsPlaying.name(), kPlayingIsTemporary.name()})
                .dependsOn(kSongTrack, {Paths::kSongTrack})
                .dependsOn(kTurntableSpeed, {kIsPlaying.name(), kReverse.name(), Paths::kTempoCurrentValue})
                .dependsOn(kScratchAnimationMode, {kScratchingMode.name()})
                .dependsOn(kIsHandOnTurntableIgnoringSpinning, {kIsHandOnTurntable.name()})
                .dependsOn(kMonoMeter, {kLeftMeter.name(), kRightMeter.name()})
                .dependsOn(kMonoClipping, {kLeftClipping.name(), kRightClipping.name()})
                .dependsOn(kSynchronizedNeedlePosition, {kStartPosition.name()})
                .dependsOn(kMasterSpeed, {Paths::kTempoCurrentValue})
                .dependsOn(kDisplayBPM, {Paths::kSongBpm, Paths::kTempoCurrentValue})
                .dependsOn(kDisplayKeyIndex, {Paths::kPitchCurrentValue, Paths::kSongKeyIndex})
                .dependsOn(kCanMatchKey, {Paths::kSongKeyIndex, Paths::kSongLoadingSuccess})
                .dependsOn(kLowPassEnabled, {Paths::kFilterCurrentValue})
                .dependsOn(kHighPassEnabled, {Paths::kFilterCurrentValue})
                .dependsOn(kLowPassFilterCurrentValue, {Paths::kFilterCurrentValue})
                .dependsOn(kHighPassFilterCurrentValue, {Paths::kFilterCurrentValue})
                .dependsOn(kAnySlip, {kDeckSlip.name(), kWaveSlip.name()})
                .dependsOn(kSlipModeOrAnySlip, {kSlipMode.name(), kDeckSlip.name(), kWaveSlip.name()})
                .dependsOn(kIsTraditionalCueOn, {Paths::kSongLoadingSuccess})
                .dependsOn(kLoopingEnabledInView, {Paths::kSongNonTransparentLoopingMode})
                .dependsOn(kAutoLoopBeatIntervalInView, {Paths::kSongNonTransparentLoopingMode})
                .dependsOn(kShouldShowDetailWaveForm,
                           {kIsHandOnTurntable.name(), Paths::kSongLooping, Paths::kSongShowLoopRegionLiveUpdate,
                            Paths::kSongNonTransparentLoopingMode, "recorder.isRecording"});
        // Adds one boolean flag for each length in the table, with the answer of
        // autoLoopBeatIntervalActive for that length as its value. The flags have no setter and,
        // unlike the slicer flags below, no dependsOn entry.
        for (const AutoLoopFlag& flag : kAutoLoopFlags) {
            // Copied so that the lambda holds the number itself; the getter is called after the
            // loop has ended.
            const float beats = flag.beats;
            // The result of the call is dropped and d is used again in the next pass, so this
            // relies on the call adding to d in place; std::move by itself moves nothing.
            std::move(d).property(flag.key, platform::ValueKind::boolean, [beats](platform::Object& o) {
                return Value(static_cast<T&>(o).autoLoopBeatIntervalActive(beats));
            });
        }
        // Adds 4 + 8 = 12 flags, one for each slice of the two groups. For group 8 and slice 3 the
        // key is slicer8Slice3Active, and it is true while slicer8ActiveSlice() returns 3.
        for (std::int32_t group : {4, 8}) {
            // The property that holds this group's active slice number. A change of it concerns
            // all flags of the group, both the one going off and the one coming on.
            const Key source = group == 4 ? kSlicer4ActiveSlice : kSlicer8ActiveSlice;
            // Slices count from 1, so an active slice of 0 makes every flag of the group false.
            for (std::int32_t slice = 1; slice <= group; ++slice) {
                const Key key("slicer" + std::to_string(group) + "Slice" + std::to_string(slice) + "Active");
                // The property is added before its dependency, as in the chain above. The lambda
                // captures group and slice by value, because the loop variables are gone when the
                // getter runs.
                std::move(d)
                    .property(key, platform::ValueKind::boolean,
                              [group, slice](platform::Object& o) {
                                  const T& deck = static_cast<T&>(o);
                                  return Value((group == 4 ? deck.slicer4ActiveSlice() : deck.slicer8ActiveSlice()) == slice);
                              })
                    .dependsOn(key, {source.name()});
            }
        }
        return d;
    }();
    return info;
}

// Gives the flag key for a length, or nothing when the table has no row for it: 0.5 gives
// autoLoop05BeatIntervalActive, while 3 or 64 gives nullopt. The comparison is exact, so a length
// that carries a rounding error, such as 0.4999, finds nothing.
std::optional<platform::Key> Turntable::keyPathForAutoLoopBeatIntervalActiveForDuration(float beats)
{
    for (const AutoLoopFlag& flag : kAutoLoopFlags)
        if (flag.beats == beats) return platform::Key(flag.key);
    return std::nullopt;
}

QB_REGISTER_CLASS(Turntable);
