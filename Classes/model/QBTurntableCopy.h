#pragma once
#include "Platform/Foundation/Value.h"

#include <string>
#include <vector>

class Turntable;
namespace platform {
struct Notification;
}

/// Puts on one deck what another holds: the same track, then the source's cue points, song
/// region, loop, manual tempo and downbeat, equaliser, gain, filter, pitch, key lock, reverse
/// and effect slots, and finally syncs the target to its master. When the target holds the
/// same song the settings are copied at once, else once the track has loaded there. Class
/// operations; the source of each pending copy is remembered per target deck. Main thread.
class QBTurntableCopy {
public:
    QBTurntableCopy() = delete;

    /// The deck settings copied, as key paths, in order.
    static const std::vector<std::string>& copiedKeyPaths();

    static void copyTurntableToTurntable(Turntable& source, Turntable& target);
    /// Copies the settings now and syncs the target.
    static void copyAttributesOfTurntableToTurntable(Turntable& source, Turntable& target);
    /// A copy of one setting: containers are copied, other values kept.
    static platform::Value autoreleasedCopyForObjectValue(const platform::Value& value);
    static void handleTurntableCopyLoadingSuccess(const platform::Notification& notification);
};
