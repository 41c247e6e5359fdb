/*
 * Hosts a platform audio unit that pulls its input through a callback. processBuffer() publishes
 * the deck's block in m_sourceBufferList and the piece's start in m_sourceFrame, then calls
 * render(), during which the unit fetches those samples from renderInput(). The result arrives
 * through m_tatgetBufferList and is copied back over the same frames. Until initWithFormat() has
 * stored a unit, blocks pass untouched. The callback state is plain members, so only one block may
 * be in progress at a time.
 */
#include "Classes/effects/AUCAAbstractFX.h"

#include "Platform/Audio/AudioComponent.h"
#include "Platform/Audio/AudioProcessor.h"
#include "Platform/Audio/InputSource.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cstring>

const platform::ClassInfo& AUCAAbstractFX::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<AUCAAbstractFX>("AUCAAbstractFX", QBAbstractFX::staticClassInfo());
    return info;
}

AUCAAbstractFX::AUCAAbstractFX() = default;

AUCAAbstractFX::~AUCAAbstractFX() = default;

std::optional<platform::ComponentDescription> AUCAAbstractFX::componentDesc() const noexcept
{
    const std::optional<platform::ComponentSubType> subType = componentSubType();
    if (!subType) return std::nullopt;
    return platform::ComponentDescription{platform::ComponentType::effect, *subType, platform::ComponentMaker::builtIn};
}

bool AUCAAbstractFX::initWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender)
{
    if (!QBAbstractFX::initWithFormat(format, maxFramesToRender) || !format.isValid() || maxFramesToRender == 0)
        return false;
    m_channels = std::min(format.channelCount, platform::AudioBuffers::kMaxBuffers);
    m_maxFrames = maxFramesToRender;
    m_tatgetBufferList.setCount(m_channels);
    const std::optional<platform::ComponentDescription> description = componentDesc();
    std::unique_ptr<platform::AudioProcessor> unit = description ? platform::AudioComponent::instantiate(*description) : nullptr;
    if (!unit) {
        platform::log("error opening audio unit instance");
        return false;
    }
    // The unit keeps a raw pointer to this object as its callback context, so the object must stay
    // at its address while the unit can render.
    const platform::RenderCallback callback{&AUCAAbstractFX::renderInput, this};
    platform::Status status = unit->setStreamFormat(platform::AudioScope::input, 0, format);
    if (status.ok()) status = unit->setStreamFormat(platform::AudioScope::output, 0, format);
    if (status.ok()) status = unit->setMaximumFramesPerSlice(maxFramesToRender);
    if (status.ok()) {
        unit->applyInputSource(0, platform::InputSource::renderCallback(callback));
        status = unit->initialize();
    }
    if (!status.ok()) {
        platform::log("error setting up audio unit: %@", status.description());
        return false;
    }
    // Stored only once every setup step has succeeded. The two calls below rely on it: resetUnit()
    // dereferences the member, and initPreset() overrides reach the unit through audioUnit().
    m_audioUnit = std::move(unit);
    resetUnit();
    initPreset();
    return true;
}

QB_REALTIME void AUCAAbstractFX::setParameterValue(float value) noexcept
{
    // The base receives each value, repeated or not; the comparison below only spares the unit a
    // setting it already has.
    QBAbstractFX::setParameterValue(value);
    if (value != m_parameterValue) {
        m_parameterValue = value;
        applyParameterValue(value);
    }
}

QB_REALTIME void AUCAAbstractFX::resetUnit() noexcept
{
    // Needs no null check: initWithFormat() has just stored the unit, and processBuffer() returns
    // early without one.
    m_audioUnit->reset();
    ++m_unitResets;
}

platform::Status AUCAAbstractFX::renderInput(void* context, std::uint32_t&, const platform::RenderTime&, std::uint32_t,
                                             std::uint32_t frames, platform::AudioBuffers& io) noexcept
{
    auto& self = *static_cast<AUCAAbstractFX*>(context);
    const platform::AudioBuffers* source = self.m_sourceBufferList;
    for (std::uint32_t c = 0; c < io.count(); ++c) {
        float* into = io.channel(c);
        if (into == nullptr) continue;
        // A channel the source lacks is filled with zeros, so the unit never reads leftover memory
        // as input.
        const bool present = source != nullptr && c < source->count() && source->channel(c) != nullptr;
        if (present) std::memcpy(into, source->channel(c) + self.m_sourceFrame, frames * sizeof(float));
        else std::memset(into, 0, frames * sizeof(float));
    }
    return platform::Status();
}

QB_REALTIME std::int32_t AUCAAbstractFX::processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t*) noexcept
{
    if (!m_audioUnit) return 0;
    // Comes before the enabled check so that switching off resets the unit too, and its old tail
    // is not heard at the next switch on.
    if (takeOverEnabled()) resetUnit();
    if (!m_enabled || buffer.count() < m_channels) return 0;
    // Never past the end of any channel, whatever frame count the caller claims.
    std::uint32_t frames = numFrames;
    for (std::uint32_t c = 0; c < m_channels; ++c) frames = std::min(frames, buffer[c].sampleCount());
    // A local copy: whatever render() changes in the flags carries over to the next piece but not
    // back to the caller.
    std::uint32_t flags = actionFlags ? *actionFlags : 0;
    std::int32_t answer = 0;
    m_sourceBufferList = &buffer;
    for (std::uint32_t done = 0; done < frames;) {
        // With m_maxFrames at 512, a block of 1000 frames becomes pieces of 512 and 488, starting
        // at frames 0 and 512.
        const std::uint32_t n = std::min(frames - done, m_maxFrames);
        // Set up again for each piece, since the previous render may have left its own pointers
        // and sizes here.
        for (std::uint32_t c = 0; c < m_channels; ++c) m_tatgetBufferList[c] = {1, n * static_cast<std::uint32_t>(sizeof(float)), nullptr};
        m_sourceFrame = done;
        const platform::Status status = m_audioUnit->render(flags, timeStamp, 0, n, m_tatgetBufferList);
        bool complete = status.ok();
        // Checks all channels before any is copied, so a piece is never part processed and part
        // dry between channels.
        for (std::uint32_t c = 0; complete && c < m_channels; ++c)
            complete = m_tatgetBufferList[c].data != nullptr && m_tatgetBufferList[c].sampleCount() >= n;
        if (complete) {
            // memmove rather than memcpy, because the unit may hand back memory that overlaps the
            // deck's buffer.
            for (std::uint32_t c = 0; c < m_channels; ++c)
                std::memmove(buffer.channel(c) + done, m_tatgetBufferList.channel(c), n * sizeof(float));
        } else {
            // -1 stands for a render that reported success but left a channel without enough
            // output. A later good piece does not clear the answer; a later failure replaces it.
            answer = status.ok() ? -1 : status.code();  // the piece keeps the dry block
        }
        done += n;
    }
    // The buffer belongs to the caller, so the pointer must not outlive this call.
    m_sourceBufferList = nullptr;
    return answer;
}
