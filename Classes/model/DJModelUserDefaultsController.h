#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"

#include <string>
#include <vector>

class DJModel;
namespace platform {
class Defaults;
}

/// Keeps part of the model's state across restarts: at start it copies the stored values into
/// the model (mixer and view modes, cue volume, crossfade curve, visualisers, sampler preset
/// and colours, shared deck settings, waveform zoom per view mode) and then writes every
/// change back. Made by the object factory, which sends `awakeFromNib`; lives for the process.
/// Main thread.
class DJModelUserDefaultsController : public platform::Object {
    QB_OBJECT(DJModelUserDefaultsController)
public:
    /// Over the shared model and the standard settings.
    DJModelUserDefaultsController();
    /// Over `model` and `defaults` (both must outlive the controller; tests use their own).
    DJModelUserDefaultsController(DJModel& model, platform::Defaults& defaults);
    ~DJModelUserDefaultsController() override;

    /// Loads the stored values into the model, then observes it.
    void awakeFromNib() override;
    /// Loads the waveform zoom of both view modes.
    void restoreViewState();
    /// Stores the waveform zoom of the current view mode.
    void saveCurrentViewState();

private:
    struct Row {
        std::string keyPath;
        std::string defaultsKey;
        bool loaded;
    };
    static const std::vector<Row>& modelTable();
    static const std::vector<Row>& deckTable();
    static std::string zoomKey(std::uint64_t mode);
    void storeModelValue(const Row& row, const platform::Value& value);
    void storeDeckValue(const Row& row, platform::Object& deck, const platform::Value& value);

    platform::Weak<DJModel> m_model;
    platform::Defaults* m_defaults = nullptr;
    std::vector<platform::Observation> m_observations;
};
