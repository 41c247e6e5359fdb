/*
 * Turns mixer settings into gains at three stages of a matrix mixer: input volumes from deck gain
 * and pan, routes from an input channel to an output, and output volumes. A setter stores its
 * value and then calls the update functions whose results depend on it; the registered properties
 * go through the same setters. The route updates reset an input bus, write only the routes in use,
 * and finish by applying the matrix, so they rely on the reset to silence everything else. Initial
 * setup fills the fields first and ends by setting the mode, which recomputes outputs and routes
 * from them.
 */
#include "Classes/audio/QBMainMixer.h"

#include "Classes/dsp/DJAudioUtils.h"
#include "Platform/Foundation/Assert.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Gives a linear control a more even loudness taper: 0.5 becomes 0.125, about −18 dB, while 0 and
// 1 stay as they are.
float cube(float value) noexcept { return value * value * value; }

// The designed per-deck key names: "turntable1Active", "isPrecueing2", …
std::string deckKey(const char* prefix, std::size_t deck, const char* suffix)
{
    return prefix + std::to_string(deck + 1) + suffix;
}

}  // namespace

const platform::ClassInfo& QBMainMixer::staticClassInfo()
{
    // Built once, on the first call, since the lambda initialises a function-local static.
    static const platform::ClassInfo info = [] {
        using T = QBMainMixer;
        auto described = platform::ClassInfo::describe<T>("QBMainMixer", platform::Object::staticClassInfo())
                             .property(kMode, &T::mode, &T::setMode)
                             .property(kMainOutVolume, &T::mainOutVolume, &T::setMainOutVolume)
                             .property(kUseSystemVolume, &T::useSystemVolume, &T::setUseSystemVolume)
                             .property(kMasterCrossfade, &T::masterCrossfade, &T::setMasterCrossfade)
                             .property(kMasterCrossfadeStyle, &T::masterCrossfadeStyle, &T::setMasterCrossfadeStyle)
                             .property(kPreCueingPossible, &T::isPreCueingPossible, &T::setPreCueingPossible)
                             .property(kPreCueVolume, &T::preCueVolume, &T::setPreCueVolume)
                             .property(kPreCueMix, &T::preCueMix, &T::setPreCueMix)
                             .property(kSplitOutputMode, &T::splitOutputMode, &T::setSplitOutputMode)
                             .property(kSplitCueMode, &T::splitCueMode, &T::setSplitCueMode);
        for (std::size_t deck = 0; deck < 2; ++deck) {
            // The cast is unchecked, so these accessors may only be given a QBMainMixer. The
            // accessors capture this helper and the deck index by value because they outlive the
            // loop iteration.
            const auto mixer = [](platform::Object& object) -> T& { return static_cast<T&>(object); };
            described = std::move(described)
                .property(platform::Key(deckKey("turntable", deck, "Active")), platform::ValueKind::boolean,
                          [=](platform::Object& o) { return platform::Value(mixer(o).isTurntableActive(deck)); },
                          [=](platform::Object& o, const platform::Value& v) {
                              mixer(o).setTurntableActive(deck, platform::fromValue<bool>(v));
                          })
                .property(platform::Key(deckKey("turntable", deck, "InputVolume")), platform::ValueKind::float32,
                          [=](platform::Object& o) { return platform::Value(mixer(o).turntableInputVolume(deck)); },
                          [=](platform::Object& o, const platform::Value& v) {
                              mixer(o).setTurntableInputVolume(deck, platform::fromValue<float>(v));
                          })
                .property(platform::Key(deckKey("turntable", deck, "CrossfadeAssignment")), platform::ValueKind::int32,
                          [=](platform::Object& o) {
                              return platform::Value(mixer(o).turntableCrossfadeAssignment(deck));
                          },
                          [=](platform::Object& o, const platform::Value& v) {
                              mixer(o).setTurntableCrossfadeAssignment(deck, platform::fromValue<std::int32_t>(v));
                          })
                .property(platform::Key(deckKey("turntable", deck, "Pan")), platform::ValueKind::float32,
                          [=](platform::Object& o) { return platform::Value(mixer(o).turntablePan(deck)); },
                          [=](platform::Object& o, const platform::Value& v) {
                              mixer(o).setTurntablePan(deck, platform::fromValue<float>(v));
                          })
                .property(platform::Key(deckKey("turntable", deck, "Gain")), platform::ValueKind::float32,
                          [=](platform::Object& o) { return platform::Value(mixer(o).turntableGain(deck)); },
                          [=](platform::Object& o, const platform::Value& v) {
                              mixer(o).setTurntableGain(deck, platform::fromValue<float>(v));
                          })
                .property(platform::Key(deckKey("isPrecueing", deck, "")), platform::ValueKind::boolean,
                          [=](platform::Object& o) { return platform::Value(mixer(o).isPrecueing(deck)); },
                          [=](platform::Object& o, const platform::Value& v) {
                              mixer(o).setIsPrecueing(deck, platform::fromValue<bool>(v));
                          });
        }
        return described;
    }();
    return info;
}

// The interface pointer is taken from the member, not from the parameter, which has already been
// moved from. This depends on the object being declared before the pointer in the class.
QBMainMixer::QBMainMixer(platform::Ref<platform::Object> matrixMixer)
    : m_matrixObject(std::move(matrixMixer)), m_matrixMixer(dynamic_cast<AudioMatrixMixer*>(m_matrixObject.get()))
{
    // The cast gives null for an object without the interface, and the update functions use the
    // pointer without testing it.
    QB_ASSERT(m_matrixMixer);
}

// Assigns the fields directly instead of going through the setters, so the routes are not
// recomputed after every assignment. Fields not assigned here, such as the split modes and the
// pre-cue volume, keep their values and still shape the result.
void QBMainMixer::setInitialVolumes()
{
    m_matrixMixer->setMasterVolume(1.0f);
    m_mainOutVolume = 1.0f;
    for (const std::uint32_t bus : {kSampler1Bus, kSampler2Bus, kRecPlayerBus})
        for (std::uint32_t channel = 0; channel < 2; ++channel)
            m_matrixMixer->setInputVolumeAtInputBusChannel(1.0f, bus, channel);
    m_preCueingPossible = false;
    m_masterCrossfadeStyle = 0;
    m_masterCrossfade = 0.5f;
    for (std::size_t deck = 0; deck < 2; ++deck) {
        m_volumeInput[deck] = 1.0f;
        m_crossfadeAssignment[deck] = std::int32_t(deck + 1);
        m_pan[deck] = 0.0f;
        m_gain[deck] = 0.0f;
        // Gain and pan are pushed here because setting the mode does not touch the decks' input
        // volumes.
        updateInputVolumeForTurntableBus(std::uint32_t(deck));
    }
    // Must come last, as it computes outputs and routes from the fields set above.
    setMode(0);
}

// No level depends on the stored number; the call serves as a full recomputation of outputs and
// routes.
void QBMainMixer::setMode(std::int32_t mode)
{
    m_mode = mode;
    updateOutputVolumes();
    m_matrixMixer->resetVolumeForInputBus(0);
    m_matrixMixer->resetVolumeForInputBus(1);
    updateMatrixTurntableVolumes();
    updateMatrixRecPlayerVolumes();
    updateMatrixSamplerVolumes();
    updateMatrixMicVolumes();
}

void QBMainMixer::setMainOutVolume(float volume)
{
    m_mainOutVolume = volume;
    updateOutputVolumes();
}

void QBMainMixer::setUseSystemVolume(bool use)
{
    // The main volume stays stored while the system volume is in use, so switching back restores
    // it.
    m_useSystemVolume = use;
    updateOutputVolumes();
}

void QBMainMixer::setMasterCrossfade(float crossfade)
{
    m_masterCrossfade = crossfade;
    updateMatrixTurntableVolumes();
}

void QBMainMixer::setMasterCrossfadeStyle(std::int32_t style)
{
    m_masterCrossfadeStyle = style;
    updateMatrixTurntableVolumes();
}

void QBMainMixer::setPreCueingPossible(bool possible)
{
    m_preCueingPossible = possible;
    // Only the player's bus changes its route with this flag; deck and sampler routes do not read
    // it.
    updateMatrixRecPlayerVolumes();
}

void QBMainMixer::setPreCueVolume(float volume)
{
    m_preCueVolume = volume;
    updateOutputVolumes();
}

void QBMainMixer::setPreCueMix(float mix)
{
    m_preCueMix = mix;
    // The player's bus is left out because its levels do not depend on the mix.
    updateMatrixTurntableVolumes();
    updateMatrixSamplerVolumes();
}

void QBMainMixer::setSplitOutputMode(bool split)
{
    m_splitOutputMode = split;
    // Output 1 changes from the right main channel to the mono headphone mix, so its volume source
    // changes together with the routes.
    updateOutputVolumes();
    updateMatrixTurntableVolumes();
    updateMatrixRecPlayerVolumes();
    updateMatrixSamplerVolumes();
    updateMatrixMicVolumes();
}

void QBMainMixer::setSplitCueMode(bool split)
{
    m_splitCueMode = split;
    updateMatrixTurntableVolumes();
    updateMatrixRecPlayerVolumes();
    updateMatrixSamplerVolumes();
}

// Switches the whole input bus and leaves its levels alone, so they still hold when the deck is
// switched on again. As in the other deck setters, an index above 1 changes nothing.
void QBMainMixer::setTurntableActive(std::size_t deck, bool active)
{
    if (!QB_VERIFY(deck < 2)) return;
    m_active[deck] = active;
    m_matrixMixer->setEnabledForInputBus(active, std::uint32_t(deck));
}

void QBMainMixer::setTurntableInputVolume(std::size_t deck, float volume)
{
    if (!QB_VERIFY(deck < 2)) return;
    m_volumeInput[deck] = volume;
    // Recomputes both decks, though only one fader moved, so that they are applied together.
    updateMatrixTurntableVolumes();
}

void QBMainMixer::setTurntableCrossfadeAssignment(std::size_t deck, std::int32_t assignment)
{
    if (!QB_VERIFY(deck < 2)) return;
    m_crossfadeAssignment[deck] = assignment;
    updateMatrixTurntableVolumes();
}

void QBMainMixer::setTurntablePan(std::size_t deck, float pan)
{
    if (!QB_VERIFY(deck < 2)) return;
    m_pan[deck] = pan;
    updateInputVolumeForTurntableBus(std::uint32_t(deck));
}

void QBMainMixer::setTurntableGain(std::size_t deck, float gainDecibels)
{
    if (!QB_VERIFY(deck < 2)) return;
    m_gain[deck] = gainDecibels;
    // Gain belongs to the input stage, so it affects a deck's pre-cue signal as well as its main
    // signal, unlike the fader.
    updateInputVolumeForTurntableBus(std::uint32_t(deck));
}

void QBMainMixer::setIsPrecueing(std::size_t deck, bool precueing)
{
    if (!QB_VERIFY(deck < 2)) return;
    m_isPrecueing[deck] = precueing;
    updateMatrixTurntableVolumes();
}

// Both shares are full at the middle and one falls off towards each end. A mix of 0 gives cue 1
// and main 0, 0.5 gives 1 and 1, and 0.75 gives cue 0.125 (0.5 cubed) and main 1. Only the upper
// end is clamped, so the mix has to lie within 0..1.
void QBMainMixer::headphoneShares(float& cueShare, float& mainShare) const noexcept
{
    cueShare = cube(std::min(2.0f * (1.0f - m_preCueMix), 1.0f));
    mainShare = cube(std::min(2.0f * m_preCueMix, 1.0f));
}

// Writes one deck's routes but leaves applying them to the caller, which handles both decks first.
// The level already includes fader and crossfader, while the cue value does not, so a deck can be
// heard in the headphones with its fader down.
void QBMainMixer::setTurntableLevels(std::uint32_t bus, float level, float cue, float mainShare)
{
    AudioMatrixMixer& m = *m_matrixMixer;
    m.resetVolumeForInputBus(bus);
    // The larger value is taken instead of the sum, so a pre-cued deck that also plays in the main
    // mix is not doubled. With cue 1, main share 1 and level 0.125 the result is 1, not 1.125.
    const float headphones = std::max(cue, mainShare * level);
    if (m_splitOutputMode) {
        // One stereo output: main in mono on the left, the headphone mix in mono on the right.
        for (std::uint32_t channel = 0; channel < 2; ++channel) {
            // Left and right meet in one output here, so each is halved to keep their sum within
            // the level of a single channel.
            m.setVolumeAtInputBusChannelForOutput(level / 2.0f, bus, channel, 0);
            m.setVolumeAtInputBusChannelForOutput(headphones / 2.0f, bus, channel, 1);
        }
        return;
    }
    m.setVolumeAtInputBusChannelForOutput(level, bus, 0, 0);
    m.setVolumeAtInputBusChannelForOutput(level, bus, 1, 1);
    // Cue and main go to separate outputs in this mode, so they are not combined by the maximum:
    // output 2 carries only the cue, output 3 only the main mix.
    if (m_splitCueMode) {
        for (std::uint32_t channel = 0; channel < 2; ++channel) {
            m.setVolumeAtInputBusChannelForOutput(cue / 2.0f, bus, channel, 2);
            m.setVolumeAtInputBusChannelForOutput(mainShare * level / 2.0f, bus, channel, 3);
        }
        return;
    }
    m.setVolumeAtInputBusChannelForOutput(headphones, bus, 0, 2);
    m.setVolumeAtInputBusChannelForOutput(headphones, bus, 1, 3);
}

void QBMainMixer::updateMatrixTurntableVolumes()
{
    float g1 = 0.0f;
    float g2 = 0.0f;
    DJAudioUtils::applyCrossfade(m_masterCrossfade, m_masterCrossfadeStyle, g1, g2);
    float cueShare = 0.0f;
    float mainShare = 0.0f;
    headphoneShares(cueShare, mainShare);
    for (std::uint32_t bus = 0; bus < 2; ++bus) {
        const std::int32_t side = m_crossfadeAssignment[bus];
        // A deck assigned to neither side skips the crossfader with gain 1. With a side gain of 1
        // and a fader at 0.8 the level is 0.512.
        const float sideGain = side == 1 ? g1 : side == 2 ? g2 : 1.0f;
        const float level = sideGain * cube(m_volumeInput[bus]);
        // A deck that is not pre-cued can still reach the headphones through the main share.
        setTurntableLevels(bus, level, m_isPrecueing[bus] ? cueShare : 0.0f, mainShare);
    }
    m_matrixMixer->applyVolumes();
}

// Samplers have no fader, crossfader side or pre-cue here: they enter the main mix at full level
// and the headphones by the main share alone. At a mix of 0.25 that share is 0.125, so split
// output sends 0.0625 of each channel to output 1.
void QBMainMixer::updateMatrixSamplerVolumes()
{
    float cueShare = 0.0f;
    float mainShare = 0.0f;
    headphoneShares(cueShare, mainShare);
    AudioMatrixMixer& m = *m_matrixMixer;
    for (const std::uint32_t bus : {kSampler1Bus, kSampler2Bus}) {
        m.resetVolumeForInputBus(bus);
        if (m_splitOutputMode) {
            for (std::uint32_t channel = 0; channel < 2; ++channel) {
                m.setVolumeAtInputBusChannelForOutput(0.5f, bus, channel, 0);
                m.setVolumeAtInputBusChannelForOutput(mainShare / 2.0f, bus, channel, 1);
            }
            continue;
        }
        m.setVolumeAtInputBusChannelForOutput(1.0f, bus, 0, 0);
        m.setVolumeAtInputBusChannelForOutput(1.0f, bus, 1, 1);
        if (m_splitCueMode) {
            // Both channels go to output 3, the main side of the split headphones; output 2 stays
            // without the samplers.
            m.setVolumeAtInputBusChannelForOutput(mainShare / 2.0f, bus, 0, 3);
            m.setVolumeAtInputBusChannelForOutput(mainShare / 2.0f, bus, 1, 3);
        } else {
            m.setVolumeAtInputBusChannelForOutput(mainShare, bus, 0, 2);
            m.setVolumeAtInputBusChannelForOutput(mainShare, bus, 1, 3);
        }
    }
    m.applyVolumes();
}

// The player is routed either to the main mix or to the headphones, not to both. Split output is
// tested before split cue, as for decks and samplers, so it wins when both are on.
void QBMainMixer::updateMatrixRecPlayerVolumes()
{
    AudioMatrixMixer& m = *m_matrixMixer;
    m.resetVolumeForInputBus(kRecPlayerBus);
    if (!m_preCueingPossible) {
        m.setVolumeAtInputBusChannelForOutput(1.0f, kRecPlayerBus, 0, 0);
        m.setVolumeAtInputBusChannelForOutput(1.0f, kRecPlayerBus, 1, 1);
    } else if (m_splitOutputMode) {
        m.setVolumeAtInputBusChannelForOutput(0.5f, kRecPlayerBus, 0, 1);
        m.setVolumeAtInputBusChannelForOutput(0.5f, kRecPlayerBus, 1, 1);
    } else if (m_splitCueMode) {
        // Output 2 is the cue side of the split headphones, and the halves again make a mono sum.
        m.setVolumeAtInputBusChannelForOutput(0.5f, kRecPlayerBus, 0, 2);
        m.setVolumeAtInputBusChannelForOutput(0.5f, kRecPlayerBus, 1, 2);
    } else {
        m.setVolumeAtInputBusChannelForOutput(1.0f, kRecPlayerBus, 0, 2);
        m.setVolumeAtInputBusChannelForOutput(1.0f, kRecPlayerBus, 1, 3);
    }
    m.applyVolumes();
}

void QBMainMixer::updateMatrixMicVolumes() { m_matrixMixer->applyVolumes(); }

void QBMainMixer::updateOutputVolumes()
{
    const float main = m_useSystemVolume ? 1.0f : cube(m_mainOutVolume);
    const float cue = cube(m_preCueVolume);
    AudioMatrixMixer& m = *m_matrixMixer;
    m.setOutputVolumeAtOutput(main, 0);
    // In split output this channel carries the headphone mix, so it follows the pre-cue volume
    // instead of the main volume.
    m.setOutputVolumeAtOutput(m_splitOutputMode ? cue : main, 1);
    m.setOutputVolumeAtOutput(cue, 2);
    m.setOutputVolumeAtOutput(cue, 3);
    m.applyVolumes();
}

// Pan works as a balance: it lowers the opposite channel and never raises the near one, so the
// centre leaves both at the gain's amplitude. For 6 dB and pan 0.25 the amplitude is about 1.995,
// which gives left about 1.496 and right 1.995. At −1 the right channel is silent, at 1 the left.
void QBMainMixer::updateInputVolumeForTurntableBus(std::uint32_t bus)
{
    if (!QB_VERIFY(bus < 2)) return;
    const float amplitude = std::pow(10.0f, m_gain[bus] * 0.05f);
    const float pan = m_pan[bus];
    const float left = pan <= 0.0f ? amplitude : (1.0f - pan) * amplitude;
    const float right = pan <= 0.0f ? (1.0f + pan) * amplitude : amplitude;
    m_matrixMixer->setInputVolumeAtInputBusChannel(left, bus, 0);
    m_matrixMixer->setInputVolumeAtInputBusChannel(right, bus, 1);
    m_matrixMixer->applyVolumes();
}
