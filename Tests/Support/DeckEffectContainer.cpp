/*
 * Wires an effect container for tests with an input stage, a filter, a beat source and a fixed
 * tempo, so that a test only has to add its effect and render.
 */
#include "Support/DeckEffectContainer.h"

#include "Classes/effects/QBFXContainer.h"
#include "Classes/effects/QBFilter.h"
#include "Support/FixedBeatSource.h"

namespace qbtest {

namespace {

/// An input that leaves the buffer as the renderer filled it.
class SilentDeckInput : public DJRealTimeProcessing {
public:
    // Returns 0 without writing, so a signal the test put into the buffers goes on unchanged to
    // the stages after the input.
    std::int32_t processBuffer(platform::AudioBuffers&, std::uint32_t, std::uint32_t*, const platform::RenderTime&,
                               std::uint32_t*) noexcept override { return 0; }
};

}  // namespace

void setUpDeckEffectContainer(QBFXContainer& container, const platform::Ref<FixedBeatSource>& beat,
                              const platform::StreamFormat& format, std::uint32_t maxFrames)
{
    container.setInputProcessor(platform::make<SilentDeckInput>());
    container.setFilter(QBFilter::filterWithFormat(format, maxFrames));
    container.setDelegate(beat);
    container.setBpmValue(120.0f);
}

}  // namespace qbtest
