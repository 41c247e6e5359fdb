/*
 * Windows a block of samples, runs a real FFT over it and derives magnitudes and a colour from the
 * result. create() sets up the FFTW plan under a process-wide lock; performFFTWithDataWithSize()
 * then fills m_real and m_imaginary, which the magnitude and colour methods read, so it has to run
 * first. The colour sums magnitudes over octave buckets whose edges are fixed at construction: the
 * position of the strongest bucket sets the hue, and its dominance over the others sets the
 * saturation.
 */
#include "Classes/dsp/CWFFTManager.h"

#include "Platform/Foundation/Log.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

// FFTW's planner is not thread-safe; executing a finished plan is.
std::mutex& plannerMutex()
{
    // A function-local static is built on first use, and the language makes that initialisation
    // safe between threads.
    static std::mutex mutex;
    return mutex;
}

bool isPowerOfTwo(std::uint32_t value) noexcept { return value != 0 && (value & (value - 1)) == 0; }

CWFFTManager::Color colorFromHueSaturationValue(float hue, float saturation, float value) noexcept
{
    // The hue circle splits into six sectors. Hue 0.5 with full saturation and value gives sector
    // 3 and fraction 0, so p is 0, q is 1 and the result is cyan (0, 1, 1).
    const float sector = hue * 6.0f;
    const float whole = std::floor(sector);
    const float fraction = sector - whole;
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * fraction);
    const float t = value * (1.0f - saturation * (1.0f - fraction));
    switch (static_cast<int>(whole) % 6) {
    case 0: return {value, t, p, 1.0f};
    case 1: return {q, value, p, 1.0f};
    case 2: return {p, value, t, 1.0f};
    case 3: return {p, q, value, 1.0f};
    case 4: return {t, p, value, 1.0f};
    default: return {value, p, q, 1.0f};
    }
}

}  // namespace

struct CWFFTManager::Plan {
    float* input = nullptr;
    fftwf_complex* output = nullptr;
    fftwf_plan plan = nullptr;

    // Destroying a plan touches the planner's shared data, so it needs the same lock as planning.
    // The mutex is not recursive: a Plan must not be destroyed while the lock is held.
    ~Plan()
    {
        const std::lock_guard lock(plannerMutex());
        if (plan) fftwf_destroy_plan(plan);
        fftwf_free(output);
        fftwf_free(input);
    }
};

void CWFFTManager::makePlannerThreadSafe()
{
    // Analysis threads plan side by side, ours and aubio's: unguarded, the planner's shared
    // tables broke and a plan divided by zero (SIGFPE).
    static std::once_flag once;
    std::call_once(once, [] { fftwf_make_planner_thread_safe(); });
}

std::unique_ptr<CWFFTManager> CWFFTManager::create(std::uint32_t maxSize, std::uint32_t sampleRate)
{
    makePlannerThreadSafe();
    auto plan = std::make_unique<Plan>();
    // A refused size leaves the plan null and so shares the error path with a failed allocation.
    // The lower bound of 4 leaves at least one magnitude, size / 2 - 1, for the colour analysis.
    if (isPowerOfTwo(maxSize) && maxSize >= 4) {
        const std::lock_guard lock(plannerMutex());
        plan->input = fftwf_alloc_real(maxSize);
        plan->output = fftwf_alloc_complex(maxSize / 2 + 1);
        if (plan->input && plan->output)
            plan->plan = fftwf_plan_dft_r2c_1d(static_cast<int>(maxSize), plan->input, plan->output, FFTW_ESTIMATE);
    }
    // The lock's scope has ended by now, so the early return can run ~Plan(), which takes the lock
    // again.
    if (!plan->plan) {
        platform::log("Error: Unable to allocate space for the Fourier Transformation!");
        return nullptr;
    }
    return std::unique_ptr<CWFFTManager>(new CWFFTManager(maxSize, sampleRate, std::move(plan)));
}

CWFFTManager::CWFFTManager(std::uint32_t size, std::uint32_t sampleRate, std::unique_ptr<Plan> plan)
    : m_plan(std::move(plan)), m_real(size / 2, 0.0f), m_imaginary(size / 2, 0.0f), m_hammingWindow(size),
      m_colorMagnitudes(size / 2 - 1, 0.0f), m_size(size)
{
    // The periodic form: a window of exactly one cycle, as spectral analysis wants it.
    for (std::uint32_t i = 0; i < size; ++i)
        m_hammingWindow[i] = static_cast<float>(0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * i / size));
    makeBucketEdges(sampleRate);
}

CWFFTManager::~CWFFTManager() = default;

void CWFFTManager::makeBucketEdges(std::uint32_t sampleRate)
{
    // Octave-wide buckets above 80 Hz, edges in magnitude-array indexes. The last edge is the
    // end of the magnitude array, so no bucket reads past it whatever the size.
    const std::int64_t bucketWidth = std::max<std::int64_t>(1, sampleRate / m_size);
    // Edges are stored in 16 bits, so larger transforms cap the last edge at 32767.
    const std::int16_t lastEdge = static_cast<std::int16_t>(std::min<std::uint32_t>(m_size / 2 - 1, INT16_MAX));
    std::size_t count = 1;
    m_bucketEdges[0] = 0;
    std::int64_t sum = 0;
    for (std::int64_t step = 80; count < kMaxBucketEdges; step *= 2) {
        sum += step;
        // Divides rounding up. For 44100 Hz and size 1024 the width is 43 and the sums 80, 240,
        // 560 give edges 2, 6, 14; the ninth step exceeds 511 and is cut to it, which makes 9
        // buckets.
        const std::int64_t edge = (bucketWidth - 1 + sum) / bucketWidth;
        m_bucketEdges[count++] = static_cast<std::int16_t>(std::min<std::int64_t>(edge, lastEdge));
        if (edge >= lastEdge) break;
    }
    m_bucketEdges[count - 1] = lastEdge;
    m_numberOfBuckets = static_cast<std::int16_t>(count - 1);
}

void CWFFTManager::performFFTWithDataWithSize(const float* data, std::uint32_t size)
{
    if (size != m_size) {
        platform::log("Error: Using fft with different size");
        return;
    }
    float* input = m_plan->input;
    // The plan is bound to its own arrays, so the samples are copied in, windowed on the way.
    for (std::uint32_t i = 0; i < size; ++i) input[i] = data[i] * m_hammingWindow[i];
    fftwf_execute(m_plan->plan);
    // Packed as the analysis expects it: the first entry carries the constant term as its
    // real part and the Nyquist term as its imaginary part.
    const fftwf_complex* output = m_plan->output;
    const std::uint32_t half = size / 2;
    // For real input the constant and Nyquist terms have no imaginary part, so packing both into
    // one entry loses nothing.
    m_real[0] = output[0][0];
    m_imaginary[0] = output[half][0];
    for (std::uint32_t k = 1; k < half; ++k) {
        m_real[k] = output[k][0];
        m_imaginary[k] = output[k][1];
    }
}

void CWFFTManager::fillArrayWithMagnitudeFFTMaxSizeUsedSize(float* array, std::uint32_t maxSize,
                                                            std::uint32_t& usedSize) const
{
    const std::uint32_t half = m_size / 2;
    if (maxSize < half) {
        platform::log("Error: size is too small");
        usedSize = 0;
        return;
    }
    // Entry 0 therefore combines the constant and Nyquist terms into one magnitude; the other
    // entries are true bin magnitudes.
    for (std::uint32_t k = 0; k < half; ++k) array[k] = std::hypot(m_real[k], m_imaginary[k]);
    usedSize = half;
}

void CWFFTManager::computeBucketAnalysisReturningAverageOfBucketSumMaxBucketSumRelativePositionOfMaximumMagnituedArray(
    double& averageOfBucketSum, float& maxBucketSum, float& relativePositionOfMaximum,
    const float* magnituedArray) const
{
    double total = 0.0;
    std::int16_t maximumBucket = 0;
    for (std::int16_t bucket = 0; bucket < m_numberOfBuckets; ++bucket) {
        float sum = 0.0f;
        for (std::int16_t j = m_bucketEdges[bucket]; j < m_bucketEdges[bucket + 1]; ++j) sum += magnituedArray[j];
        total += sum;
        // maxBucketSum is read as well as written: if it starts above every sum, it keeps its
        // value and bucket 0 counts as the strongest.
        if (sum > maxBucketSum) {  // the first of equal sums wins
            maxBucketSum = sum;
            maximumBucket = bucket;
        }
    }
    averageOfBucketSum = m_numberOfBuckets > 0 ? total / m_numberOfBuckets : 0.0;

    const std::int16_t begin = m_bucketEdges[maximumBucket];
    const std::int16_t end = m_bucketEdges[maximumBucket + 1];
    float peak = 0.0f;
    for (std::int16_t j = begin; j < end; ++j) peak = std::max(peak, magnituedArray[j]);
    double centre = 0.0;
    // A silent bucket keeps centre at 0, avoiding a division of zero by zero.
    if (peak > 0.0f) {
        double weighted = 0.0;
        double weights = 0.0;
        for (std::int16_t j = begin; j < end; ++j) {
            const double weight = magnituedArray[j] / peak;
            weighted += (j - begin) * weight;
            weights += weight;
        }
        // The weighted mean offset as a share of the bucket's width. A lone peak at index 10 in a
        // bucket from 6 to 14 gives 4 / 8 = 0.5; as bucket 2 of 9, its position is 2.5 / 9, about
        // 0.28.
        centre = weighted / ((end - begin) * weights);
    }
    const double buckets = std::max<std::int16_t>(1, m_numberOfBuckets);
    relativePositionOfMaximum = static_cast<float>(maximumBucket / buckets + centre / buckets);
}

CWFFTManager::Color CWFFTManager::createColorFromProcessedFFTData()
{
    // Index j of the magnitude array is bin j + 1: the packed constant term is left out.
    for (std::size_t j = 0; j < m_colorMagnitudes.size(); ++j)
        m_colorMagnitudes[j] = std::sqrt(m_real[j + 1] * m_real[j + 1] + m_imaginary[j + 1] * m_imaginary[j + 1]);

    double average = 0.0;
    float largest = 0.0f;
    float position = 0.0f;
    computeBucketAnalysisReturningAverageOfBucketSumMaxBucketSumRelativePositionOfMaximumMagnituedArray(
        average, largest, position, m_colorMagnitudes.data());

    // Scaling by 5/6 runs the hue from red for the lowest bucket towards magenta, stopping before
    // the circle returns to red.
    const float hue = std::max(0.0f, static_cast<float>(position * 0.8333333333333334));
    // An all-zero window would divide by zero; the substitute makes e 0, so its colour is fully
    // saturated red.
    const double contrast = largest == 0.0f ? -0.15 : average / largest - 0.15;
    const double e = std::clamp(contrast / 0.6, 0.0, 1.0);
    // A smooth step from 1 to 0. An average-to-largest ratio up to 0.15 gives full saturation,
    // 0.45 gives e = 0.5 and saturation 0.5, and 0.75 or more, with energy spread evenly, gives
    // white.
    const float saturation = static_cast<float>(1.0 - e * e * (3.0 - 2.0 * e));
    return colorFromHueSaturationValue(hue, saturation, 1.0f);
}
