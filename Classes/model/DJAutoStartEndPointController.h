#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"

#include <cstdint>
#include <vector>

class DJModel;
class Turntable;
namespace platform {
class Defaults;
}

/// Sets a song's automatic start and end points from its onsets when its beat grid was just
/// analysed and "DJAutoStartEndPointEnabled" is on: at the first and the last onset whose
/// transition energy lies above 0.68. Lives for the process. Main thread.
class DJAutoStartEndPointController : public platform::Object {
    QB_OBJECT(DJAutoStartEndPointController)
public:
    static constexpr double kEnergyThreshold = 0.68;

    DJAutoStartEndPointController();
    /// Over `model` and `defaults`, which outlive it.
    DJAutoStartEndPointController(DJModel& model, platform::Defaults& defaults);
    ~DJAutoStartEndPointController() override;

    /// The first energy above the threshold, else 0.
    static std::size_t calculatedStartPointIndexForOnsets(const std::vector<double>& energies);
    /// The last energy above the threshold, else the last index.
    static std::size_t calculatedEndPointIndexForOnsets(const std::vector<double>& energies);
    void applyStartEndPoints(Turntable& deck);

private:
    std::vector<platform::Observation> m_observations;
};
