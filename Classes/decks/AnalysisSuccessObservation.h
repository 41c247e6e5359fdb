#pragma once
#include "Platform/Foundation/Observation.h"

#include <functional>
#include <string>
#include <vector>

class MixingModel;
class Turntable;
namespace platform {
class Defaults;
}

/// The watch of the post-analysis controllers: `handler` gets deck 1 or 2 each time the deck's
/// flag at `keyPath` turns true while the setting `setting` is on. The decks are held weakly.
/// Main thread.
std::vector<platform::Observation> observeAnalysisSuccess(MixingModel& model, const std::string& keyPath,
                                                          platform::Defaults& defaults, std::string setting,
                                                          std::function<void(Turntable&)> handler);
