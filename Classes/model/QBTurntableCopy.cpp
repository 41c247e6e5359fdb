/*
 * Copies one deck's track and settings to another, in one step or two. When both decks hold the
 * same identified song, the settings go across at once. Otherwise the source deck is remembered
 * under the target's number, a copy of its track is loaded on the target, and the load
 * notification starts the settings copy. The handler takes only the target from that notification,
 * so the source has to wait in the shared pendingSources table.
 */
#include "Classes/model/QBTurntableCopy.h"

#include "Classes/core/QBTrack.h"
#include "Classes/audio/QBAudioTurntable.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Classes/decks/sync/DJSyncController.h"
#include "Classes/tracks/QBSongLoaderCommands.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Weak.h"

#include <array>

namespace {

using platform::Ref;

const std::string kReplicateKey = "_Replicate_";

/// The deck each pending copy started from, by target deck number.
std::array<platform::Weak<Turntable>, 5>& pendingSources()
{
    static std::array<platform::Weak<Turntable>, 5> sources;
    return sources;
}

// Deck numbers index pendingSources, so the range has to match its five slots.
bool validNumber(std::int32_t number) { return number >= 0 && number < 5; }

void listenOnce()
{
    // The static token makes the registration happen once, at the first copy that needs a load.
    static platform::NotificationCenter::Token token = platform::NotificationCenter::defaultCenter().addObserver(
        ZADevoridizCopyLoadingSuccess, nullptr, &QBTurntableCopy::handleTurntableCopyLoadingSuccess);
    (void)token;
}

}  // namespace

const std::vector<std::string>& QBTurntableCopy::copiedKeyPaths()
{
    static const std::vector<std::string> paths{
        "song.cuePoints", "song.songStart", "song.songEnd", "song.loopRegion", "song.manualBpm",
        "song.manualFirstDownBeatIndex", "autoLoopBeatInterval", "looping", "effects.lowEQ.currentValue",
        "effects.midEQ.currentValue", "effects.highEQ.currentValue", "effects.gain.currentValue", "preservesPitch",
        "reverse", "effects.filter.currentValue", "effects.pitch.currentValue", "effects.pitch.isEnabled",
        "fx1.type", "fx1.parameterValue", "fx1.wetDryValue", "fx1.enabled",
        "fx2.type", "fx2.parameterValue", "fx2.wetDryValue", "fx2.enabled",
        "fx3.type", "fx3.parameterValue", "fx3.wetDryValue", "fx3.enabled"};
    return paths;
}

platform::Value QBTurntableCopy::autoreleasedCopyForObjectValue(const platform::Value& value)
{
    // Values are copied by value; a track or other object is shared as it is.
    return value;
}

void QBTurntableCopy::copyTurntableToTurntable(Turntable& source, Turntable& target)
{
    if (!source.song()->loadingSuccess()) return;
    // Two songs without an ID would compare equal, so a missing ID goes the loading way.
    if (source.song()->persistentID() == target.song()->persistentID() && !source.song()->persistentID().isNoneOrNull()) {
        copyAttributesOfTurntableToTurntable(source, target);
        return;
    }
    const Ref<QBTrack> track = source.songTrack();
    const Ref<QBTrack> copy = track ? track->copy() : nullptr;
    const auto loader = QBSongLoaderCommands::applicationLoader().lock();
    // Checked before anything is remembered, so a copy that can't start leaves no pending source.
    if (!copy || !loader || !validNumber(target.turntableNumber())) return;
    listenOnce();
    // A second copy to the same deck replaces the source remembered for the first.
    pendingSources()[target.turntableNumber()] = platform::Weak<Turntable>(&source);
    copy->setObjectForKey(platform::Value(true), kReplicateKey);
    loader->loadMediaObjectOnTurntableShowingErrors(platform::Value(copy), target, false);
}

void QBTurntableCopy::handleTurntableCopyLoadingSuccess(const platform::Notification& notification)
{
    auto* target = dynamic_cast<Turntable*>(notification.object.get());
    if (!target || !validNumber(target->turntableNumber())) return;
    auto& remembered = pendingSources()[target->turntableNumber()];
    Ref<Turntable> source = remembered.lock();
    // Used up here, so a later load on this deck doesn't pick up an old source.
    remembered = nullptr;
    if (!source) source = DJModel::sharedDJModel().otherTurntableTo(target);
    if (source && source.get() != target) copyAttributesOfTurntableToTurntable(*source, *target);
}

void QBTurntableCopy::copyAttributesOfTurntableToTurntable(Turntable& source, Turntable& target)
{
    for (const std::string& path : copiedKeyPaths()) {
        const platform::Value copy = autoreleasedCopyForObjectValue(source.valueForKeyPath(path));
        // A none or null value is skipped and the target keeps its own setting for that path.
        if (!copy.isNoneOrNull()) target.setValueForKeyPath(copy, path);
    }
    // Comes last, so the sync works with the tempo and pitch just copied.
    if (const Ref<DJSyncController> sync = DJSyncController::sharedSyncController()) sync->sync(target);
}
