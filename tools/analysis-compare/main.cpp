// Runs the program's analysis over music files and prints, per file, its tempo and key beside
// those of qm-dsp's tracker and key finder alone and aubio's tempo tracker, and its loudness
// beside libebur128's over the whole file at the file's own rate. A tempo is flagged where the
// program's disagrees with every other tracker's (octave-correct within 0.5 BPM); a key where
// it is not qm-dsp's. One line per file; --header prints the table's head. For the real-music
// bench (bench/real-music.sh), which runs it on several files at once.
#include "ReferenceAnalysis.h"

#include "Classes/tracks/QBAudioProcessor.h"
#include "Classes/tracks/QBAudioProcessorDelegate.h"

#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URL.h"

#include <ebur128.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::ValueDictionary;

constexpr double kTempoAgreement = 0.02;

class ResultKeeper final : public QBAudioProcessorDelegate {
public:
    void processorAboutToExitThread(QBAudioProcessor& processor) override
    {
        const std::lock_guard guard(lock);
        for (auto& [key, value] : processor.processingResultInfo())
            result[key] = value;
    }
    // A tempo analysis of part of a long track is done before the end of the file and leaves
    // the run with its result here (main thread).
    void processorDidFinishProcessingPrematurely(QBAudioProcessor&,
                                                 const std::vector<const QBRunningProcessor*>& processors) override
    {
        const std::lock_guard guard(lock);
        for (auto& [key, value] : QBAudioProcessor::processingResultInfoForProcessors(processors))
            result[key] = value;
    }
    std::mutex lock;
    ValueDictionary result;  // read once the run has finished
};

std::string quoted(const std::string& path)
{
    std::string out = "'";
    for (char c : path)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

/// The file decoded by ffmpeg: interleaved float, `channels` channels at `rate` (0: its own).
std::vector<float> decoded(const std::string& path, int channels, int rate)
{
    std::string command = "ffmpeg -nostdin -loglevel error -i " + quoted(path) + " -f f32le -ac " + std::to_string(channels);
    if (rate > 0)
        command += " -ar " + std::to_string(rate);
    command += " -";
    std::vector<float> samples;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return samples;
    float buffer[8192];
    std::size_t count = 0;
    while ((count = std::fread(buffer, sizeof(float), 8192, pipe)) > 0)
        samples.insert(samples.end(), buffer, buffer + count);
    pclose(pipe);
    return samples;
}

int fileRate(const std::string& path)
{
    const std::string command = "ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate -of csv=p=0 " + quoted(path);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return 0;
    int rate = 0;
    if (std::fscanf(pipe, "%d", &rate) != 1)
        rate = 0;
    pclose(pipe);
    return rate;
}

double fileLoudness(const std::string& path)
{
    const int rate = fileRate(path);
    if (rate <= 0)
        return NAN;
    const std::vector<float> stereo = decoded(path, 2, 0);
    ebur128_state* state = ebur128_init(2, static_cast<unsigned long>(rate), EBUR128_MODE_I);
    ebur128_add_frames_float(state, stereo.data(), stereo.size() / 2);
    double loudness = NAN;
    ebur128_loudness_global(state, &loudness);
    ebur128_destroy(&state);
    return loudness;
}

/// Whether two tempi are the same, octave-correct.
bool agree(double a, double b)
{
    return a > 0.0 && b > 0.0 && std::abs(a - b) <= kTempoAgreement * b;
}

std::string keyName(std::int32_t keyIndex)
{
    static const char* const kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (keyIndex < 0 || keyIndex > 23)
        return "-";
    if (keyIndex % 2 == 0)
        return kNames[keyIndex / 2];
    return std::string(kNames[(9 + (keyIndex - 1) / 2) % 12]) + "m";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quib-analysis-compare --header | <music file>...\n");
        return 2;
    }
    if (std::string(argv[1]) == "--header") {
        std::printf("%-44s %6s | %7s %7s %7s %4s | %4s %4s %4s | %6s %6s\n", "file", "min", "quib", "qm-dsp", "aubio", "",
                "quib", "qm", "", "LUFS", "file");
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        auto run = platform::make<QBAudioProcessor>(platform::URL::fileURL(path), nullptr, false);
        run->setProcessorClassNames({"DJBPMDetector", "DJKeyDetector", "DJZGainDetector"});
        ResultKeeper keeper;
        run->setDelegate(&keeper);
        // On a queue, as the library runs it, with the main loop turning for its reports.
        auto queue = platform::make<platform::OperationQueue>();
        queue->addOperation(run);
        platform::RunLoop& loop = platform::RunLoop::main();
        while (!run->isFinished())
            loop.runUntil(loop.now() + std::chrono::milliseconds(5));
        loop.runUntil(loop.now() + std::chrono::milliseconds(5));
        run->setDelegate(nullptr);
        double bpm = 0.0;
        std::int32_t key = -1;
        double loudness = NAN;
        if (auto grid = keeper.result.find("beatGridInfo"); grid != keeper.result.end())
            bpm = grid->second.asDictionary().at("bpm").toDouble();
        if (auto info = keeper.result.find("keyInfo"); info != keeper.result.end())
            key = static_cast<std::int32_t>(info->second.asDictionary().at("keyIndex").toInt());
        if (auto gain = keeper.result.find("newGainInfo"); gain != keeper.result.end())
            loudness = gain->second.asDictionary().at("AutoTitleGain").toDouble();

        const std::vector<float> mono = decoded(path, 1, 44100);
        const double qmBpm = qbtools::ReferenceAnalysis::qmTempo(mono, 44100.0);
        const double aubioBpm = qbtools::ReferenceAnalysis::aubioTempo(mono, 44100.0);
        const std::int32_t qmKey = qbtools::ReferenceAnalysis::qmKey(mono, 44100.0);
        const double ownLoudness = fileLoudness(path);

        const bool tempoFlag = !agree(bpm, qmBpm) && !agree(bpm, aubioBpm);
        const bool keyFlag = key != qmKey;
        std::printf("%-44s %6.2f | %7.2f %7.2f %7.2f %4s | %4s %4s %4s | %6.2f %6.2f\n",
                    std::filesystem::path(path).filename().string().substr(0, 44).c_str(),
                    static_cast<double>(mono.size()) / 44100.0 / 60.0, bpm, qmBpm, aubioBpm, tempoFlag ? "<>" : "",
                    keyName(key).c_str(), keyName(qmKey).c_str(), keyFlag ? "<>" : "", loudness, ownLoudness);
        std::fflush(stdout);
    }
    return 0;
}
