// quib-preset: the effect preset compiler and validator.
//   quib-preset compile SOURCE.json OUTPUT.sbt   turns a readable source into a preset file
//   quib-preset check FILE.sbt                   prints the file's fields, or its first fault
// Both exit with 0 on success and 1 with a message on stderr otherwise.
#include "Classes/effects/engine/SBChunk.h"
#include "Classes/effects/engine/SBPresetReader.h"
#include "Classes/effects/engine/SBPresetWriter.h"
#include "tools/preset/PresetJson.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::cerr << "usage: quib-preset compile SOURCE.json OUTPUT.sbt\n"
                 "       quib-preset check FILE.sbt\n";
    return 1;
}

int failure(const std::string& path, const std::string& message)
{
    std::cerr << path << ": " << message << "\n";
    return 1;
}

std::string describe(SBPresetAnswer answer, const SBPresetFault& fault)
{
    return "answer " + std::to_string(static_cast<int>(answer)) + ", fault at word " + std::to_string(fault.word) +
           ": " + fault.reason;
}

int check(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (SBPresetReader::readFile(path.c_str(), bytes) != SBPresetAnswer::loaded)
        return failure(path, "answer 2: missing, empty, unreadable or larger than 64 KiB");
    SBChunk chunk(std::move(bytes));
    SBPreset preset;
    SBPresetFault fault;
    const SBPresetAnswer answer = SBPresetReader::read(chunk, -1, preset, &fault);
    if (answer != SBPresetAnswer::loaded) return failure(path, describe(answer, fault));
    std::cout << PresetJson::sourceOf(preset).dump(2) << "\n";
    return 0;
}

int compile(const std::string& sourcePath, const std::string& outputPath)
{
    std::ifstream in(sourcePath);
    if (!in) return failure(sourcePath, "cannot be read");
    SBPreset preset;
    try {
        preset = PresetJson::presetFrom(nlohmann::json::parse(in));
    } catch (const nlohmann::json::exception& error) {
        return failure(sourcePath, error.what());
    } catch (const PresetJson::Error& error) {
        return failure(sourcePath, error.what());
    }
    const std::vector<std::uint8_t> bytes = SBPresetWriter::write(preset);
    if (bytes.size() > SBPresetReader::kMaxFileBytes) return failure(sourcePath, "the preset is larger than 64 KiB");

    // What we write must read back as it was meant.
    SBChunk chunk(bytes);
    SBPreset readBack;
    SBPresetFault fault;
    const SBPresetAnswer answer = SBPresetReader::read(chunk, preset.typeId, readBack, &fault);
    if (answer != SBPresetAnswer::loaded) return failure(sourcePath, "does not read back: " + describe(answer, fault));

    // Written beside the output and renamed over it, so a failed build leaves no half file.
    const std::string temporary = outputPath + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return failure(outputPath, "cannot be written");
    }
    std::error_code error;
    std::filesystem::rename(temporary, outputPath, error);
    if (error) return failure(outputPath, error.message());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "compile") return compile(args[1], args[2]);
    if (args.size() == 2 && args[0] == "check") return check(args[1]);
    return usage();
}
