#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Services/ShareSheet.h"
#include "Platform/UI/AlertView.h"

#include <optional>
#include <string>

namespace platform {

/// A share sheet on a desktop that has none: an alert offers the link by mail (a `mailto:`
/// link with the subject and the message text, mail programs taking plain text) or in the
/// browser, both opened through the URL opener; the choice is kept in the analytics log with
/// the share's parameters. One share at a time: a new one replaces the one on screen. Main thread.
class PLATFORM_API DesktopShareSheet final : public Object, public ShareSheet, public AlertViewDelegate {
    QB_OBJECT(DesktopShareSheet)
public:
    static inline const std::string kAnalyticsEvent = "Share";

    static DesktopShareSheet& shared();

    void share(const ShareRequest& request) override;
    void alertViewClickedButtonAtIndex(AlertView& alert, std::int64_t index) override;

    /// The `mailto:` link of `request`: its subject, then its message text and its link as
    /// the body, each percent-encoded.
    static URL mailURL(const ShareRequest& request);

private:
    std::optional<ShareRequest> _request;
    Ref<AlertView> _alert;
};

}  // namespace platform
