/*
 * Checks how edits to a queue and a history are turned into posted notifications. The fixture
 * hands both lists to the observer and registers a handler that appends each notification it gets
 * to `posted`. A test edits a list, compares `posted` with the names it expects, and clears it
 * before the next edit so that one comparison covers one change.
 */
#include "Classes/model/QBMediaListsObserver.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Classes/decks/history/QBHistoryController.h"
#include "Classes/decks/queue/QBQueueController.h"
#include "External/Pellucor/Pellucor/model/VQMediaListNotifications.h"
#include "Support/ListTestTracks.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/NotificationCenter.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Ref;
using qbtest::ListTestTrack;

class QBMediaListsObserverTest : public ::testing::Test {
protected:
    QBMediaListsObserverTest()
    {
        model->init();
        // installed() outlasts this fixture and is given a bare pointer, so the destructor resets
        // it while `archiver` is still alive.
        QBTrackArchiver::installed() = archiver.get();
        history = platform::make<QBHistoryController>(*model, folder.pathOf("Sets"), [] { return platform::Date::now(); });
        observer->observe(queue.get(), history.get());
        token = platform::NotificationCenter::defaultCenter().addObserver(
            "", observer.get(), [this](const platform::Notification& n) {
                const auto found = n.userInfo.find("track");
                const auto* track = found == n.userInfo.end() ? nullptr : found->second.as<QBTrack>();
                // An entry is the notification's name, followed by a colon and the track's name
                // when the user info carries a track: removing A ends in ":A", adding A leaves the
                // bare name.
                posted.push_back(n.name + (track ? ":" + track->name() : ""));
            });
    }
    ~QBMediaListsObserverTest() override
    {
        // The history test leaves deck 1 playing, so it is stopped here while the model and the
        // lists still exist.
        model->turntable1()->setIsPlaying(false);
        QBTrackArchiver::installed() = nullptr;
    }

    // Members are built in this order: the folder supplies the paths for the settings and the
    // queue, and the queue needs the model and the settings.
    qbtest::TemporaryFolder folder;
    Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(folder.pathOf("settings.plist"));
    Ref<DJModel> model = platform::make<DJModel>();
    Ref<qbtest::ListTestArchiver> archiver = platform::make<qbtest::ListTestArchiver>();
    Ref<QBQueueController> queue = platform::make<QBQueueController>(*model, *defaults, folder.pathOf("Queue.plist"));
    Ref<QBHistoryController> history;   // made once the model has its decks
    Ref<QBMediaListsObserver> observer = platform::make<QBMediaListsObserver>();
    platform::NotificationCenter::Token token;
    std::vector<std::string> posted;
};

TEST_F(QBMediaListsObserverTest, QueueChangesBecomeTheFrameworksNotifications)
{
    queue->addTrack(*ListTestTrack::named("A"));
    queue->addTrack(*ListTestTrack::named("B"));
    EXPECT_EQ(posted, (std::vector<std::string>{std::string(VQMediaDidUpdateQueueNotification),
                                                std::string(VQMediaDidUpdateQueueNotification)}));
    posted.clear();
    queue->removeObjectFromTracksAtIndex(0);
    EXPECT_EQ(posted, (std::vector<std::string>{std::string(VQMediaDidRemoveTrackFromQueueNotification) + ":A"}));
    posted.clear();
    queue->addTrack(*ListTestTrack::named("C"));
    posted.clear();
    queue->moveTrackAtIndexToIndex(1, 0);
    EXPECT_TRUE(posted.empty());   // a move replaces a range by the same tracks
    // The queue holds C and B here, yet emptying it gives a single update and no removal per
    // track.
    queue->clear();
    EXPECT_EQ(posted, (std::vector<std::string>{std::string(VQMediaDidUpdateQueueNotification)}));
}

TEST_F(QBMediaListsObserverTest, HistoryChangesBecomeTheFrameworksNotifications)
{
    Turntable& deck = *model->turntable1();
    deck.setSongTrack(ListTestTrack::named("A"));
    deck.song()->setLoadingSuccess(true);
    deck.setIsPlaying(true);
    ASSERT_TRUE(history->currentSession());
    EXPECT_EQ(posted.back(), std::string(VQMediaDidUpdateHistoryNotification));
    posted.clear();
    history->currentSession()->removeObjectFromTracksAtIndex(0);
    EXPECT_EQ(posted, (std::vector<std::string>{std::string(VQMediaDidRemoveTrackFromHistoryNotification) + ":A"}));
    posted.clear();
    // Taking out a whole session counts as a change of the history, so the entry carries no track
    // name.
    history->removeObjectFromSessionsAtIndex(0);
    EXPECT_EQ(posted, (std::vector<std::string>{std::string(VQMediaDidUpdateHistoryNotification)}));
}

}  // namespace
