/*
 * Checks the order in which a launched host passes on a memory warning, by letting the delegate
 * and a notification observer write to one shared list whose entries then stand in the order of
 * the calls.
 */
#include "Platform/UI/ApplicationHost.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ApplicationDelegate.h"
#include "Platform/UI/ApplicationNotifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingDelegate final : public platform::ApplicationDelegate {
public:
    explicit RecordingDelegate(std::vector<std::string>& seen) : _seen(seen) {}
    bool applicationDidFinishLaunchingWithOptions(const platform::ValueDictionary&) override
    {
        _seen.push_back("launch");
        return true;
    }
    void applicationDidReceiveMemoryWarning() override { _seen.push_back("delegate warned"); }

private:
    // Held by reference, so the list must outlive the delegate; the test declares it first for
    // that.
    std::vector<std::string>& _seen;
};

// A memory warning reaches the delegate, then the notification's observers; a launched host
// goes on hearing the kernel's pressure without disturbing anything else.
TEST(ApplicationHostTest, AMemoryWarningReachesTheDelegateFirst)
{
    std::vector<std::string> seen;
    RecordingDelegate delegate(seen);
    platform::ApplicationHost host({"quib"});
    host.setDelegate(&delegate);
    auto& center = platform::NotificationCenter::defaultCenter();
    auto token = center.addObserver(platform::kApplicationDidReceiveMemoryWarningNotification, nullptr,
                                          [&seen](const platform::Notification&) { seen.push_back("notified"); });
    EXPECT_TRUE(host.launch({}));
    host.receiveMemoryWarning();
    // The default center is shared by the whole process, and the observer writes to a local list,
    // so its registration must not outlast this test.
    token.reset();
    EXPECT_EQ(seen, (std::vector<std::string>{"launch", "delegate warned", "notified"}));
}

}  // namespace
