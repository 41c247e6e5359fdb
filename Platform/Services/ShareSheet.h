#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/WeakInterface.h"
#include "Platform/Services/ShareActivity.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

/// The services a shared text can go out through.
enum class ShareChannel : std::uint8_t { twitter, facebook, message, mail };

/// What the program offers to share: a subject, one text per channel (all plain text), the
/// link itself, and the parameters of the share's analytics event. With an item source (an
/// object that is an `ActivityItemSource`), each destination's item and subject come from it,
/// and it logs the share; the program's own destinations follow the desktop's.
struct ShareRequest {
    std::string subject;
    std::map<ShareChannel, std::string> texts;
    URL link;
    ValueDictionary analyticsParameters;
    Ref<Object> itemSource;
    std::vector<Ref<ShareActivity>> activities;
};

/// Where shares go: the desktop's stand-in for a share sheet (`DesktopShareSheet`, which the
/// program installs at launch), or a recording fake a test installs. Main thread.
class PLATFORM_API ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void share(const ShareRequest& request) = 0;

    /// The sheet in use; held weakly.
    static WeakInterface<ShareSheet>& installed();
    /// Hands `request` to the installed sheet; without one it is logged and dropped.
    static void present(const ShareRequest& request);
};

}  // namespace platform
