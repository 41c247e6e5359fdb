#include "Platform/Services/ShareSheet.h"

#include "Platform/Foundation/Log.h"

namespace platform {

WeakInterface<ShareSheet>& ShareSheet::installed()
{
    static WeakInterface<ShareSheet> sheet;
    return sheet;
}

void ShareSheet::present(const ShareRequest& request)
{
    if (const auto sheet = installed().lock()) {
        sheet->share(request);
        return;
    }
    // The link may carry private arguments: only the subject is named.
    log("Warning: no share sheet to offer \"%@\"", request.subject);
}

}  // namespace platform
