#pragma once
#include "Classes/decks/MixingModel.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"

#include <vector>

class Turntable;
namespace platform {
class Defaults;
}

/// Syncs a deck whose beat grid was just analysed, when "DJAutoSyncEnabled" is on: the
/// analysed deck follows the master, unless it plays alone on air, when the silent other deck
/// follows it. Made by the object factory; lives for the process. Main thread.
class DJAutoSyncController : public platform::Object {
    QB_OBJECT(DJAutoSyncController)
public:
    DJAutoSyncController();
    /// Over `model` and `defaults`, which outlive it.
    DJAutoSyncController(platform::WeakInterface<MixingModel> model, platform::Defaults& defaults);
    ~DJAutoSyncController() override;

    /// The deck that is to follow once `analysed` has its grid.
    platform::Ref<Turntable> turntableToSyncAfterAnalysisOf(Turntable& analysed);

private:
    void beatGridAnalysed(Turntable& deck);

    platform::WeakInterface<MixingModel> m_model;
    platform::Defaults& m_defaults;
    std::vector<platform::Observation> m_observations;
};
