#pragma once
#include "Classes/effects/QB3BandEQ.h"
#include "Platform/Foundation/Object.h"

/// The keys a deck's equaliser is bound by ("lowGain", "centerGain", "highGain", in dB): the
/// equaliser itself is a plain render-side object, so this adapter answers the keys and
/// forwards each gain to it. Made by the audio controller for each deck's equaliser, which the
/// deck's audio side answers its key "eq" with; main thread (the gain setters it calls are
/// wait-free).
class QB3BandEQBinding final : public platform::Object {
    QB_OBJECT(QB3BandEQBinding)
public:
    static inline const platform::Key kLowGain{"lowGain"};
    static inline const platform::Key kCenterGain{"centerGain"};
    static inline const platform::Key kHighGain{"highGain"};

    explicit QB3BandEQBinding(QB3BandEQ& eq) noexcept : m_eq(eq) {}

    /// The gain last set, dB.
    float lowGain() const noexcept { return m_gains[0]; }
    float centerGain() const noexcept { return m_gains[1]; }
    float highGain() const noexcept { return m_gains[2]; }
    /// Sets a band's gain; one the equaliser refuses (outside ±24 dB, not finite) is not kept.
    void setLowGain(float gainDb) noexcept { setGain(QB3BandEQ::Band::low, gainDb); }
    void setCenterGain(float gainDb) noexcept { setGain(QB3BandEQ::Band::center, gainDb); }
    void setHighGain(float gainDb) noexcept { setGain(QB3BandEQ::Band::high, gainDb); }

private:
    void setGain(QB3BandEQ::Band band, float gainDb) noexcept;

    QB3BandEQ& m_eq;
    float m_gains[3] = {0.0f, 0.0f, 0.0f};
};
