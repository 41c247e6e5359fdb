#include "Platform/UI/DesktopShareSheet.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/Services/AnalyticsLog.h"

#include <cstdio>

namespace platform {

namespace {

constexpr std::int64_t kCancelButton = 0;
constexpr std::int64_t kMailButton = 1;
constexpr std::int64_t kWebButton = 2;

std::string localized(std::string_view key) { return LocalizedStrings::main().localizedString(key); }

/// Every byte but the unreserved characters as %XX, so that nothing in the text can end the
/// subject or start another header of the link.
std::string percentEncoded(const std::string& text)
{
    std::string encoded;
    for (const unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                                c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += static_cast<char>(c);
            continue;
        }
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", c);
        encoded += escape;
    }
    return encoded;
}

}  // namespace

const ClassInfo& DesktopShareSheet::staticClassInfo()
{
    static const auto info = ClassInfo::describe<DesktopShareSheet>("DesktopShareSheet", Object::staticClassInfo());
    return info;
}

DesktopShareSheet& DesktopShareSheet::shared()
{
    static const Ref<DesktopShareSheet> sheet = make<DesktopShareSheet>();
    return *sheet;
}

URL DesktopShareSheet::mailURL(const ShareRequest& request)
{
    std::string body;
    if (const auto text = request.texts.find(ShareChannel::message); text != request.texts.end()) body = text->second + "\n";
    body += request.link.absoluteString();
    return URL::fromString("mailto:?subject=" + percentEncoded(request.subject) + "&body=" + percentEncoded(body));
}

void DesktopShareSheet::share(const ShareRequest& request)
{
    if (_alert) _alert->dismissWithClickedButtonIndex(kCancelButton, false);
    _request = request;
    _alert = make<AlertView>(request.subject, request.link.absoluteString(), localized("Cancel"),
                             std::vector<std::string>{localized("shareByMail"), localized("shareOpenLink")});
    _alert->setDelegate(WeakInterface<AlertViewDelegate>(this));
    _alert->show();
}

void DesktopShareSheet::alertViewClickedButtonAtIndex(AlertView& alert, std::int64_t index)
{
    if (&alert != _alert.get() || !_request) return;
    const ShareRequest request = std::move(*_request);
    _request.reset();
    _alert = nullptr;
    if (index != kMailButton && index != kWebButton) return;
    const bool opened = index == kMailButton ? URLOpener::open(mailURL(request), URLOpener::LinkKind::mail)
                                      : URLOpener::open(request.link, URLOpener::LinkKind::web);
    if (!opened) return;
    ValueDictionary parameters = request.analyticsParameters;
    parameters["Channel"] = Value(index == kMailButton ? "Mail" : "Web");
    AnalyticsLog::shared().logEvent(kAnalyticsEvent, parameters);
}

}  // namespace platform
