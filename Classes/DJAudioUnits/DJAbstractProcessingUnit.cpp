/*
 * Passes a render call on to the unit linked before this one, so a chain is pulled from its last
 * unit back to its first. setInputProcessor() swaps the owning link that processBuffer() follows.
 */
#include "Classes/DJAudioUnits/DJAbstractProcessingUnit.h"

const platform::ClassInfo& DJAbstractProcessingUnit::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJAbstractProcessingUnit>(
        "DJAbstractProcessingUnit", DJRealTimeProcessing::staticClassInfo());
    return info;
}

DJAbstractProcessingUnit::DJAbstractProcessingUnit(const platform::StreamFormat&, std::uint32_t maxFramesToRender)
    : m_maxFramesToRender(maxFramesToRender)
{
}

void DJAbstractProcessingUnit::setInputProcessor(platform::Ref<DJRealTimeProcessing> input)
{
    if (input.get() == m_inputProcessor.get()) return;
    m_inputProcessor = std::move(input);
}

QB_REALTIME std::int32_t DJAbstractProcessingUnit::processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                                     std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                                     std::uint32_t* renderProcessFlags) noexcept
{
    // With no input linked, the status stays 0 and the buffer is left as it came.
    std::int32_t status = 0;
    if (DJRealTimeProcessing* input = m_inputProcessor.get())   // borrowed: the render thread never owns it
        status = input->processBuffer(buffer, numFrames, actionFlags, timeStamp, renderProcessFlags);
    // The limit is judged after the pull: with a maximum of 512, asking for 513 gives −1 whatever
    // the input answered.
    return numFrames > m_maxFramesToRender ? -1 : status;
}
