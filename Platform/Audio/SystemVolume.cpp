/*
 * Opens an ALSA mixer once, in the constructor, and maps one control's raw integer range to 0..1
 * and back. The mixer is kept only if every step of the set-up succeeds; otherwise the member
 * stays null, reads give 0 and writes are refused.
 */
#include "Platform/Audio/SystemVolume.h"

#include "Platform/Audio/AlsaDiagnostics.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>

namespace platform {

struct SystemVolume::Mixer {
    snd_mixer_t* handle = nullptr;
    // Belongs to the handle and is valid only while that is open.
    snd_mixer_elem_t* element = nullptr;
    long minimum = 0;
    long maximum = 0;

    ~Mixer()
    {
        if (handle != nullptr) snd_mixer_close(handle);
    }
};

const ClassInfo& SystemVolume::staticClassInfo()
{
    static const auto info = ClassInfo::describe<SystemVolume>("SystemVolume", Object::staticClassInfo());
    return info;
}

SystemVolume::SystemVolume(std::string device, std::string control)
{
    silenceAlsaDiagnostics();
    auto mixer = std::make_unique<Mixer>();
    if (snd_mixer_open(&mixer->handle, 0) < 0) {
        mixer->handle = nullptr;
        return;
    }
    // Order matters: attach the device, register the simple-element class, then load the elements.
    // Each early return here destroys the local Mixer, which closes the handle.
    if (snd_mixer_attach(mixer->handle, device.c_str()) < 0 || snd_mixer_selem_register(mixer->handle, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer->handle) < 0)
        return;
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, control.c_str());
    snd_mixer_elem_t* element = snd_mixer_find_selem(mixer->handle, id);
    if (element == nullptr || !snd_mixer_selem_has_playback_volume(element)) return;
    // An empty range is refused because volume() divides by its width.
    if (snd_mixer_selem_get_playback_volume_range(element, &mixer->minimum, &mixer->maximum) < 0 ||
        mixer->maximum <= mixer->minimum)
        return;
    mixer->element = element;
    _mixer = std::move(mixer);
}

SystemVolume::~SystemVolume() = default;

bool SystemVolume::isAvailable() const noexcept
{
    return _mixer && _mixer->element != nullptr;
}

float SystemVolume::volume() const
{
    if (!isAvailable()) return 0.0f;
    // Takes in pending changes, such as those made by other programs, before the cached values are
    // read.
    snd_mixer_handle_events(_mixer->handle);
    double sum = 0.0;
    int channels = 0;
    for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
        const auto id = static_cast<snd_mixer_selem_channel_id_t>(channel);
        long value = 0;
        if (!snd_mixer_selem_has_playback_channel(_mixer->element, id) ||
            snd_mixer_selem_get_playback_volume(_mixer->element, id, &value) < 0)
            continue;
        // With a range of 0..87, a raw 58 counts as 0.667. Channels that are absent or unreadable
        // stay out of the mean.
        sum += static_cast<double>(value - _mixer->minimum) / static_cast<double>(_mixer->maximum - _mixer->minimum);
        ++channels;
    }
    return channels > 0 ? static_cast<float>(sum / channels) : 0.0f;
}

bool SystemVolume::setVolume(float volume)
{
    // NaN would pass through clamp unchanged and has no meaningful rounding.
    if (!isAvailable() || !std::isfinite(volume)) return false;
    const double share = std::clamp(static_cast<double>(volume), 0.0, 1.0);
    // Rounds to the nearest raw step: 0.5 of 0..87 is 43.5, set as 44, which reads back as about
    // 0.506.
    const long value = _mixer->minimum + std::lround(share * static_cast<double>(_mixer->maximum - _mixer->minimum));
    return snd_mixer_selem_set_playback_volume_all(_mixer->element, value) >= 0;
}

}  // namespace platform
