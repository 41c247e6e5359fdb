#pragma once
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/RealTime/RenderSnapshot.h"
#include "Platform/Audio/RenderCallback.h"
#include "Platform/Audio/RenderTime.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"

#include <atomic>
#include <cstdint>
#include <vector>

/// The inputs of a software mixer's buses: per bus the object and render function that feed
/// it, a stereo scratch buffer of 4,096 frames and whether the last pass left it silent, plus
/// a bypass switch. `renderInputs` pulls every fed bus into its buffer for the mixer to read.
/// Owned by the sampler that attaches its players; inputs set on the main thread, rendered
/// on the audio thread.
class QBAudioRenderer : public platform::Object {
    QB_OBJECT(QBAudioRenderer)
public:
    /// Frames each bus buffer holds.
    static constexpr std::uint32_t kBusFrames = 4096;
    /// Channels of each bus buffer.
    static constexpr std::uint32_t kBusChannels = 2;

    /// Keeps `mixer` alive and makes the storage of its `inputBusCount` buses, all unfed,
    /// none silent.
    QBAudioRenderer(platform::Ref<platform::Object> mixer, std::uint32_t inputBusCount);

    /// Feeds `bus` from `function` called with `input` as its context, keeping `input` alive
    /// and letting the previous one go; false, changing nothing, for a bus past the count.
    /// Main thread; waits for a pass rendering at that moment to finish.
    bool setInputWithRenderCallbackOnBus(platform::Ref<platform::Object> input, platform::RenderFunction function,
                                         std::uint32_t bus);
    /// The object feeding `bus`; null when none or past the count. Main thread.
    platform::Object* inputOnBus(std::uint32_t bus) const;

    platform::Object* mixer() const noexcept { return m_mixer.get(); }
    std::uint32_t inputBusCount() const noexcept { return m_inputBusCount; }
    /// A bypassed renderer pulls nothing and leaves every bus silent. Any thread.
    void setBypass(bool bypass) noexcept { m_isBypassed.store(bypass, std::memory_order_release); }
    bool bypass() const noexcept { return isBypassed(); }
    bool isBypassed() const noexcept { return m_isBypassed.load(std::memory_order_acquire); }

    /// Pulls `frames` frames (at most kBusFrames) of every fed bus into its buffer; an unfed
    /// or failing bus, or every bus while bypassed, is
    /// cleared and marked silent. Render thread; allocates nothing, never waits and never wakes
    /// another thread.
    QB_REALTIME void renderInputs(std::uint32_t frames, const platform::RenderTime& time) noexcept;
    /// The buffer of `bus` as the last pass left it. Render thread, after `renderInputs`.
    const platform::AudioBuffers& inputBufferList(std::uint32_t bus) noexcept
    {
        return m_inputBufferLists[bus].buffers();
    }
    /// Whether the last pass left `bus` silent. Render thread, after `renderInputs`.
    bool inputIsSilence(std::uint32_t bus) const noexcept { return m_inputIsSilence[bus] != 0; }

private:
    QB_REALTIME void silenceAll(std::uint32_t frames) noexcept;

    /// What the render thread calls for a bus: borrowed, kept alive by m_inputRenderers.
    struct Feed {
        platform::Object* input = nullptr;
        platform::RenderFunction function = nullptr;
    };

    platform::Ref<platform::Object> m_mixer;
    const std::uint32_t m_inputBusCount;
    std::vector<platform::Ref<platform::Object>> m_inputRenderers;   // main thread
    platform::rt::RenderSnapshot<std::vector<Feed>> m_feeds;
    std::vector<platform::AudioBufferStorage> m_inputBufferLists;
    std::vector<std::uint8_t> m_inputIsSilence;   // render thread
    std::atomic<bool> m_isBypassed{false};
};
