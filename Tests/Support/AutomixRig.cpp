/*
 * Surrounds a caller's model with queue, ramp and automix controllers, and replaces song loading
 * with a loader that reports its result before the call returns. The constructor puts its loader
 * and archiver into shared slots, and the destructor sets those slots to null instead of restoring
 * earlier contents, so the lifetimes of two rigs must not overlap.
 */
#include "Support/AutomixRig.h"

#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/decks/automix/QBRampController.h"
#include "Classes/decks/queue/QBQueueController.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/Defaults.h"

namespace qbtest {

void ImmediateSongLoader::loadMediaObjectOnTurntableShowingErrors(const platform::Value& item, Turntable& deck, bool)
{
    const platform::Ref<QBTrack> track(item.as<QBTrack>());
    if (!track) return;
    // The load is recorded before its outcome is decided, so failed loads are in the list too.
    loads.push_back(std::to_string(deck.turntableNumber()) + ":" + track->name());
    deck.setSongTrack(track);
    // The length is set before success is reported, so whatever reacts to the success finds it in
    // place.
    deck.song()->setDuration(40.0f);
    if (track->name().starts_with("bad")) deck.song()->setLoadingError(true);
    else deck.song()->setLoadingSuccess(true);
}

void RecordingMidiModel::setControlValue(double value, const std::string& keyPath)
{
    // Recording comes first, so a press that this one sets off through the same method is listed
    // after it.
    if (value == 127.0) pressed.push_back(keyPath);
    QBMidiModel::setControlValue(value, keyPath);
}

AutomixRig::AutomixRig(DJModel& model)
    : model(model), defaults(platform::make<platform::Defaults>(folder.pathOf("settings.plist")))
{
    defaults->setBoolForKey(true, "QBQueueRemoveTrackWhenPlayed");
    QBTrackArchiver::installed() = archiver.get();
    QBSongLoaderCommands::applicationLoader() = loader.get();
    queue = platform::make<QBQueueController>(model, *defaults, folder.pathOf("Queue.plist"));
    ramp = platform::make<QBRampController>();
    ramp->setModel(&model);
    automix = platform::make<QBAutomixController>(model, queue.get(), *ramp, *defaults);
}

AutomixRig::~AutomixRig()
{
    // Members are destroyed only after this body, so the controllers still exist while automix and
    // the ramp stop, and the slots are cleared before the objects they point to are released.
    model.setAutomix(false);
    ramp->stopRamping();
    for (const platform::Ref<Turntable>& deck : {model.turntable1(), model.turntable2()}) deck->setIsPlaying(false);
    QBSongLoaderCommands::applicationLoader() = nullptr;
    QBTrackArchiver::installed() = nullptr;
}

void AutomixRig::queueUp(std::initializer_list<const char*> names)
{
    for (const char* name : names) queue->addTrack(*ListTestTrack::named(name));
}

std::string AutomixRig::trackOn(std::int32_t number) const
{
    const platform::Ref<QBTrack> track = model.turntableNumber(number)->songTrack();
    return track ? track->name() : std::string();
}

}  // namespace qbtest
