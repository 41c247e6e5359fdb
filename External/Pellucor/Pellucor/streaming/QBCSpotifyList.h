#pragma once
#include "Pellucor/streaming/QBCSpotifySessionManager.h"

#include <functional>
#include <string>

/// A list of the web API that the service hands out in pages ("items", "offset", "limit",
/// "total"): its first page is asked with the given parameters, the others one after the other
/// with "offset" moved by the first page's limit until the total is reached. The list's items
/// arrive together, in order, once all pages are in. Main thread.
class QBCSpotifyList {
public:
    using Completion = std::function<void(platform::Result<platform::ValueArray>)>;

    /// Through the shared session manager. An answer that is no page, or the page of another
    /// offset, fails the load with code 1004; a page without items ends it (the service
    /// promised more than it holds).
    static void loadAllPages(std::string path, QBCSpotifySessionManager::Parameters parameters, Completion completion);
};
