/*
 * Subscribes to one flag on both decks and passes a deck to the handler when its flag turns true
 * and the setting allows it.
 */
#include "Classes/decks/AnalysisSuccessObservation.h"

#include "Classes/decks/MixingModel.h"
#include "Classes/decks/Turntable.h"

#include "Platform/Foundation/Defaults.h"

// The caller keeps the returned observations. `defaults` is captured by reference and must outlive
// them, while `setting` and `handler` are copied into each one.
std::vector<platform::Observation> observeAnalysisSuccess(MixingModel& model, const std::string& keyPath,
                                                          platform::Defaults& defaults, std::string setting,
                                                          std::function<void(Turntable&)> handler)
{
    std::vector<platform::Observation> observations;
    for (const platform::Ref<Turntable>& deck : {model.turntable1(), model.turntable2()}) {
        observations.push_back(deck->observe(
            keyPath, platform::Observe::newValue,
            [&defaults, setting, handler, weak = platform::Weak<Turntable>(deck.get())](const platform::Change& change) {
                const platform::Ref<Turntable> strong = weak.lock();
                // The setting is read at each change, so switching it takes effect without
                // observing again. The locked reference keeps the deck alive while the handler
                // runs.
                if (strong && change.newValue.toBool() && defaults.boolForKey(setting)) handler(*strong);
            }));
    }
    return observations;
}
