// Writes the analysis test tracks of a seed into a folder, with what each is known to
// hold in truth.tsv, for listening to them or analysing them with other tools.
#include "AnalysisTrackGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

/// Renders `spec` from `number` into `folder` and adds its line to `truth`.
bool writeWithTruth(const qbtools::AnalysisTrackSpec& spec, std::uint32_t number, const std::filesystem::path& folder, FILE* truth)
{
    const qbtools::AnalysisTrack track = qbtools::renderAnalysisTrack(spec, number);
    const std::string file = spec.name + ".wav";
    if (!qbtools::writeAnalysisTrack(track, (folder / file).string()))
        return false;
    std::fprintf(truth, "%s\t%.2f\t%.3f\t%s\t%.1f\t%.0f\t%d\t%d\n", file.c_str(), spec.bpm, spec.firstDownbeatSeconds,
                 qbtools::keyName(spec.keyIndex).c_str(), track.spec.loudness, spec.seconds, spec.beatsPerBar,
                 spec.steadyBeat() ? 1 : 0);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quib-analysis-tracks <seed> <folder>\n");
        return 2;
    }
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const std::filesystem::path folder(argv[2]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    FILE* truth = std::fopen((folder / "truth.tsv").c_str(), "w");
    if (error || !truth) {
        std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
        return 1;
    }
    std::fprintf(truth, "file\tbpm\tfirst downbeat (s)\tkey\tloudness (LUFS)\tseconds\tbeats per bar\tsteady\n");
    // The tracks with a steady beat, then those without one (their tempo 0, or the middle of
    // their rubato, and "steady" 0).
    for (const bool unsteadySet : {false, true}) {
        const std::vector<qbtools::AnalysisTrackSpec> specs =
            unsteadySet ? qbtools::unsteadyTrackSet(seed) : qbtools::analysisTrackSet(seed);
        for (std::size_t place = 0; place < specs.size(); ++place)
            if (!writeWithTruth(specs[place], qbtools::renderingNumber(seed, place, unsteadySet), folder, truth))
                return 1;
    }
    std::fclose(truth);
    return 0;
}
