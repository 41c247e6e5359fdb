#pragma once
#include "Classes/midi/QBMidiModel.h"
#include "Classes/tracks/QBSongLoaderCommands.h"
#include "Support/ListTestTracks.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/Object.h"

#include <initializer_list>
#include <string>
#include <vector>

class DJModel;
class QBAutomixController;
class QBQueueController;
class QBRampController;
class Turntable;
namespace platform {
class Defaults;
}

namespace qbtest {

/// The song loader as automix sees it: a track whose name begins "bad" fails to load, any
/// other loads at once as a 40-second song. Keeps each load as "<deck number>:<name>".
class ImmediateSongLoader : public platform::Object, public QBSongLoaderCommands {
public:
    bool copyAudioFile(const std::string&) override { return false; }
    void loadMediaObjectOnTurntableShowingErrors(const platform::Value& item, Turntable& deck, bool) override;
    std::vector<std::string> loads;
};

/// A control model that keeps the key path of every press (value 127) before it acts on it.
class RecordingMidiModel : public QBMidiModel {
public:
    using QBMidiModel::QBMidiModel;
    void setControlValue(double value, const std::string& keyPath) override;
    std::vector<std::string> pressed;
};

/// Automix over a test's model as the program sets it up, with a queue, a ramp controller and
/// settings of its own (tracks leave the queue as they are played), the immediate song loader
/// and the lists' track archiver installed while it lives. Its automix controller is the
/// shared one. On its end automix stops and the decks stand still. Test thread.
class AutomixRig {
public:
    explicit AutomixRig(DJModel& model);
    ~AutomixRig();
    AutomixRig(const AutomixRig&) = delete;
    AutomixRig& operator=(const AutomixRig&) = delete;

    /// Adds tracks of these names to the queue, the list automix and "next" take tracks from.
    void queueUp(std::initializer_list<const char*> names);
    /// The name of the track on the deck, or empty.
    std::string trackOn(std::int32_t number) const;

    DJModel& model;
    TemporaryFolder folder;
    platform::Ref<platform::Defaults> defaults;
    platform::Ref<ListTestArchiver> archiver = platform::make<ListTestArchiver>();
    platform::Ref<ImmediateSongLoader> loader = platform::make<ImmediateSongLoader>();
    platform::Ref<QBQueueController> queue;
    platform::Ref<QBRampController> ramp;
    platform::Ref<QBAutomixController> automix;
};

}  // namespace qbtest
