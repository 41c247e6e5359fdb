/*
 * Answers each read with as many zeroed frames as were asked for and moves the position on,
 * without comparing it with the length.
 */
#include "Classes/QBFilePlayer/ZeroFileReader.h"

const platform::ClassInfo& ZeroFileReader::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<ZeroFileReader>("ZeroFileReader", DJFileReader::staticClassInfo());
    return info;
}

bool ZeroFileReader::readAudioIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames)
{
    buffer.setFrameCount(numFrames);
    buffer.zero();
    m_currentFrame += numFrames;
    return true;
}
