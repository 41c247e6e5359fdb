/*
 * Maps a component description to a newly made processor by comparing its maker, type and subtype
 * with a fixed list of pairs.
 */
#include "Platform/Audio/AudioComponent.h"

#include "Platform/Audio/FormatConverterProcessor.h"
#include "Platform/Audio/MatrixMixer.h"
#include "Platform/Audio/MultichannelMixer.h"
#include "Platform/Audio/OutputProcessor.h"
#include "Platform/Audio/ReverbProcessor.h"

namespace platform {

std::unique_ptr<AudioProcessor> AudioComponent::instantiate(const ComponentDescription& description)
{
    // Checked first, so a description from another maker gets null even if its type and subtype
    // match a unit below.
    if (description.maker != ComponentMaker::builtIn) return nullptr;
    // Both fields must match: a mixer type with the reverb subtype passes every test and ends at
    // null.
    if (description.type == ComponentType::output && description.subType == ComponentSubType::deviceOutput)
        return std::make_unique<OutputProcessor>();
    if (description.type == ComponentType::mixer && description.subType == ComponentSubType::multichannelMixer)
        return std::make_unique<MultichannelMixer>();
    if (description.type == ComponentType::mixer && description.subType == ComponentSubType::matrixMixer)
        return std::make_unique<MatrixMixer>();
    if (description.type == ComponentType::formatConverter && description.subType == ComponentSubType::converter)
        return std::make_unique<FormatConverterProcessor>();
    if (description.type == ComponentType::effect && description.subType == ComponentSubType::reverb)
        return std::make_unique<ReverbProcessor>();
    // Callers get the same null for an unknown pair as for another maker.
    return nullptr;
}

}  // namespace platform
