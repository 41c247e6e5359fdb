/*
 * Checks who receives a posted notification, on which thread, and when delivery ends. A
 * registration is either tied to an observer object, ending by removal or with the object's death,
 * or held by a token, ending when the token is reset. Both kinds filter by name and sender, and a
 * token registration can also hand its calls to an executor instead of running them inside post().
 */
#include "Platform/Foundation/NotificationCenter.h"

#include "Platform/Foundation/Object.h"
#include "Support/TestModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using namespace platform;
using qbtest::TestDeck;

TEST(NotificationCenterTest, DeliversByNameAndSenderSynchronouslyOnThePostingThread)
{
    NotificationCenter center;
    auto observer = make<TestDeck>();
    auto deck1 = make<TestDeck>();
    auto deck2 = make<TestDeck>();
    std::vector<std::string> seen;
    // The name and the "k" number are joined into one string, so a delivery that slipped past
    // either filter would show up as an extra entry such as "DJPlayerDidFinishLoading:2".
    center.addObserver(*observer, [&](const Notification& n) { seen.push_back(n.name + ":" + n.userInfo.at("k").toString()); },
                       "DJPlayerDidFinishLoading", deck1.get());
    center.post("DJPlayerDidFinishLoading", deck1.get(), {{"k", Value(1)}});
    center.post("DJPlayerDidFinishLoading", deck2.get(), {{"k", Value(2)}});   // other sender
    center.post("DJPlayerDidFinishPlayback", deck1.get(), {{"k", Value(3)}});  // other name
    EXPECT_EQ(seen, std::vector<std::string>{"DJPlayerDidFinishLoading:1"});

    std::thread::id deliveredOn;
    // An empty name and a null sender match every post. The token is kept in a local because
    // resetting it ends the registration.
    NotificationCenter::Token token = center.addObserver("", nullptr, [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id poster;
    std::thread thread([&] {
        poster = std::this_thread::get_id();
        center.post("Anything");
    });
    // Joining first makes both thread ids safe to read here, as they were written on the other
    // thread.
    thread.join();
    EXPECT_EQ(deliveredOn, poster);
}

TEST(NotificationCenterTest, RemovalAndDeadObserversStopDelivery)
{
    NotificationCenter center;
    int calls = 0;
    {
        auto observer = make<TestDeck>();
        center.addObserver(*observer, [&](const Notification&) { ++calls; }, "N");
        center.post("N");
        center.removeObserver(*observer, "N");
        center.post("N");
        // Registered again after the removal, so that the observer's death at the closing brace is
        // what has to stop the next post.
        center.addObserver(*observer, [&](const Notification&) { ++calls; }, "N");
    }
    center.post("N");  // the observer is gone: never called
    EXPECT_EQ(calls, 1);

    NotificationCenter::Token token = center.addObserver("N", nullptr, [&](const Notification&) { ++calls; });
    center.post("N");
    token.reset();
    center.post("N");
    // One call came from the first observer before its removal and one from the token before its
    // reset, so the two posts made after those points added nothing.
    EXPECT_EQ(calls, 2);
}

TEST(NotificationCenterTest, BlockObserverRunsOnItsExecutor)
{
    NotificationCenter center;
    std::vector<std::function<void()>> queued;
    int calls = 0;
    // The executor just stores the job. The count therefore stays 0 after post() and becomes 1
    // when the test runs the stored job itself.
    NotificationCenter::Token token =
        center.addObserver("N", nullptr, [&](const Notification&) { ++calls; }, [&](std::function<void()> job) { queued.push_back(std::move(job)); });
    center.post("N");
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(queued.size(), 1u);
    queued[0]();
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenterTest, ObserverRemovedByAnEarlierReceiverIsNotCalled)
{
    NotificationCenter center;
    int second = 0;
    // Declared before the first registration so that its block can capture it by reference; it is
    // filled in afterwards, before anything is posted.
    NotificationCenter::Token b;
    NotificationCenter::Token a = center.addObserver("N", nullptr, [&](const Notification&) { b.reset(); });
    b = center.addObserver("N", nullptr, [&](const Notification&) { ++second; });
    // Both blocks match when the post begins, but the first resets the second's token during
    // delivery. The centre must therefore check each receiver again just before calling it, not
    // rely on a list taken at the start.
    center.post("N");
    EXPECT_EQ(second, 0);
}
