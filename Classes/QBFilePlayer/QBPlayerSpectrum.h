#pragma once
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <memory>

/// The spectrum tap of one file player: cuts the left channel the render thread plays into
/// windows of 2,048 samples, turns each window into 1,024 scaled decibel magnitudes (Hamming
/// window, real FFT) and a mean of the last three, and hands both to the main thread, which
/// bins them for display. Made by its player on the main thread when the tap is switched on;
/// everything it needs is allocated then. Fed on the render thread, read on the main thread.
class QBPlayerSpectrum : public platform::Object {
    QB_OBJECT(QBPlayerSpectrum)
public:
    /// Samples per analysed window, and the hop between windows.
    static constexpr std::uint32_t kWindowSize = 2048;
    /// Magnitudes per spectrum.
    static constexpr std::uint32_t kMagnitudeCount = kWindowSize / 2;
    /// The sample rate the FFT is made for, in Hz.
    static constexpr std::uint32_t kSampleRate = 44100;

    /// Main thread. Allocates the chunker, the FFT plan and the spectrum arrays.
    QBPlayerSpectrum();
    ~QBPlayerSpectrum() override;

    /// Render thread; wait-free, allocates nothing, never logs. Appends `numFrames` samples
    /// of the left channel and publishes a new spectrum for each full window.
    QB_REALTIME void processLeftChannel(const float* samples, std::uint32_t numFrames) noexcept;

    /// Main thread. Writes `numberOfBins` display values of the smoothed or the real-time
    /// spectrum into `array`, binned logarithmically (widths growing by 1.7, the constant term
    /// skipped) or linearly. False, with `array` untouched, when no spectrum exists yet or
    /// `numberOfBins` is more than the spectrum can fill (then it logs why).
    bool fillArrayWithCurrentAudioFFT(float* array, std::uint32_t numberOfBins, bool logarithmic, bool smoothed);

private:
    struct Impl;  // chunker, FFT and the hand-over record
    std::unique_ptr<Impl> m_impl;
};
