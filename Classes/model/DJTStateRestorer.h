#pragma once
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"

#include <functional>
#include <string>
#include <vector>

class DJModel;
class QBTrack;
class Turntable;

namespace platform {
class Defaults;
}

/// Keeps each deck's track (its music-library persistent identifier) and position, the
/// crossfader and both tempos in the settings, saved when the program resigns active and
/// whenever a deck's load ends, so that a later start can load them again. Main thread.
class DJTStateRestorer : public platform::Object {
    QB_OBJECT(DJTStateRestorer)
public:
    /// The music-library track for a persistent identifier, or null; the library answers.
    using MediaItemLookup = std::function<platform::Ref<QBTrack>(const platform::Value& persistentID)>;

    static inline const std::string kLoadingStateKey = "_LoadingState_";

    /// Over the shared model and the standard settings.
    DJTStateRestorer();
    /// Over `model` and `defaults`, which must outlive it.
    DJTStateRestorer(DJModel& model, platform::Defaults& defaults);
    ~DJTStateRestorer() override;

    /// Until the music library is there, no identifier finds an item.
    void setMediaItemLookup(MediaItemLookup lookup) { m_lookup = std::move(lookup); }

    /// "Turntable<n>State.<name>": the settings key of one of a deck's entries.
    static std::string keyForTurntable(const Turntable& turntable, const std::string& name);

    void saveStateOfTurntable(Turntable& turntable);
    /// Stores the non-null values of `keyPaths` of `object` under its class name.
    void saveStateOfObject(platform::Object& object, const std::vector<std::string>& keyPaths);
    void saveState();
    void restoreStateOfTurntable(Turntable& turntable);
    void restoreStateOfObject(platform::Object& object);
    void restoreState();

private:
    DJModel& m_model;
    platform::Defaults& m_defaults;
    MediaItemLookup m_lookup;
    std::vector<platform::Observation> m_observations;
    platform::NotificationCenter::Token m_resignToken;
};
