/*
 * Picks a song's automatic start and end from its onsets once the beat grid analysis succeeds.
 * applyStartEndPoints reads two lists matched by index, transition energies and onsets: the
 * energies choose an index from each end, and the onset at that index becomes the point. Nothing
 * is set when either list is empty.
 */
#include "Classes/model/DJAutoStartEndPointController.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/AnalysisSuccessObservation.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"

namespace {

using platform::Ref;

// An element that is not a number becomes 0.0 instead of being skipped, so those after it keep
// their index and still match the other list.
std::vector<double> numbers(const platform::Value& value)
{
    std::vector<double> result;
    if (!value.isArray()) return result;
    for (const platform::Value& each : value.asArray()) result.push_back(each.isNumber() ? each.toDouble() : 0.0);
    return result;
}

}  // namespace

const platform::ClassInfo& DJAutoStartEndPointController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJAutoStartEndPointController>(
        "DJAutoStartEndPointController", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJAutoStartEndPointController);

DJAutoStartEndPointController::DJAutoStartEndPointController()
    : DJAutoStartEndPointController(DJModel::sharedDJModel(), platform::Defaults::standard())
{
}

DJAutoStartEndPointController::DJAutoStartEndPointController(DJModel& model, platform::Defaults& defaults)
{
    QB_ASSERT_MAIN_THREAD();
    m_observations = observeAnalysisSuccess(model, "song.processors.beatGridInfo.processingSuccess", defaults,
                                            "DJAutoStartEndPointEnabled", [this](Turntable& deck) { applyStartEndPoints(deck); });
}

DJAutoStartEndPointController::~DJAutoStartEndPointController() = default;

std::size_t DJAutoStartEndPointController::calculatedStartPointIndexForOnsets(const std::vector<double>& energies)
{
    for (std::size_t i = 0; i < energies.size(); ++i)
        if (energies[i] > kEnergyThreshold) return i;
    return 0;
}

std::size_t DJAutoStartEndPointController::calculatedEndPointIndexForOnsets(const std::vector<double>& energies)
{
    // The test comes before the decrement, so i runs from size - 1 down to 0, and an empty list
    // does not enter the loop.
    for (std::size_t i = energies.size(); i-- > 0;)
        if (energies[i] > kEnergyThreshold) return i;
    // With no energy above the threshold, this last index and the start's 0 span the whole list.
    return energies.empty() ? 0 : energies.size() - 1;
}

void DJAutoStartEndPointController::applyStartEndPoints(Turntable& deck)
{
    const Ref<Song> song = deck.song();
    const std::vector<double> energies = numbers(song->onsetTransitionEnergies());
    const std::vector<double> onsets = numbers(song->onsets());
    if (energies.empty() || onsets.empty()) return;
    const std::size_t start = calculatedStartPointIndexForOnsets(energies);
    const std::size_t end = calculatedEndPointIndexForOnsets(energies);
    // The lists may differ in length, so each index is checked on its own: with 4 onsets and
    // indexes 1 and 5, the start is set and the end is left alone.
    if (start < onsets.size()) song->setSongStartAuto(static_cast<float>(onsets[start]));
    if (end < onsets.size()) song->setSongEndAuto(static_cast<float>(onsets[end]));
}
