/*
 * Forwards property reads and writes to the processor in `m_AU`. Setters send the platform's
 * status through djRecordStatus(), which fills `err` and yields their result. The factory refuses
 * a null unit but setAudioUnit() accepts one, so the calls check `m_AU` first and otherwise record
 * nodeNotFound through noUnit().
 */
#include "Classes/DJAudioUnits/DJAudioUnit.h"

#include "Classes/DJAudioUnits/DJAudioStatus.h"
#include "Platform/Audio/AudioError.h"

const platform::ClassInfo& DJAudioUnit::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJAudioUnit>("DJAudioUnit", platform::Object::staticClassInfo());
    return info;
}

platform::Ref<DJAudioUnit> DJAudioUnit::audioUnitWithAudioUnit(platform::AudioProcessor* unit)
{
    if (!unit) return nullptr;
    return platform::make<DJAudioUnit>(unit);
}

bool DJAudioUnit::noUnit() { return djRecordStatus(err, platform::audioStatus(platform::AudioError::nodeNotFound)); }

bool DJAudioUnit::reset() { return m_AU ? djRecordStatus(err, m_AU->reset()) : noUnit(); }

bool DJAudioUnit::setBypass(bool bypass) { return m_AU ? djRecordStatus(err, m_AU->setBypass(bypass)) : noUnit(); }

bool DJAudioUnit::isBypass()
{
    // The false from noUnit() reads the same as "not bypassed". A successful read leaves `err` as
    // the previous call set it.
    if (!m_AU) return noUnit();
    return m_AU->isBypassed();
}

bool DJAudioUnit::setRenderQuality(std::uint32_t quality)
{
    return m_AU ? djRecordStatus(err, m_AU->setRenderQuality(quality)) : noUnit();
}

std::uint32_t DJAudioUnit::renderQuality()
{
    if (!m_AU) {
        noUnit();
        return 0;
    }
    return m_AU->renderQuality();
}

bool DJAudioUnit::setRenderQualityString(std::string_view quality)
{
    // Text that matches no name keeps this 0, so "high" sets the lowest quality instead of being
    // refused.
    std::uint32_t value = 0;
    if (quality == "Maximum") value = 127;
    else if (quality == "High") value = 96;
    else if (quality == "Medium") value = 64;
    else if (quality == "Low") value = 32;
    return setRenderQuality(value);
}

bool DJAudioUnit::setMaximumFramesPerSlice(std::uint32_t frames)
{
    return m_AU ? djRecordStatus(err, m_AU->setMaximumFramesPerSlice(frames)) : noUnit();
}

std::uint32_t DJAudioUnit::maximumFramesPerSlice()
{
    if (!m_AU) {
        noUnit();
        return 0;
    }
    return m_AU->maximumFramesPerSlice();
}

bool DJAudioUnit::setOutputFormat(const platform::StreamFormat& format)
{
    return m_AU ? djRecordStatus(err, m_AU->setStreamFormat(platform::AudioScope::output, 0, format)) : noUnit();
}

bool DJAudioUnit::setInputFormat(const platform::StreamFormat& format)
{
    return m_AU ? djRecordStatus(err, m_AU->setStreamFormat(platform::AudioScope::input, 0, format)) : noUnit();
}

platform::StreamFormat DJAudioUnit::outputFormat() { return formatOf(platform::AudioScope::output); }

platform::StreamFormat DJAudioUnit::inputFormat() { return formatOf(platform::AudioScope::input); }

// Unlike the other getters, this read reports a status, so it also overwrites `err` on success.
// Without a unit the default-constructed format is returned.
platform::StreamFormat DJAudioUnit::formatOf(platform::AudioScope scope)
{
    platform::StreamFormat format;
    if (!m_AU) {
        noUnit();
        return format;
    }
    djRecordStatus(err, m_AU->streamFormat(scope, 0, format));
    return format;
}
