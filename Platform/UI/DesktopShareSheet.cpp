/*
 * Offers a share request through an alert and carries out the button chosen. share() keeps a copy
 * of the request and shows the alert; the click handler takes that request out, then opens a mail
 * or web link, fills the pasteboard or runs one of the request's activities. Text comes from the
 * request's item source when it gives some, otherwise from the request. Asking the source for an
 * item also logs the share, so the sheet's own logging steps aside when there is a source.
 */
#include "Platform/UI/DesktopShareSheet.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/Services/ActivityItemSource.h"
#include "Platform/Services/AnalyticsLog.h"
#include "Platform/UI/Pasteboard.h"

#include <cstdio>

namespace platform {

namespace {

std::string localized(std::string_view key) { return LocalizedStrings::main().localizedString(key); }

/// Every byte but the unreserved characters as %XX, so that nothing in the text can end the
/// subject or start another header of the link.
std::string percentEncoded(const std::string& text)
{
    std::string encoded;
    // Bytes are taken as unsigned so that those from 0x80 up format as two hex digits, which the
    // four-char buffer needs. "a b&" becomes "a%20b%26".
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

std::string textOf(const ShareRequest& request, ShareChannel channel)
{
    const auto text = request.texts.find(channel);
    return text == request.texts.end() ? std::string() : text->second;
}

// Null when the request has no source or its object does not implement the interface. The pointer
// is not owned: the request must outlive its use.
ActivityItemSource* itemSourceOf(const ShareRequest& request)
{
    return dynamic_cast<ActivityItemSource*>(request.itemSource.get());
}

/// The item source's text for `activityType` (which logs the share), or `fallback`.
std::string sourcedText(const ShareRequest& request, const std::string& activityType, std::string fallback)
{
    ActivityItemSource* source = itemSourceOf(request);
    if (!source) return fallback;
    const Value item = source->itemForActivityType(activityType);
    if (item.isString()) return item.asString();
    if (item.kind() == ValueKind::url) return item.asURL().absoluteString();
    return fallback;
}

/// A share the sheet logs itself: the request has no item source to do it.
void logShare(const ShareRequest& request, const char* key, const std::string& destination)
{
    if (itemSourceOf(request)) return;
    ValueDictionary parameters = request.analyticsParameters;
    // Written into a copy of the parameters, replacing an entry already stored under the same key.
    parameters[key] = Value(destination);
    AnalyticsLog::shared().logEvent(DesktopShareSheet::kAnalyticsEvent, parameters);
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
    const ActivityItemSource* source = itemSourceOf(request);
    const std::string subject = source ? source->subjectForActivityType(kShareActivityTypeMail) : request.subject;
    // The mail text gives way to the message text when empty, and the source's item overrides
    // both. Building this link therefore has the source's logging as a side effect.
    std::string text = textOf(request, ShareChannel::mail);
    if (text.empty()) text = textOf(request, ShareChannel::message);
    text = sourcedText(request, kShareActivityTypeMail, text);
    // With no text the body is the link alone, without a leading line break. The break is encoded
    // below as %0A.
    const std::string body = (text.empty() ? std::string() : text + "\n") + request.link.absoluteString();
    return URL::fromString("mailto:?subject=" + percentEncoded(subject) + "&body=" + percentEncoded(body));
}

std::string DesktopShareSheet::clipboardText(const ShareRequest& request)
{
    const std::string text = sourcedText(request, kShareActivityTypeCopyLink, textOf(request, ShareChannel::message));
    return (text.empty() ? std::string() : text + "\n") + request.link.absoluteString();
}

void DesktopShareSheet::share(const ShareRequest& request)
{
    // Done while the old request is still stored, so an immediate callback would consume that one
    // and not the new request.
    if (_alert) _alert->dismissWithClickedButtonIndex(kCancelButton, false);
    _request = request;
    // The order must match the button constants: cancel is 0, these three are 1 to 3, and
    // activities start at 4.
    std::vector<std::string> buttons{localized("shareByMail"), localized("shareOpenLink"), localized("shareCopyLink")};
    for (const Ref<ShareActivity>& activity : request.activities) buttons.push_back(activity->activityTitle());
    _alert = make<AlertView>(request.subject, request.link.absoluteString(), localized("Cancel"), std::move(buttons));
    _alert->setDelegate(WeakInterface<AlertViewDelegate>(this));
    _alert->show();
}

void DesktopShareSheet::alertViewClickedButtonAtIndex(AlertView& alert, std::int64_t index)
{
    // Ignores clicks from an alert that has been replaced, and a second click once the request is
    // taken.
    if (&alert != _alert.get() || !_request) return;
    // The request moves to a local and the members are cleared before anything runs, so an action
    // may call share() again without its new request being wiped. The local also keeps the
    // activities alive.
    const ShareRequest request = std::move(*_request);
    _request.reset();
    // This may drop the last reference to the alert, so `alert` must not be used from here on.
    _alert = nullptr;
    switch (index) {
    case kMailButton:
        // The link is built, and the source asked, before opening; the sheet's own log entry is
        // made only if opening succeeds.
        if (URLOpener::open(mailURL(request), URLOpener::LinkKind::mail)) logShare(request, "Channel", "Mail");
        return;
    case kWebButton: {
        // The source may replace the link with its own string or URL for this channel.
        const URL link = URL::fromString(sourcedText(request, kShareActivityTypeOpenLink, request.link.absoluteString()));
        if (URLOpener::open(link, URLOpener::LinkKind::web)) logShare(request, "Channel", "Web");
        return;
    }
    case kCopyButton:
        Pasteboard::general().setString(clipboardText(request));
        logShare(request, "Channel", "Clipboard");
        return;
    default:
        break;
    }
    // Index 5 means the second activity. Cancel and other low indexes wrap to huge values here,
    // and the test below rejects them.
    const auto activity = static_cast<std::size_t>(index - kFirstActivityButton);
    if (index >= kFirstActivityButton && activity < request.activities.size())
        shareThroughActivity(request, *request.activities[activity]);
}

bool DesktopShareSheet::shareThroughActivity(const ShareRequest& request, ShareActivity& activity)
{
    // Text comes first, then the link; an empty text or invalid link is left out. A refusal
    // returns before the sheet logs or prepares anything, and the log entry is made before the
    // activity performs.
    ValueArray items;
    const std::string text = sourcedText(request, activity.activityType(), textOf(request, ShareChannel::message));
    if (!text.empty()) items.emplace_back(text);
    if (request.link.isValid()) items.emplace_back(request.link);
    if (!activity.canPerformWithActivityItems(items)) return false;
    logShare(request, "Activity Type", activity.activityType());
    activity.prepareWithActivityItems(items);
    activity.perform();
    return true;
}

}  // namespace platform
