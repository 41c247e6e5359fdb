#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Services/ShareSheet.h"
#include "Platform/UI/AlertView.h"

#include <optional>
#include <string>

namespace platform {

/// A share sheet on a desktop that has none: an alert offers the link by mail (a `mailto:`
/// link with the subject and the mail text, all plain text), in the browser, on the clipboard
/// (the message text and the link, as plain text), then through the program's own
/// destinations of the request. Links open through the URL opener. The share is logged in the
/// analytics log with its parameters: by the request's item source when it has one, else by
/// the sheet with the channel. One share at a time: a new one replaces the one on screen.
/// Main thread.
class PLATFORM_API DesktopShareSheet final : public Object, public ShareSheet, public AlertViewDelegate {
    QB_OBJECT(DesktopShareSheet)
public:
    static inline const std::string kAnalyticsEvent = "Share";
    /// The alert's buttons; the request's own destinations follow, in order.
    static constexpr std::int64_t kCancelButton = 0;
    static constexpr std::int64_t kMailButton = 1;
    static constexpr std::int64_t kWebButton = 2;
    static constexpr std::int64_t kCopyButton = 3;
    static constexpr std::int64_t kFirstActivityButton = 4;

    static DesktopShareSheet& shared();

    void share(const ShareRequest& request) override;
    void alertViewClickedButtonAtIndex(AlertView& alert, std::int64_t index) override;

    /// The `mailto:` link of `request`: its subject, then its mail text (or its message text)
    /// and its link as the body, each percent-encoded.
    static URL mailURL(const ShareRequest& request);
    /// What the clipboard takes: the message text, a line break, the link.
    static std::string clipboardText(const ShareRequest& request);

private:
    bool shareThroughActivity(const ShareRequest& request, ShareActivity& activity);

    std::optional<ShareRequest> _request;
    Ref<AlertView> _alert;
};

}  // namespace platform
