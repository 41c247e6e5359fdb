#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

/// One stretch of a track's mono analysis hops and what the beat kit derives from each of
/// them: qm-dsp's broadband detection-function value. A hop's value depends on that hop and
/// the one before it (and the spectrum of the one before that), so a stretch that also holds
/// the hops just before its own gives exactly what one pass over the whole track gives for its
/// hops — and stretches can be analysed on separate threads. Filled on the analysis thread,
/// analysed once on any thread, then read on the analysis thread.
class DJDetectionStretch {
public:
    /// Hops before a stretch's own that its analysis reads.
    static constexpr std::size_t kContextHops = 2;

    /// A stretch of hops of `step` samples whose own hops begin with the track's hop
    /// `firstHop`. `samples` holds its context: the samples of the kContextHops hops before it,
    /// or of all hops before it nearer the start (appendContextForNext gives what is needed);
    /// the own hops are appended after them, in its storage.
    DJDetectionStretch(std::uint32_t step, std::size_t firstHop, std::vector<float> samples);

    /// Appends one own hop of `step` samples.
    void append(const float* hop);
    /// The own hops appended so far.
    std::size_t hopCount() const noexcept { return m_hopCount; }
    /// Own hop `index`'s `step` samples, until the samples are taken.
    const float* hop(std::size_t index) const noexcept { return m_samples.data() + (m_contextHops + index) * m_step; }
    std::size_t firstHop() const noexcept { return m_firstHop; }
    /// Appends the context the next stretch needs to `samples`: this one's last kContextHops
    /// hops. Before analyse.
    void appendContextForNext(std::vector<float>& samples) const;

    /// Computes the own hops' detection values. Any one thread, once; it only reads
    /// the samples, so other threads may read them meanwhile.
    void analyse();
    /// The samples' storage, for another stretch, once analysed: fresh memory costs a page
    /// fault for every page the samples fill. Leaves none behind. The analysing thread.
    std::vector<float> takeSamples() noexcept { return std::move(m_samples); }
    /// One detection-function value per own hop.
    const std::vector<double>& detectionValues() const noexcept { return m_detectionValues; }

private:
    std::uint32_t m_step;
    std::size_t m_firstHop;
    std::size_t m_contextHops;
    std::size_t m_hopCount = 0;
    std::vector<float> m_samples;  // the context, then the own hops
    std::vector<double> m_detectionValues;
};
