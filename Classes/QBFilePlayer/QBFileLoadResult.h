#pragma once
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

/// How a file player's load ended: what the loading queue hands back to the main thread and
/// what DJPlayerDidFinishLoading carries. A plain value.
struct QBFileLoadResult {
    /// The file that was asked for; not valid when none was (an unload).
    platform::URL url;
    /// The file opened and is the player's now.
    bool loadingSuccess = false;
    /// The decoder's description of why the file did not open, when it gave one.
    std::optional<std::string> error;

    /// The notification's user info: "URL" (absent when no file was asked for), "LoadingSuccess"
    /// and "error" (absent when the decoder gave none).
    platform::ValueDictionary userInfo() const;
    /// The result that `userInfo` describes; missing entries read as an unload that failed.
    static QBFileLoadResult fromUserInfo(const platform::ValueDictionary& userInfo);
};
