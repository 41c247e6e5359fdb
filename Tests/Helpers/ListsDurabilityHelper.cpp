// Keeps the play queue and the history in quib's data folder as the program does, so that a
// test can kill it with SIGKILL while it writes them and start it again to read them back.
// "fill <count>": puts "Track 0" to "Track <count - 1>" in the queue and the current set and
// posts will-deactivate (both write their files then), reporting "saved <tracks>"; then, for
// each byte on stdin, adds the next track to both, posts again and reports again. "read": loads both and reports
// "queue <names joined by ','>" and "history <set count> <names of the first stored set>".
// Ends with status 1 when the container cannot be made.
#include "Classes/model/DJModel.h"
#include "Classes/decks/history/QBHistoryController.h"
#include "Classes/decks/queue/QBQueueController.h"

#include "Helpers/KilledHelperProcess.h"
#include "Support/ListTestTracks.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/UI/ApplicationNotifications.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string joinedNames(const std::vector<platform::Ref<QBTrack>>& tracks)
{
    std::string text;
    for (const platform::Ref<QBTrack>& track : tracks) text += (text.empty() ? "" : ",") + track->name();
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!killedhelper::start()) return 1;
    const std::string mode = argc > 1 ? argv[1] : "read";
    const auto archiver = platform::make<qbtest::ListTestArchiver>();
    QBTrackArchiver::installed() = archiver.get();
    platform::Defaults::standard().setBoolForKey(false, "QBQueueRemoveTrackWhenPlayed");
    const auto model = platform::make<DJModel>();
    model->init();
    const std::string data = platform::ApplicationContainer::dataFolder();
    const auto queue = platform::make<QBQueueController>(*model, platform::Defaults::standard(),
                                                         platform::paths::join(data, QBQueueController::kFileName));
    const auto history = platform::make<QBHistoryController>(*model, platform::paths::join(data, "Sets"),
                                                             [] { return platform::Date::now(); });

    if (mode == "read") {
        killedhelper::report("queue " + joinedNames(queue->trackObjects()));
        std::string stored;
        if (history->countOfSessions() > 0)
            if (auto* session = dynamic_cast<QBHistorySession*>(history->objectInSessionsAtIndex(0).get()))
                stored = joinedNames(session->sessionTracks());
        killedhelper::report("history " + std::to_string(history->countOfSessions()) + " " + stored);
        return 0;
    }

    const long count = argc > 2 ? std::atol(argv[2]) : 0;
    auto record = [&](long n) {
        const auto track = qbtest::ListTestTrack::named("Track " + std::to_string(n));
        queue->addTrack(*track);
        history->addTrack(*track);
    };
    long n = 0;
    for (; n < count; ++n) record(n);
    for (;; ++n) {
        platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillDeactivateNotification);
        killedhelper::report("saved " + std::to_string(n));
        char go = 0;
        if (::read(STDIN_FILENO, &go, 1) != 1) return 0;
        record(n);
    }
}
