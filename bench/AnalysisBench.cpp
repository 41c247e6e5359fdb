// Full analysis of a 5-minute 44.1 kHz MP3 and AAC (tempo and grid, key, loudness, waveform
// with colours), as one deck or library run does it, and what decoding and each processor
// take of it: CPU time of the process and wall time per run; and the rate of a library run
// on all cores.
#include "Classes/QBFilePlayer/CAFileReader.h"
#include "Classes/QBFilePlayer/DJAudioFileTraverser.h"
#include "Classes/tracks/QBAudioProcessor.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/URL.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 300.0;
constexpr double kBpm = 126.0;
constexpr double kPi = 3.14159265358979323846;

// BM_OneProcessorMp3 picks from this list by index, so its range at the end must match the list's
// length.
const std::vector<std::string> kAllProcessors = {"DJBPMDetector", "DJZGainDetector", "DJWaveformProcessor",
                                                 "DJWaveformColorsProcessor", "DJKeyDetector"};

// Writes the lowest `bytes` bytes of `value`, least significant first, as WAV wants them: 0x1234
// in two bytes goes out as 34 12.
void putLE(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Five minutes of a kick on every beat, a hi-hat between the beats and an A minor pad, so
// that every processor has something to find, as a 16-bit WAV.
bool writeMusic(const std::string& path)
{
    // 300 s at 44100 Hz make 13,230,000 frames, or 52,920,000 bytes at four bytes a frame, well
    // within the 32-bit size fields.
    const std::size_t frames = static_cast<std::size_t>(kSeconds * kRate);
    const double beat = 60.0 / kBpm;
    // The fixed seed keeps the noise alike from one making of the file to the next.
    std::mt19937 noise(7);
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 36 bytes of headers and the samples.
    putLE(out, static_cast<std::uint32_t>(36 + frames * 4), 4);
    out.write("WAVEfmt ", 8);
    // The format block: 16 bytes long, PCM, two channels, the rate, 176,400 bytes a second, four
    // bytes a frame, 16 bits a sample.
    putLE(out, 16, 4);
    putLE(out, 1, 2);
    putLE(out, 2, 2);
    putLE(out, kRate, 4);
    putLE(out, kRate * 4, 4);
    putLE(out, 4, 2);
    putLE(out, 16, 2);
    out.write("data", 4);
    putLE(out, static_cast<std::uint32_t>(frames * 4), 4);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double time = static_cast<double>(frame) / kRate;
        const double sinceBeat = std::fmod(time, beat);
        // Shifted by half a beat, this reaches zero midway between kicks: a beat is about 0.476 s,
        // so the first hi-hat comes at 0.238 s.
        const double sinceOffBeat = std::fmod(time + beat / 2.0, beat);
        // The sine runs on the time since the beat, so each kick starts at the same phase; it
        // decays to about a third in 56 ms.
        double sample = 0.6 * std::exp(-sinceBeat * 18.0) * std::sin(2.0 * kPi * 55.0 * sinceBeat);
        sample += 0.15 * std::exp(-sinceOffBeat * 60.0) * white(noise);
        for (double frequency : {220.0, 261.63, 329.63})
            sample += 0.06 * std::sin(2.0 * kPi * frequency * time);
        // The parts add up to at most 0.6 + 0.15 + 3 × 0.06 = 0.93, so the clamp matters only if a
        // level is raised.
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0, 1.0) * 32767.0));
        // Both channels get the same sample.
        putLE(out, static_cast<std::uint16_t>(value), 2);
        putLE(out, static_cast<std::uint16_t>(value), 2);
    }
    return static_cast<bool>(out);
}

// The music encoded by the ffmpeg command, made once per machine.
std::string encodedMusic(const std::string& extension, const std::string& codec)
{
    const auto folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / ("quib-bench-analysis-5min." + extension)).string();
    // A file from an earlier run is used as it is, so a change to the music or the codec options
    // shows only once the old file is removed.
    if (std::filesystem::exists(path))
        return path;
    const std::string wav = (folder / "quib-bench-analysis-5min.wav").string();
    if (!writeMusic(wav))
        return {};
    // The quotes keep a temporary folder with spaces in its name in one piece.
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -i '" + wav + "' " + codec + " '" + path + "'";
    const bool encoded = std::system(command.c_str()) == 0;
    std::filesystem::remove(wav);
    // An empty path stands for failure; the benchmarks turn it into a skip with an error.
    return encoded ? path : std::string();
}

// Times whole runs of the given processors, each on a new QBAudioProcessor, so building the object
// is part of the time. The result is asked for right after start(), which relies on the run being
// over when start() returns.
void analyse(benchmark::State& state, const std::string& path, const std::vector<std::string>& processors)
{
    if (path.empty()) {
        state.SkipWithError("cannot make the music file");
        return;
    }
    for (auto _ : state) {
        auto run = platform::make<QBAudioProcessor>(platform::URL::fileURL(path), nullptr, false);
        run->setProcessorClassNames(processors);
        run->start();
        if (run->processingDidFail())
            state.SkipWithError("the run failed");
    }
    // Seconds of music analysed per second: a 300 s track done in 2 s gives 150.
    state.counters["realtime_x"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

// A library run: twice as many tracks as the library's queue is wide, all cores busy, as the
// library analyses them (a queue of low priority as wide as the cores, a run per track).
void analyseLibrary(benchmark::State& state, const std::string& path)
{
    if (path.empty()) {
        state.SkipWithError("cannot make the music file");
        return;
    }
    // With 8 cores this makes 16 tracks, so a second one waits for each place in the queue.
    const int width = static_cast<int>(platform::DeviceProfile::current().coreCount);
    const int tracks = 2 * width;
    for (auto _ : state) {
        platform::Ref<platform::OperationQueue> queue = platform::OperationQueue::named("bench.analysis.library", width);
        queue->setPriority(platform::QueuePriority::low);
        // Holds on to the runs so that each can be asked for failure after the queue has finished.
        std::vector<platform::Ref<QBAudioProcessor>> runs;
        for (int i = 0; i < tracks; ++i) {
            runs.push_back(platform::make<QBAudioProcessor>(platform::URL::fileURL(path), nullptr, false));
            runs.back()->setProcessorClassNames(kAllProcessors);
            queue->addOperation(runs.back());
        }
        queue->waitUntilAllOperationsAreFinished();
        for (const platform::Ref<QBAudioProcessor>& run : runs)
            if (run->processingDidFail())
                state.SkipWithError("a run failed");
    }
    // Reported as tracks per second: 16 tracks in 8 s give 2.
    state.counters["tracks"] = benchmark::Counter(tracks, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(std::to_string(tracks) + " tracks, queue width " + std::to_string(width));
}

DJFileReaderOptions analysisOptions()
{
    DJFileReaderOptions options;
    options.isRealTime = false;
    return options;
}

// Decoding alone, in the analysis format, as a run reads the file.
void decode(benchmark::State& state, const std::string& path)
{
    if (path.empty()) {
        state.SkipWithError("cannot make the music file");
        return;
    }
    const platform::StreamFormat format = QBAudioProcessor::format();
    // Allocated once outside the timed loop and reused for each block, so its allocation does not
    // count.
    platform::AudioBufferStorage block(format.channelCount, QBAudioProcessor::kFramesPerBlock);
    for (auto _ : state) {
        platform::Error error;
        platform::Ref<DJFileReader> reader =
            CAFileReader::readerWithURL(platform::URL::fileURL(path), &format, analysisOptions(), &error);
        if (!reader) {
            state.SkipWithError(error.description().c_str());
            return;
        }
        DJAudioFileTraverser traverser(reader);
        while (traverser.framesRemaining() > 0) {
            // The last block asks only for the frames that are left.
            auto count = static_cast<std::uint32_t>(
                std::min<std::int64_t>(traverser.framesRemaining(), QBAudioProcessor::kFramesPerBlock));
            platform::AudioBuffers buffers = block.sized(count);
            // Leaves the loop on a failed or empty read, since framesRemaining() might then never
            // reach zero.
            if (!traverser.readAudioIntoBuffer(buffers, count) || count == 0)
                break;
        }
    }
}

// Encoded on the first call only, and so just when a selected benchmark needs it. The call is an
// argument of the benchmark's body, so it is over before the timed loop starts.
const std::string& mp3()
{
    static const std::string path = encodedMusic("mp3", "-c:a libmp3lame -b:a 192k");
    return path;
}

const std::string& aac()
{
    static const std::string path = encodedMusic("m4a", "-c:a aac -b:a 192k");
    return path;
}

void BM_FullAnalysisMp3(benchmark::State& state) { analyse(state, mp3(), kAllProcessors); }
void BM_FullAnalysisAac(benchmark::State& state) { analyse(state, aac(), kAllProcessors); }
void BM_DecodeForAnalysisMp3(benchmark::State& state) { decode(state, mp3()); }
void BM_LibraryAnalysisMp3(benchmark::State& state) { analyseLibrary(state, mp3()); }
// Runs the one processor whose index the benchmark's argument gives. The file is decoded in each
// run too, so BM_DecodeForAnalysisMp3 gives a rough idea of how much of the time is the
// processor's own.
void BM_OneProcessorMp3(benchmark::State& state)
{
    analyse(state, mp3(), {kAllProcessors[static_cast<std::size_t>(state.range(0))]});
    state.SetLabel(kAllProcessors[static_cast<std::size_t>(state.range(0))] + " with decoding");
}

}  // namespace

// MeasureProcessCPUTime counts the CPU time of all threads, not just the calling one; UseRealTime
// makes wall time decide the number of iterations and the rates.
BENCHMARK(BM_FullAnalysisMp3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_FullAnalysisAac)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
// A single iteration is enough, as it already analyses two tracks per core.
BENCHMARK(BM_LibraryAnalysisMp3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1);
BENCHMARK(BM_DecodeForAnalysisMp3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
// The arguments 0 to 4 are the indices of kAllProcessors; a processor added there needs a higher
// end here, and a removed one a lower end, or the index runs past the list.
BENCHMARK(BM_OneProcessorMp3)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
