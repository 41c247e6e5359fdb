#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"

#include <vector>

class DJModel;

/// Hides the sampler of the view mode being left, so returning to a mode never finds the
/// sampler left open there. Made by the object factory at launch; lives for the process.
/// Main thread.
class DJModelViewStateController : public platform::Object {
    QB_OBJECT(DJModelViewStateController)
public:
    /// Over the shared model.
    DJModelViewStateController();
    /// Over `model`, which must outlive the controller.
    explicit DJModelViewStateController(DJModel& model);

private:
    std::vector<platform::Observation> m_observations;
};
