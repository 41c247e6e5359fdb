/*
 * Holds the mixer's state: channel faders, the master crossfader and its sides, pre-cueing, meters
 * and modes, published by key. The faders and the crossfader are Effect objects, and a channel's
 * audible volume is computed from them on request instead of being stored. Dependencies in the
 * class description tie computed keys to their sources. Pre-cue flags and the pre-cue crossfader
 * adjust each other through mutually recursive setters, which stop once the two agree. Channels
 * are numbered from 1 and stored from index 0.
 */
#include "Classes/core/Mixer.h"

#include "Classes/dsp/DJAudioUtils.h"
#include "Classes/core/MixerVideo.h"
#include "Classes/core/Effect.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <string>

using platform::Key;
using platform::KeyPath;
using platform::Value;
using platform::ValueKind;

namespace {

// `format` needs one %d, which takes the channel number: "isPrecueing%d" gives "isPrecueing1" at
// index 0.
std::array<Key, Mixer::kChannelCount> numberedKeys(const char* format)
{
    std::array<Key, Mixer::kChannelCount> keys;
    for (std::int32_t channel = 1; channel <= Mixer::kChannelCount; ++channel)
        keys[static_cast<std::size_t>(channel - 1)] = Key(platform::format(format, channel));
    return keys;
}

const Key& at(const std::array<Key, Mixer::kChannelCount>& keys, std::int32_t channel)
{
    // There is no range check here: channel 0 would turn into a huge index. Callers test
    // isStoredChannel first or loop from 1 to kChannelCount.
    return keys[static_cast<std::size_t>(channel - 1)];
}

constexpr const char* kVideoCrossfadeModeSeparate = "VJVideoCrossfadeModeSeparate";

}  // namespace

const std::array<Key, Mixer::kChannelCount>& Mixer::crossfadeAssignmentKeys()
{
    // Built once on first use; the reference stays valid for later callers, as with the three key
    // arrays below.
    static const auto keys = numberedKeys("crossfadeAssignment%d");
    return keys;
}
const std::array<Key, Mixer::kChannelCount>& Mixer::volumeEffectChannelKeys()
{
    static const auto keys = numberedKeys("volumeEffectChannel%d");
    return keys;
}
const std::array<Key, Mixer::kChannelCount>& Mixer::isPrecueingKeys()
{
    static const auto keys = numberedKeys("isPrecueing%d");
    return keys;
}
const std::array<Key, Mixer::kChannelCount>& Mixer::audibleVolumeKeys()
{
    static const auto keys = numberedKeys("audibleVolume%d");
    return keys;
}

const platform::ClassInfo& Mixer::staticClassInfo()
{
    static const platform::ClassInfo info = [] {
        // The dependsOn entries name the sources of computed properties, which have no setter that
        // could announce them. They may chain: the mode-and-assignment keys depend on
        // isDefaultTwoDeckCrossfadeAssignment, which in turn depends on the two assignment keys. A
        // new input to a computed getter needs an entry here too.
        auto described =
            platform::ClassInfo::describe<Mixer>("Mixer", ModelComponent::staticClassInfo())
                .property(kMasterCrossfade, &Mixer::masterCrossfade, &Mixer::setMasterCrossfade)
                .readOnly(kMasterCrossfadeEffect, &Mixer::masterCrossfadeEffect)
                .property(kMasterVideoCrossfade, &Mixer::masterVideoCrossfade, &Mixer::setMasterVideoCrossfade)
                .property(kMasterCrossfadeStyle, &Mixer::masterCrossfadeStyle, &Mixer::setMasterCrossfadeStyle)
                .property(kMasterVolume, &Mixer::masterVolume, &Mixer::setMasterVolume)
                .property(kPreCueVolume, &Mixer::preCueVolume, &Mixer::setPreCueVolume)
                .property(kPreCueMix, &Mixer::preCueMix, &Mixer::setPreCueMix)
                .property(kPreCueCrossfade, &Mixer::preCueCrossfade, &Mixer::setPreCueCrossfade)
                .property(kSplitCueMode, &Mixer::splitCueMode, &Mixer::setSplitCueMode)
                .property(kPreCueingPossible, &Mixer::preCueingPossible, &Mixer::setPreCueingPossible)
                .property(kIsRecording, &Mixer::isRecording, &Mixer::setIsRecording)
                .property(kMode, &Mixer::mode, &Mixer::setMode)
                .property(kMasterLeftMeter, &Mixer::masterLeftMeter, &Mixer::setMasterLeftMeter)
                .property(kMasterRightMeter, &Mixer::masterRightMeter, &Mixer::setMasterRightMeter)
                .property(kMasterLeftClipping, &Mixer::masterLeftClipping, &Mixer::setMasterLeftClipping)
                .property(kMasterRightClipping, &Mixer::masterRightClipping, &Mixer::setMasterRightClipping)
                .readOnly(kMasterMonoMeter, &Mixer::masterMonoMeter)
                .readOnly(kMasterMonoClipping, &Mixer::masterMonoClipping)
                .readOnly(kIsDefaultTwoDeckCrossfadeAssignment, &Mixer::isDefaultTwoDeckCrossfadeAssignment)
                .readOnly(kIsModeInternal, &Mixer::isModeInternal)
                .readOnly(kIsModeInternalAndDefaultCrossfadeAssignment, &Mixer::isModeInternalAndDefaultCrossfadeAssignment)
                .readOnly(kIsModeInternalAndNotDefaultCrossfadeAssignment,
                          &Mixer::isModeInternalAndNotDefaultCrossfadeAssignment)
                .readOnly(kPreCueMixIsCue, &Mixer::preCueMixIsCue)
                .readOnly(kPreCueMixIsMiddle, &Mixer::preCueMixIsMiddle)
                .readOnly(kPreCueMixIsMix, &Mixer::preCueMixIsMix)
                .readOnly(kVideo, &Mixer::video)
                .dependsOn(kMasterMonoMeter, {"masterLeftMeter", "masterRightMeter"})
                .dependsOn(kMasterMonoClipping, {"masterLeftClipping", "masterRightClipping"})
                .dependsOn(kIsDefaultTwoDeckCrossfadeAssignment, {"crossfadeAssignment1", "crossfadeAssignment2"})
                .dependsOn(kIsModeInternal, {"mode"})
                .dependsOn(kIsModeInternalAndDefaultCrossfadeAssignment, {"mode", "isDefaultTwoDeckCrossfadeAssignment"})
                .dependsOn(kIsModeInternalAndNotDefaultCrossfadeAssignment,
                           {"mode", "isDefaultTwoDeckCrossfadeAssignment"})
                .dependsOn(kPreCueMixIsCue, {"preCueMix"})
                .dependsOn(kPreCueMixIsMiddle, {"preCueMix"})
                .dependsOn(kPreCueMixIsMix, {"preCueMix"});
        for (std::int32_t channel = 1; channel <= kChannelCount; ++channel) {
            // The lambdas capture `channel` by value because they are called long after the loop
            // variable is gone. The volume effect has no setter: a fader is moved through the
            // effect's own currentValue, which is why audibleVolume depends on the key path
            // "volumeEffectChannel1.currentValue" for channel 1 and not just on keys of the mixer.
            described = std::move(described)
                            .property(at(crossfadeAssignmentKeys(), channel), ValueKind::int32,
                                      [channel](platform::Object& o) {
                                          return Value(static_cast<Mixer&>(o).crossfadeAssignmentForChannel(channel));
                                      },
                                      [channel](platform::Object& o, const Value& v) {
                                          static_cast<Mixer&>(o).setCrossfadeAssignment(v.toInt(), channel);
                                      })
                            .property(at(volumeEffectChannelKeys(), channel), ValueKind::object,
                                      [channel](platform::Object& o) {
                                          return Value(static_cast<Mixer&>(o).volumeEffectForChannel(channel));
                                      })
                            .property(at(isPrecueingKeys(), channel), ValueKind::boolean,
                                      [channel](platform::Object& o) {
                                          return Value(static_cast<Mixer&>(o).isPrecueingOnChannel(channel));
                                      },
                                      [channel](platform::Object& o, const Value& v) {
                                          static_cast<Mixer&>(o).setIsPrecueing(v.toBool(), channel);
                                      })
                            // The audible volumes are computed; writing one by name is accepted and changes nothing.
                            .property(at(audibleVolumeKeys(), channel), ValueKind::float32,
                                      [channel](platform::Object& o) {
                                          return Value(static_cast<Mixer&>(o).audibleVolumeForChannel(channel));
                                      },
                                      [](platform::Object&, const Value&) {})
                            .dependsOn(at(isPrecueingKeys(), channel), {"preCueingPossible"})
                            .dependsOn(at(audibleVolumeKeys(), channel),
                                       {KeyPath(platform::format("volumeEffectChannel%d.currentValue", channel)),
                                        "masterCrossfade", "masterCrossfadeStyle",
                                        KeyPath(at(crossfadeAssignmentKeys(), channel).name())});
        }
        return described;
    }();
    return info;
}

// The braces fill Effect::Values in order: default, minimum, maximum, current, enabled, locked,
// locked value, wet/dry. Faders start fully open at 1 and the crossfader in the middle at 0.5.
// Each channel gets its own Effect, so the faders move independently.
Mixer::Mixer()
    : m_volumeEffectChannel{Effect::effectWithName("Volume", {1.0f, 0.0f, 1.0f, 1.0f, true, false, 1.0f, 0.0f}),
                            Effect::effectWithName("Volume", {1.0f, 0.0f, 1.0f, 1.0f, true, false, 1.0f, 0.0f})},
      m_masterCrossfadeEffect(Effect::effectWithName("Crossfade", {0.5f, 0.0f, 1.0f, 0.5f, true, false, 0.5f, 0.0f}))
{
}

Mixer::~Mixer() = default;

platform::Ref<MixerVideo> Mixer::video() const
{
    // Made on first request and kept, so later calls return the same object.
    if (!m_video) m_video = platform::make<MixerVideo>();
    return m_video;
}

float Mixer::masterCrossfade() const { return m_masterCrossfadeEffect->currentValue(); }

void Mixer::setMasterCrossfade(float crossfade)
{
    if (!std::isfinite(crossfade)) return;  // the effect refuses it too; keep the video crossfader in step
    const platform::ChangeNotice notice(*this, kMasterCrossfade);
    // The effect does the clamping and holds the only copy of the crossfader position;
    // masterCrossfade() reads it back from there.
    m_masterCrossfadeEffect->setCurrentValue(crossfade);
    // Unless the setting separates them, the video crossfader follows. It gets its own clamp
    // because setMasterVideoCrossfade stores what it is given: an input of 1.3 leaves both at 1.
    if (!platform::Defaults::standard().boolForKey(kVideoCrossfadeModeSeparate))
        setMasterVideoCrossfade(std::clamp(crossfade, 0.0f, 1.0f));
}

platform::Ref<Effect> Mixer::volumeEffectForChannel(std::int32_t channel) const
{
    // Null for a channel that is not stored, so callers must test the result as
    // audibleVolumeForChannel does.
    return isStoredChannel(channel) ? m_volumeEffectChannel[static_cast<std::size_t>(channel - 1)] : nullptr;
}

std::int32_t Mixer::crossfadeAssignmentForChannel(std::int32_t channel) const
{
    // 0 also stands for a channel on neither side, so an unknown channel reads as unassigned.
    return isStoredChannel(channel) ? m_crossfadeAssignment[static_cast<std::size_t>(channel - 1)] : 0;
}

void Mixer::setCrossfadeAssignment(std::int32_t assignment, std::int32_t channel)
{
    if (!isStoredChannel(channel)) return;
    auto& stored = m_crossfadeAssignment[static_cast<std::size_t>(channel - 1)];
    // Returns before the notice, so an unchanged assignment announces nothing, unlike the setters
    // built on setAnnounced.
    if (stored == assignment) return;
    const platform::ChangeNotice notice(*this, at(crossfadeAssignmentKeys(), channel));
    stored = assignment;
}

void Mixer::resetDefaultCrossfadeAssignment()
{
    // Channel 1 goes to side 1 and channel 2 to side 2, the state that
    // isDefaultTwoDeckCrossfadeAssignment tests for. A channel already in place causes no notice.
    setCrossfadeAssignment(1, 1);
    setCrossfadeAssignment(2, 2);
}

bool Mixer::isDefaultTwoDeckCrossfadeAssignment() const
{
    return m_crossfadeAssignment[0] == 1 && m_crossfadeAssignment[1] == 2;
}

bool Mixer::isModeInternalAndDefaultCrossfadeAssignment() const
{
    return isModeInternal() && isDefaultTwoDeckCrossfadeAssignment();
}

bool Mixer::isModeInternalAndNotDefaultCrossfadeAssignment() const
{
    return isModeInternal() && !isDefaultTwoDeckCrossfadeAssignment();
}

float Mixer::audibleVolumeForChannel(std::int32_t channel) const
{
    const auto fader = volumeEffectForChannel(channel);
    if (!fader) return 0.0f;
    float side1 = 1.0f;
    float side2 = 1.0f;
    // Both side gains are worked out from the crossfader position and style; the assignment below
    // then picks which one counts.
    DJAudioUtils::applyCrossfade(masterCrossfade(), m_masterCrossfadeStyle, side1, side2);
    // With a fader at 0.8 and a side 1 gain of 0.5, a channel assigned to side 1 gives 0.4. Any
    // assignment other than 1 or 2 bypasses the crossfader and gives the full 0.8.
    switch (crossfadeAssignmentForChannel(channel)) {
    case 1: return fader->currentValue() * side1;
    case 2: return fader->currentValue() * side2;
    default: return fader->currentValue();
    }
}

bool Mixer::isPrecueingOnChannel(std::int32_t channel) const
{
    // The stored flag survives while pre-cueing is impossible and shows again once it is possible,
    // hence the dependency on preCueingPossible. The channel test must come before the indexing.
    return m_preCueingPossible && isStoredChannel(channel) && m_isPrecueingOn[static_cast<std::size_t>(channel - 1)];
}

void Mixer::setIsPrecueing(bool precueing, std::int32_t channel)
{
    if (!isStoredChannel(channel)) return;
    auto& stored = m_isPrecueingOn[static_cast<std::size_t>(channel - 1)];
    // Compares the stored flag, not the gated answer of isPrecueingOnChannel. This return also
    // ends the recursion with setPreCueCrossfade, which sets flags that may already be right.
    if (stored == precueing) return;
    const platform::ChangeNotice notice(*this, at(isPrecueingKeys(), channel));
    stored = precueing;
    // Runs after the store because it reads the flags back.
    makePreCueCrossfadeConsistent();
}

// Moves the pre-cue crossfader to fit the flags: 0 for deck 1 alone, 1 for deck 2 alone, and off
// the ends when both are on. With neither on, or with pre-cueing impossible, it stays where it is.
void Mixer::makePreCueCrossfadeConsistent()
{
    const bool deck1 = isPrecueingOnChannel(1);
    const bool deck2 = isPrecueingOnChannel(2);
    const float c = m_preCueCrossfade;
    // Switching deck 2 on while deck 1 is alone at 0 moves the crossfader to 0.5. A position
    // already between the ends, such as 0.3, is kept.
    if (deck1 && deck2 && (c == 0.0f || c == 1.0f)) setPreCueCrossfade(0.5f);
    else if (deck1 && !deck2 && c != 0.0f) setPreCueCrossfade(0.0f);
    else if (!deck1 && deck2 && c != 1.0f) setPreCueCrossfade(1.0f);
}

void Mixer::setPreCueCrossfade(float crossfade)
{
    {
        // Stored before the flags change, since setIsPrecueing leads back to code that compares
        // the flags with this field. The block also closes the notice before the flags send
        // theirs.
        const platform::ChangeNotice notice(*this, kPreCueCrossfade);
        m_preCueCrossfade = crossfade;
    }
    // Only the exact ends switch decks; a value in between leaves the flags alone. Going to 0 from
    // deck 2 alone takes a detour: deck 1 comes on, both are on, and the crossfader jumps to 0.5;
    // then deck 2 goes off and it returns to 0. The nested call finds both flags already set and
    // stops.
    if (crossfade == 0.0f) {
        setIsPrecueing(true, 1);
        setIsPrecueing(false, 2);
    } else if (crossfade == 1.0f) {
        setIsPrecueing(false, 1);
        setIsPrecueing(true, 2);
    }
}

// Shared body of the plain setters: the notice spans the write, and an equal value is announced as
// well. `field` must be the member that belongs to `key`, because nothing here checks the pairing.
void Mixer::setAnnounced(const Key& key, float& field, float value)
{
    const platform::ChangeNotice notice(*this, key);
    field = value;
}

void Mixer::setAnnounced(const Key& key, bool& field, bool value)
{
    const platform::ChangeNotice notice(*this, key);
    field = value;
}

void Mixer::setMasterVideoCrossfade(float crossfade) { setAnnounced(kMasterVideoCrossfade, m_masterVideoCrossfade, crossfade); }
void Mixer::setMasterVolume(float volume) { setAnnounced(kMasterVolume, m_masterVolume, volume); }
void Mixer::setPreCueVolume(float volume) { setAnnounced(kPreCueVolume, m_preCueVolume, volume); }
void Mixer::setPreCueMix(float mix) { setAnnounced(kPreCueMix, m_preCueMix, mix); }
void Mixer::setSplitCueMode(bool split) { setAnnounced(kSplitCueMode, m_splitCueMode, split); }
// Also affects what isPrecueingOnChannel reports for the channels, through the dependency in the
// class description.
void Mixer::setPreCueingPossible(bool possible) { setAnnounced(kPreCueingPossible, m_preCueingPossible, possible); }
void Mixer::setIsRecording(bool recording) { setAnnounced(kIsRecording, m_recording, recording); }
// The mono meter is computed and depends on both side meters, so writing either side covers it;
// the clipping flags work the same way.
void Mixer::setMasterLeftMeter(float meter) { setAnnounced(kMasterLeftMeter, m_masterLeftMeter, meter); }
void Mixer::setMasterRightMeter(float meter) { setAnnounced(kMasterRightMeter, m_masterRightMeter, meter); }
void Mixer::setMasterLeftClipping(bool clipping) { setAnnounced(kMasterLeftClipping, m_masterLeftClipping, clipping); }
void Mixer::setMasterRightClipping(bool clipping) { setAnnounced(kMasterRightClipping, m_masterRightClipping, clipping); }

void Mixer::setMasterCrossfadeStyle(std::int32_t style)
{
    const platform::ChangeNotice notice(*this, kMasterCrossfadeStyle);
    // The style is handed to applyCrossfade as stored, and the audible volumes depend on this key,
    // so they are refreshed with it.
    m_masterCrossfadeStyle = style;
}

void Mixer::setMode(std::int32_t mode)
{
    // The isModeInternal keys are declared as dependent on this one and need no notice of their
    // own here.
    const platform::ChangeNotice notice(*this, kMode);
    m_mode = mode;
}

QB_REGISTER_CLASS(Mixer);
