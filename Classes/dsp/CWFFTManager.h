#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

/// A windowed real FFT of one fixed power-of-two size, with what the analysis derives from a
/// transform: the magnitudes of its bins, and one colour that says in which octave band the
/// window's energy lies. Owned by one analysis processor or spectrum tap; made on any thread
/// (set-up is serialised), then used by one thread at a time. A transform allocates nothing.
class CWFFTManager {
public:
    /// Red, green and blue from 0 to 1, and a fourth value the callers do not read.
    struct Color {
        float red = 0.0f;
        float green = 0.0f;
        float blue = 0.0f;
        float alpha = 1.0f;
    };

    /// The most bucket edges a manager keeps.
    static constexpr std::size_t kMaxBucketEdges = 32;

    /// A manager for transforms of `maxSize` samples (a power of two, at least 4) of audio at
    /// `sampleRate` Hz; none, after logging why, when the transform cannot be set up.
    static std::unique_ptr<CWFFTManager> create(std::uint32_t maxSize, std::uint32_t sampleRate);
    /// Makes FFTW's process-wide planner safe to call from several threads at once; for code
    /// that plans through another library (aubio). Any thread, any number of times.
    static void makePlannerThreadSafe();
    ~CWFFTManager();
    CWFFTManager(const CWFFTManager&) = delete;
    CWFFTManager& operator=(const CWFFTManager&) = delete;

    /// Multiplies `size` samples by a Hamming window and transforms them. Only the manager's
    /// own size is accepted; any other size logs and changes nothing. Allocates nothing.
    void performFFTWithDataWithSize(const float* data, std::uint32_t size);
    /// Writes the absolute values of the last transform's size ÷ 2 complex entries (the first
    /// packs the constant and the Nyquist terms) and reports their count in `usedSize`; with a
    /// capacity below size ÷ 2 logs and reports 0. Allocates nothing.
    void fillArrayWithMagnitudeFFTMaxSizeUsedSize(float* array, std::uint32_t maxSize, std::uint32_t& usedSize) const;
    /// The colour of the last transformed window.
    Color createColorFromProcessedFFTData();
    /// Sums `magnituedArray` (bins 1 … size ÷ 2 − 1) per bucket: writes the mean of the
    /// bucket sums, raises `maxBucketSum` (start it at 0) to the largest one, and writes where
    /// that bucket's energy centre lies, from 0 (lowest bucket) to 1.
    void computeBucketAnalysisReturningAverageOfBucketSumMaxBucketSumRelativePositionOfMaximumMagnituedArray(
        double& averageOfBucketSum, float& maxBucketSum, float& relativePositionOfMaximum,
        const float* magnituedArray) const;

    /// Samples per transform.
    std::uint32_t size() const noexcept { return m_size; }
    /// Frequency buckets (one fewer than the edges).
    std::int16_t numberOfBuckets() const noexcept { return m_numberOfBuckets; }
    /// Bucket edge `index` (0 … numberOfBuckets()), as an index into the magnitude array.
    std::int16_t bucketEdge(std::size_t index) const noexcept { return m_bucketEdges[index]; }
    /// The last transform's real halves: the constant term first, then bins 1 … size ÷ 2 − 1.
    const float* realPart() const noexcept { return m_real.data(); }
    /// The last transform's imaginary halves: the Nyquist term first, then bins 1 … size ÷ 2 − 1.
    const float* imaginaryPart() const noexcept { return m_imaginary.data(); }

private:
    struct Plan;  // the FFT library's plan and its aligned arrays

    CWFFTManager(std::uint32_t size, std::uint32_t sampleRate, std::unique_ptr<Plan> plan);
    void makeBucketEdges(std::uint32_t sampleRate);

    std::unique_ptr<Plan> m_plan;
    std::vector<float> m_real;
    std::vector<float> m_imaginary;
    std::vector<float> m_hammingWindow;
    std::vector<float> m_colorMagnitudes;
    std::uint32_t m_size;
    std::int16_t m_numberOfBuckets = 0;
    std::array<std::int16_t, kMaxBucketEdges> m_bucketEdges{};
};
