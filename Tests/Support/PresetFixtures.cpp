/*
 * Collects preset files as raw bytes, bundled ones first and then one freshly written for each
 * body version, so that older layouts are covered without stored files.
 */
#include "Support/PresetFixtures.h"

#include "Classes/effects/SBAbstractFX.h"
#include "Classes/effects/engine/SBPresetReader.h"
#include "Classes/effects/engine/SBPresetWriter.h"
#include "Platform/Foundation/Bundle.h"

namespace qbtest {

std::vector<std::vector<std::uint8_t>> presetSeedFiles()
{
    std::vector<std::vector<std::uint8_t>> files;
    for (const char* name : {"HighPassX1", "LowPassX1", "WobbelPass", "Wobbelbass"}) {
        const auto path = platform::Bundle::main().pathForResource(name, "sbt", SBAbstractFX::kPresetFolder);
        std::vector<std::uint8_t> bytes;
        // The bundled file is parsed only to see that it loads; the list keeps its raw bytes. A
        // missing path or any other answer skips the name, so the count can vary.
        if (path && SBPresetReader::readFile(path->c_str(), bytes) == SBPresetAnswer::loaded) files.push_back(std::move(bytes));
    }
    for (std::int32_t version = SBPreset::kOldestBody; version <= SBPreset::kBodyWithRateDivider; ++version)
        files.push_back(SBPresetWriter::write(everyFieldPreset(version)));
    return files;
}

}  // namespace qbtest
