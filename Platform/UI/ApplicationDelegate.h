#pragma once
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Point.h"

#include <string>
#include <vector>

namespace platform {

/// What the application host asks of the program: the launch, the steps of its life (each
/// before the matching notification goes out), files handed over and quick actions chosen.
/// Main thread.
class ApplicationDelegate {
public:
    /// The launch options' key for a quick action chosen at start (its type, a string).
    static inline const std::string kLaunchOptionsShortcutItemKey = "shortcutItem";

    virtual ~ApplicationDelegate() = default;

    /// The launch, once; false when a quick action in `options` was kept for later, so the
    /// host does not also hand it over.
    virtual bool applicationDidFinishLaunchingWithOptions(const ValueDictionary& options) = 0;
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationWillTerminate() {}
    /// The system runs short of memory: let go of what can be made again.
    virtual void applicationDidReceiveMemoryWarning() {}
    /// A file URL that another program (or the command line) hands over; true when taken.
    virtual bool applicationOpenURL(const URL& url, const std::string& sourceApplication, const Value& annotation)
    {
        return false;
    }
    /// The files named on the program's own command line, in their order, handed over once the
    /// launch is through (each already checked as `applicationOpenURL`'s are). The base opens
    /// each as a file handed over from "command line".
    virtual void applicationOpenCommandLineURLs(const std::vector<URL>& urls)
    {
        for (const URL& url : urls) applicationOpenURL(url, "command line", Value());
    }
    /// A regular file dropped on the main window at `location` (the window's points); true when
    /// taken. The base opens it as a handed-over file.
    virtual bool applicationOpenDroppedURL(const URL& url, Point location) { return applicationOpenURL(url, "drop", Value()); }
    /// A quick action (its type) chosen while the program runs; true when handled.
    virtual bool applicationPerformActionForShortcutItem(const std::string& type) { return false; }
};

}  // namespace platform
