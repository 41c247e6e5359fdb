/*
 * Feeds arbitrary bytes to the effect preset loader, the audio readers and the sound copier, and
 * checks what each of them produces or leaves behind. Presets are loaded from memory into one
 * host, while the copier works on files in a temporary folder. The host and the folders are static
 * and outlive a single input, so each check has to allow for what earlier inputs left. An empty
 * string means that nothing broke.
 */
#include "Fuzz/Targets/MediaFileTargets.h"

#include "Classes/effects/engine/SBQuibLib.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Media/AudioStreamCopy.h"
#include "Support/AudioReaderFuzzing.h"
#include "Support/EngineHostState.h"
#include "Support/PresetFixtures.h"
#include "Support/TemporaryFolder.h"

#include <cmath>
#include <memory>

namespace qbfuzz {

namespace {

using qbtest::AudioReaderFuzzing;
using Format = AudioReaderFuzzing::Format;

constexpr std::uint32_t kFramesPerProcess = 64;

// A preset loads into a live Filter host, which answers loaded (1) or one of its failures
// (2, 3, 5); a failed load leaves the host as it was, and whatever loaded still plays finite
// samples.
std::string loadEffectPreset(std::span<const std::uint8_t> input)
{
    // The host is made once and keeps what the last successful load put in it, so inputs meet
    // changing states and not just a fresh host.
    static const std::unique_ptr<SBQuibLib> host = [] {
        auto made = SBQuibLib::createHostForFXIndex(0, 44100.0);
        if (made) made->setEnabled(true);
        return made;
    }();
    if (!host) return "no Filter host could be made";
    // The snapshot has to come before the load, since a failed load is judged by comparing with
    // it.
    const qbtest::EngineHostState before = qbtest::EngineHostState::of(*host);
    const std::int32_t answer = host->loadPresetData(Bytes(input.begin(), input.end()));
    if (answer != 1 && answer != 2 && answer != 3 && answer != 5) return "a load answered " + std::to_string(answer);
    if (answer != 1) {
        return qbtest::EngineHostState::of(*host) == before ? std::string() : "a failed load changed the host";
    }
    std::vector<float> left(kFramesPerProcess, 0.25f), right(kFramesPerProcess, -0.25f);
    // Both buffers are input and output at once: they go in as constant 0.25 and -0.25, and the
    // loop below reads what they hold afterwards.
    host->process(left.data(), right.data(), kFramesPerProcess, 0.0);
    for (std::uint32_t i = 0; i < kFramesPerProcess; ++i)
        if (!std::isfinite(left[i]) || !std::isfinite(right[i])) return "a loaded preset plays a sample that is not finite";
    return {};
}

// A library item's sound copied into the export cache: a copy that reports success leaves its
// file, one that fails leaves nothing, neither its file nor its partial one.
std::string copySound(std::span<const std::uint8_t> input)
{
    static const qbtest::TemporaryFolder folder;
    const std::string source = folder.pathOf("item.m4a");
    const std::string target = folder.pathOf("copy.m4a");
    // An input that cannot be stored leaves nothing to copy, which is not counted against the
    // copier.
    if (!platform::FileManager::writeAtomically(platform::Data(input.data(), input.size()), source)) return {};
    (void)platform::AudioStreamCopy::soundCoding(source);
    const platform::VoidResult copied = platform::AudioStreamCopy::copySound(source, target, "ipod");
    // Both files are looked for before the target is removed. The removal keeps this copy from
    // being taken for the result of the next input, which uses the same path.
    const bool left = platform::FileManager::exists(target);
    const bool partial = platform::FileManager::exists(target + ".partial");
    (void)platform::FileManager::remove(target);
    if (partial) return "a copy left its partial file";
    if (copied.ok() != left) return copied.ok() ? "a copy reported success without its file" : "a failed copy left a file";
    return {};
}

// Ties one format to a seed function and a run function, each holding its own copy of the value.
// The static folder belongs to the single lambda written here, so the audio targets all share it.
FuzzTarget audioTarget(const char* name, Format format)
{
    return {std::string("audio-") + name, [format] { return AudioReaderFuzzing::seeds(format); },
            [format](std::span<const std::uint8_t> input) {
                static const qbtest::TemporaryFolder folder;
                return AudioReaderFuzzing::run(format, input, folder.path()).fault;
            }};
}

}  // namespace

std::vector<FuzzTarget> mediaFileTargets()
{
    return {
        {"effect-preset", qbtest::presetSeedFiles, loadEffectPreset},
        audioTarget("wav", Format::wav),
        audioTarget("aiff", Format::aiff),
        audioTarget("caf", Format::caf),
        audioTarget("mp3", Format::mp3),
        audioTarget("aac", Format::aac),
        audioTarget("alac", Format::alac),
        audioTarget("flac", Format::flac),
        audioTarget("movie", Format::movie),
        audioTarget("ogg", Format::ogg),
        {"sound-copy", [] { return AudioReaderFuzzing::seeds(Format::aac); }, copySound},
    };
}

}  // namespace qbfuzz
