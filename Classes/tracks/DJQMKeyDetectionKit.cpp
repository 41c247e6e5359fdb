#include "Classes/tracks/DJQMKeyDetectionKit.h"

#include "Classes/tracks/DJHighPassDownmix.h"

#include <qm-dsp/dsp/keydetection/GetKeyMode.h>
#include <qm-dsp/dsp/rateconversion/Decimator.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr float kTuningFrequency = 440.0f;
constexpr double kChromaAverageFrames = 10.0;
constexpr double kMedianFrames = 10.0;
constexpr std::int32_t kKeysPerMode = 12;
// The finder names the major keys 1 to 12 and the minor keys 13 to 24, each from C upwards;
// the kit counts from A.
constexpr std::int32_t kSemitonesFromAToC = 3;
// Kicks sweep down from the lowest octave the finder hears (from C3) into the one below it,
// where pitched drum bodies sit too; on every beat they outweigh the chords and pull the key
// towards its subdominant. The finder hears the signal above them through a steep high-pass
// (24 dB per octave) that leaves it most of its lowest octave, where the chords' bass lies
// (C3 5 dB down, E3 2 dB, where a 250 Hz second-order one took 12 and 8).
constexpr double kHighPassFrequency = 120.0;
constexpr std::int32_t kHighPassSections = 2;
// The finder reads its chromagram up to C7 (2,093 Hz) from the signal decimated to between
// 5 and 6 kHz; it always decimates by eight, which suits 44.1 and 48 kHz. At the analysis rate
// its top octave and a half would lie above the decimated Nyquist frequency and read mirrored
// pitches (12 of 24 cadences voiced an octave up named wrong). The finder is set up as for
// the rate that eight fits, and its decimator takes the factor that fits the stream's own rate
// (four at 22,050 Hz): it hears what it would hear of the file itself.
constexpr std::int32_t kFinderDecimation = 8;
constexpr std::int32_t kLowestDecimatedRate = 5000;

// The largest of eight, four and two that leaves the decimated stream at kLowestDecimatedRate
// or above (two for rates below that).
std::int32_t decimationForRate(std::int32_t sampleRate)
{
    std::int32_t factor = kFinderDecimation;
    while (factor > 2 && sampleRate / factor < kLowestDecimatedRate)
        factor /= 2;
    return factor;
}

// qm-dsp's finder with its decimator replaced by one of `decimation`: everything else it sets
// up from the rate that decimating by eight brings to the same decimated rate.
class RateFittedKeyMode final : public GetKeyMode {
public:
    RateFittedKeyMode(std::int32_t sampleRate, std::int32_t decimation)
        : GetKeyMode(sampleRate * (kFinderDecimation / decimation), kTuningFrequency, kChromaAverageFrames, kMedianFrames),
          m_sampleRate(sampleRate)
    {
        if (decimation == static_cast<std::int32_t>(m_DecimationFactor))
            return;
        delete m_Decimator;
        m_Decimator = nullptr;
        m_DecimationFactor = static_cast<unsigned int>(decimation);
        m_Decimator = new Decimator(m_ChromaFrameSize * m_DecimationFactor, m_DecimationFactor);
    }

    std::int32_t sampleRate() const noexcept { return m_sampleRate; }

    // Forgets all it heard, as a new finder knows nothing: the averaged chromagrams, the keys
    // awaiting the median and the decimator's filter. It keeps its transform's kernel, which
    // it works out on its first frame (some 13 ms, as long as 40 frames take).
    void restart()
    {
        m_bufferindex = 0;
        m_ChromaBufferFilling = 0;
        m_MedianBufferFilling = 0;
        std::fill_n(m_ChromaBuffer, static_cast<std::size_t>(m_BPO) * m_ChromaBuffersize, 0.0);
        std::fill_n(m_MedianFilterBuffer, m_MedianWinsize, 0);
        std::fill_n(m_SortedBuffer, m_MedianWinsize, 0);
        m_Decimator->resetFilter();
    }

private:
    std::int32_t m_sampleRate;
};

std::int32_t kitIndexForFinderKey(int key)
{
    const bool minor = key > kKeysPerMode;
    const int fromC = (key - 1) % kKeysPerMode;
    return (minor ? kKeysPerMode : 0) + (fromC + kSemitonesFromAToC) % kKeysPerMode;
}

// The finder shifts its key profiles, which are process-wide tables, in place while it
// correlates, so finders on two analysis threads would read each other's half-shifted
// profiles and name wrong keys. Every finder works under this one lock.
std::mutex& finderLock()
{
    static std::mutex lock;
    return lock;
}

// The key analysis makes a kit for each stretch it hears: kits take their finders from the
// ones earlier kits gave back, restarted, rather than working out a new transform kernel each.
constexpr std::size_t kMostIdleFinders = 8;

// Under finderLock(). Never destroyed: analysis runs may still give finders back while the
// process's statics go.
std::vector<std::unique_ptr<RateFittedKeyMode>>& idleFinders()
{
    static auto* finders = new std::vector<std::unique_ptr<RateFittedKeyMode>>;
    return *finders;
}

std::unique_ptr<RateFittedKeyMode> takeFinder(std::int32_t sampleRate)
{
    const std::lock_guard<std::mutex> guard(finderLock());
    std::vector<std::unique_ptr<RateFittedKeyMode>>& idle = idleFinders();
    const auto found = std::find_if(idle.begin(), idle.end(), [sampleRate](const auto& finder) {
        return finder->sampleRate() == sampleRate;
    });
    if (found == idle.end())
        return std::make_unique<RateFittedKeyMode>(sampleRate, decimationForRate(sampleRate));
    std::unique_ptr<RateFittedKeyMode> finder = std::move(*found);
    idle.erase(found);
    return finder;
}

void giveBackFinder(std::unique_ptr<RateFittedKeyMode> finder)
{
    finder->restart();
    const std::lock_guard<std::mutex> guard(finderLock());
    std::vector<std::unique_ptr<RateFittedKeyMode>>& idle = idleFinders();
    if (idle.size() < kMostIdleFinders)
        idle.push_back(std::move(finder));
}

}  // namespace

struct DJQMKeyDetectionKit::Impl {
    ~Impl()
    {
        if (finder)
            giveBackFinder(std::move(finder));
    }

    std::int32_t channelCount = 0;
    std::optional<DJHighPassDownmix> highPass;
    std::unique_ptr<RateFittedKeyMode> finder;
    std::vector<double> block;
    std::size_t blockFill = 0;
    std::size_t hop = 0;
    DJKeyDetectionKit::Probabilities votes{};
    std::int32_t voteCount = 0;
};

std::unique_ptr<DJKeyDetectionKit> DJQMKeyDetectionKit::create(std::int32_t sampleRate, std::int32_t channelCount,
                                                               std::int32_t& error)
{
    if (sampleRate < 8000 || sampleRate > 192000 || channelCount < 1) {
        error = kErrorUnsupportedFormat;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->channelCount = channelCount;
    impl->highPass.emplace(kHighPassFrequency, sampleRate, channelCount, kHighPassSections);
    impl->finder = takeFinder(sampleRate);
    impl->block.assign(impl->finder->getBlockSize(), 0.0);
    impl->hop = std::max<std::size_t>(1, impl->finder->getHopSize());
    error = 0;
    return std::unique_ptr<DJKeyDetectionKit>(new DJQMKeyDetectionKit(std::move(impl)));
}

DJQMKeyDetectionKit::DJQMKeyDetectionKit(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

DJQMKeyDetectionKit::~DJQMKeyDetectionKit() = default;

void DJQMKeyDetectionKit::process(const float* const* channels, std::int32_t frames)
{
    Impl& d = *m_impl;
    for (float sample : d.highPass->process(channels, frames)) {
        d.block[d.blockFill++] = sample;
        if (d.blockFill < d.block.size())
            continue;
        int key = 0;
        {
            const std::lock_guard<std::mutex> guard(finderLock());
            key = d.finder->process(d.block.data());
        }
        if (key >= 1 && key <= 2 * kKeysPerMode) {
            d.votes[static_cast<std::size_t>(kitIndexForFinderKey(key))] += 1.0f;
            ++d.voteCount;
        }
        std::copy(d.block.begin() + static_cast<std::ptrdiff_t>(d.hop), d.block.end(), d.block.begin());
        d.blockFill -= d.hop;
    }
}

std::int32_t DJQMKeyDetectionKit::finish(Result& result, Probabilities& probabilities)
{
    const Impl& d = *m_impl;
    if (d.voteCount == 0)
        return kErrorNoFrames;
    for (std::size_t k = 0; k < kKeyCount; ++k)
        probabilities[k] = d.votes[k] / static_cast<float>(d.voteCount);
    const auto best = std::max_element(probabilities.begin(), probabilities.end());
    result.keyIndex = static_cast<std::int32_t>(best - probabilities.begin());
    result.probability = *best;
    return 0;
}
