#pragma once
#include "Classes/tracks/DJKeyDetectionKit.h"

#include <memory>

/// The key-detection kit over qm-dsp's chromagram key finder: each analysis frame votes for a
/// key, and a key's probability is its share of the votes. One analysis thread per kit; kits on
/// several threads take turns inside the finder.
class DJQMKeyDetectionKit final : public DJKeyDetectionKit {
public:
    /// The factory the key analysis uses by default.
    static std::unique_ptr<DJKeyDetectionKit> create(std::int32_t sampleRate, std::int32_t channelCount,
                                                     std::int32_t& error);
    ~DJQMKeyDetectionKit() override;

    void process(const float* const* channels, std::int32_t frames) override;
    std::int32_t finish(Result& result, Probabilities& probabilities) override;

    static constexpr std::int32_t kErrorUnsupportedFormat = 1;
    /// Too little audio for one vote.
    static constexpr std::int32_t kErrorNoFrames = 2;

private:
    struct Impl;  // qm-dsp's key finder and its frame buffer
    explicit DJQMKeyDetectionKit(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
