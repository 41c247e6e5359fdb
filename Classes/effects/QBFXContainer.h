#pragma once
#include "Classes/DJAudioUnits/DJAbstractProcessingUnit.h"
#include "Classes/effects/QB3BandEQ.h"
#include "Classes/effects/QBAbstractFX.h"
#include "Classes/effects/QBFilter.h"
#include "Platform/RealTime/RenderSnapshot.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/Ref.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

/// The stage of a deck's render chain that carries the deck's effects: it pulls its input
/// (the deck's resampler), then runs in place the slot effects that must come first, the
/// deck's three-band equaliser, the deck's filter knob and the other slot effects. Owns the
/// four slots (fx1, fx2, fx3, optionalFx) and builds their wrappers from effect type names.
/// Owned by the deck's audio side; configured on the main thread, processed on the render
/// thread. Wrappers are built and released on the main thread; the render thread reads the
/// slots from a snapshot that the main thread swaps (RenderSnapshot), so neither ever waits on
/// a lock the other holds.
class QBFXContainer final : public DJAbstractProcessingUnit {
    QB_OBJECT(QBFXContainer)
public:
    /// Slot indexes for setTypeForFX() and installEffect().
    static constexpr std::size_t kFx1 = 0;
    static constexpr std::size_t kFx2 = 1;
    static constexpr std::size_t kFx3 = 2;
    static constexpr std::size_t kOptionalFx = 3;
    static constexpr std::size_t kSlotCount = 4;

    /// Empty slots, a flat equaliser for `format`'s rate and no filter stage.
    QBFXContainer(const platform::StreamFormat& format, std::uint32_t maxFramesToRender);
    /// Main thread.
    ~QBFXContainer() override;

    /// The class a stored effect type builds: legacy names map to their current classes,
    /// any other name stands for itself. Any thread.
    static std::string_view classNameForType(std::string_view type) noexcept;

    /// The deck's equaliser, owned by the container. Its gain setters are wait-free from any
    /// thread; everything else of it belongs to the render thread.
    QB3BandEQ& eq() noexcept { return m_eq; }
    /// The deck's filter knob stage, or null.
    QBFilter* filter() const noexcept { return m_filter.get(); }
    /// Main thread, while the chain is not rendering (as the input link is wired).
    void setFilter(platform::Ref<QBFilter> filter);

    /// Main thread. Builds the wrapper a type names (see classNameForType()) for the stored
    /// format, gives it the beat source and tempo, and swaps it into `slot`; no type or an
    /// empty one empties the slot without a word. A name outside the wrapper classes, or a wrapper that cannot run, leaves the
    /// slot empty and logs. May wait for the render thread to finish a block.
    void setTypeForFX(std::optional<std::string_view> type, std::size_t slot);
    void setFx1Type(std::optional<std::string_view> type) { setTypeForFX(type, kFx1); }
    void setFx2Type(std::optional<std::string_view> type) { setTypeForFX(type, kFx2); }
    void setFx3Type(std::optional<std::string_view> type) { setTypeForFX(type, kFx3); }
    void setOptionalFxType(std::optional<std::string_view> type) { setTypeForFX(type, kOptionalFx); }

    /// Main thread. Swaps a prepared wrapper (or none) into `slot` and releases the previous
    /// one once the render thread has let go of it, on this thread. An index past the slots is
    /// ignored.
    void installEffect(platform::Ref<QBAbstractFX> effect, std::size_t slot);

    /// The slot's wrapper, or null. Main thread.
    QBAbstractFX* fxAtIndex(std::size_t slot) const noexcept;
    QBAbstractFX* fx1() const noexcept { return fxAtIndex(kFx1); }
    QBAbstractFX* fx2() const noexcept { return fxAtIndex(kFx2); }
    QBAbstractFX* fx3() const noexcept { return fxAtIndex(kFx3); }
    QBAbstractFX* optionalFx() const noexcept { return fxAtIndex(kOptionalFx); }

    /// The deck's tempo, handed to every slot and every wrapper built later. Main thread.
    float bpmValue() const noexcept { return m_bpmValue; }
    void setBpmValue(float bpm);

    /// Main thread. Takes the new format for the equaliser (from its next block), the filter
    /// and every filled slot: each is rebuilt with its own class and keeps its enabled state,
    /// knob, wet/dry and tempo. The new wrappers are built before they are swapped in.
    void setRenderFormat(const platform::StreamFormat& format) override;
    const platform::StreamFormat& renderFormat() const noexcept { return m_renderFormat; }

    /// Pulls the input, then runs the effect section in place. Answers the input's status (−1,
    /// untouched past the pull, for a block above the largest size). Render thread; wait-free.
    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t* renderProcessFlags) noexcept override;

private:
    platform::Ref<QBAbstractFX> buildEffect(std::string_view className) const;
    QB_REALTIME void runEqualiserAndFilter(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t* renderProcessFlags) noexcept;

    using Slots = std::array<QBAbstractFX*, kSlotCount>;
    /// Publishes the wrappers of `next` to the render thread, then keeps them, releasing the
    /// ones they replace.
    void installSlots(std::array<platform::Ref<QBAbstractFX>, kSlotCount> next);

    std::array<platform::Ref<QBAbstractFX>, kSlotCount> m_fx;  // main thread: owns the wrappers
    platform::rt::RenderSnapshot<Slots> m_renderSlots;  // borrowed by the render thread
    QB3BandEQ m_eq;  // render side, apart from its gain setters
    platform::Ref<QBFilter> m_filter;
    platform::StreamFormat m_renderFormat;  // main thread
    float m_bpmValue = 0.0f;  // main thread
    std::atomic<double> m_eqSampleRate;  // published by the main thread, taken over per block
    double m_eqPreparedRate;  // render side
};
