// Records a tone in real time into one file of each recording type, so that a test can kill
// it with SIGKILL mid-recording and check what the files keep. Argument: the folder. Reports
// on stdout, one line each: "seconds <n>" after every second of audio handed to the writers,
// "written <n>" once every file has taken n seconds, "synced <n>" once every file's last sync
// came after n seconds of audio.
// Ends with status 1 when a file cannot be made; runs for at most a minute.
#include "Platform/Audio/AsyncAudioFileWriter.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr std::uint32_t kBlock = 128;
constexpr int kMostSeconds = 60;

void report(const std::string& line)
{
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);   // never outlives the test that drives it
    if (argc < 2) return 2;
    const std::string folder = argv[1];
    const std::pair<platform::AudioFileKind, const char*> kinds[] = {
        {platform::AudioFileKind::cafIma4, "0.caf"},   {platform::AudioFileKind::cafPcm16, "1.caf"},
        {platform::AudioFileKind::aiffPcm16, "2.aif"}, {platform::AudioFileKind::aifcIma4, "3.aif"},
        {platform::AudioFileKind::mpeg4Aac, "4.m4a"},  {platform::AudioFileKind::wavPcm16, "5.wav"}};
    std::vector<std::unique_ptr<platform::AsyncAudioFileWriter>> writers;
    for (const auto& [kind, name] : kinds) {
        auto writer = platform::AsyncAudioFileWriter::create(folder + "/" + name, kind, kRate, 2);
        if (!writer) {
            platform::log("%@", writer.error().description());
            return 1;
        }
        writers.push_back(std::move(writer.value()));
    }
    std::vector<float> block(kBlock);
    const float* channels[2] = {block.data(), block.data()};
    std::uint64_t secondsWritten = 0;
    std::uint64_t secondsSynced = 0;
    const auto reportWritten = [&] {
        std::uint64_t least = UINT64_MAX;
        std::uint64_t leastSynced = UINT64_MAX;
        for (const auto& writer : writers) {
            least = std::min(least, writer->framesWritten());
            leastSynced = std::min(leastSynced, writer->framesSynced());
        }
        while (secondsWritten < least / std::uint64_t(kRate)) report("written " + std::to_string(++secondsWritten));
        while (secondsSynced < leastSynced / std::uint64_t(kRate)) report("synced " + std::to_string(++secondsSynced));
    };
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t frame = 0; frame < std::uint64_t(kMostSeconds * kRate); frame += kBlock) {
        for (std::uint32_t i = 0; i < kBlock; ++i)
            block[i] = 0.5f * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(frame + i) / kRate));
        for (const auto& writer : writers) writer->writeAsync(channels, kBlock);
        const std::uint64_t done = frame + kBlock;
        if (done / std::uint64_t(kRate) != frame / std::uint64_t(kRate)) report("seconds " + std::to_string(done / std::uint64_t(kRate)));
        reportWritten();
        std::this_thread::sleep_until(start + std::chrono::duration<double>(double(done) / kRate));
    }
    for (const auto& writer : writers) writer->finish();
    reportWritten();
    return 0;
}
