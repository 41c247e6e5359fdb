/*
 * Runs one check for a message from the server, from the request to the closed alert.
 * startCheckWithPushNotification decides whether a check may run, and the new checker then stores
 * itself in runningChecker, which keeps it alive and blocks a second check. A redirect on the way
 * settles the message's name and whether it is a property list; the answer then goes to
 * showNotification, which opens a page panel or an alert. Every way a started check ends must go
 * through finish(), or runningChecker stays set and later checks are refused.
 */
#include "Classes/core/QBTWebNotificationChecker.h"

#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBTWebNotificationViewController.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/SystemInfo.h"
#include "Platform/Net/HTTPRequest.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/UI/Screen.h"

#include <algorithm>
#include <map>

namespace {

// One day: 24 * 60 * 60 seconds.
constexpr double kSecondsBetweenChecks = 86400.0;
constexpr std::chrono::milliseconds kRequestTimeout{20000};
constexpr const char* kEndpointPath = "/ios/message.php";
constexpr const char* kLinkKey = "url";

// A message name is kept in the settings: only a short name of plain characters counts.
constexpr std::size_t kLongestMessageName = 64;

int requested = 0;                                        // main thread
bool toldNoServer = false;                                // main thread
// The strong reference that keeps the checker alive, since the request's callbacks and the alert
// refer to it only weakly.
platform::Ref<QBTWebNotificationChecker> runningChecker;  // the one check under way; main thread

double now()
{
    return platform::Date::now().timeIntervalSince1970();
}

// Gives an empty string when there is no info dictionary, the key is missing or its value is not a
// string.
std::string infoString(const char* key)
{
    const auto info = platform::Bundle::main().infoDictionary();
    if (!info) return {};
    const auto entry = info->find(key);
    return entry != info->end() && entry->second.isString() ? entry->second.asString() : std::string();
}

std::string localized(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

}  // namespace

const platform::ClassInfo& QBTWebNotificationChecker::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTWebNotificationChecker>("QBTWebNotificationChecker",
                                                                                    platform::Object::staticClassInfo());
    return info;
}

bool QBTWebNotificationChecker::startCheckWithPushNotification(bool pushNotification)
{
    QB_ASSERT_MAIN_THREAD();
    // Counts every call, including those declined below.
    ++requested;
    platform::Defaults& defaults = platform::Defaults::standard();
    if (defaults.boolForKey(kCheckDisabledKey)) return false;
    if (runningChecker) {
        platform::log("Warning: already checking for web notification");
        return false;
    }
    const double last = defaults.doubleForKey(kLastCheckTimeKey);
    // A stored time of zero counts as no earlier check. With the last check at 1000000, a call at
    // 1086399 is declined (86399 seconds) and one at 1086400 goes ahead; a push notification skips
    // this wait, but not the disabled setting or the check already under way.
    if (!pushNotification && last != 0.0 && now() - last < kSecondsBetweenChecks) return false;
    const std::string server = defaults.stringForKey(kHostSetting);
    if (server.empty()) {
        // Once, until a server is set again.
        if (!std::exchange(toldNoServer, true))
            platform::log("Web messages are not checked for: no message server is set (%@)", kHostSetting);
        return false;
    }
    toldNoServer = false;
    // This local reference is the only one until the check stores itself in runningChecker. If no
    // valid URL comes of the server setting, the checker is freed on return.
    const auto checker = platform::make<QBTWebNotificationChecker>();
    return checker->checkForMessageWithPushNotification(server, pushNotification);
}

int QBTWebNotificationChecker::checksRequested() noexcept
{
    return requested;
}

bool QBTWebNotificationChecker::isChecking() noexcept
{
    return static_cast<bool>(runningChecker);
}

std::optional<platform::URL> QBTWebNotificationChecker::requestURLWithPushNotification(const std::string& server,
                                                                                   bool pushNotification)
{
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    // The map is ordered by name, so the same parameters give the same query string each time.
    std::map<std::string, std::string> parameters{
        {"pushNotification", pushNotification ? "1" : "0"},
        {"name", infoString("CFBundleExecutable")},
        {"version", infoString("CFBundleShortVersionString")},
        {"build", infoString("CFBundleVersion")},
        {"platform", QBDeviceInfo::iPad() ? "ipad" : "iphone"},
        {"systemVersion", platform::SystemInfo::operatingSystemVersion()},
        {"deviceModelID", QBDeviceInfo::modelID()},
        {"deviceCores", std::to_string(device.coreCount)},
        {"deviceScreenScale", platform::Value(static_cast<double>(static_cast<float>(platform::Screen::mainScale()))).description()},
        {"language", platform::SystemInfo::languageCode()},
    };
    // One parameter per related app, named after its scheme, such as "has-" followed by the
    // scheme, with "1" for installed.
    for (const auto& [scheme, installed] : QBAppUtilities::relatedAppsInstallStatus())
        parameters["has-" + scheme] = installed.toBool() ? "1" : "0";
    std::string address = (server.find("://") == std::string::npos ? "https://" + server : server) + kEndpointPath;
    // The first parameter follows '?', the later ones '&'. Values are escaped, so an '&' or '='
    // inside one cannot split the query.
    char separator = '?';
    for (const auto& [name, value] : parameters) {
        address += separator + name + "=" + QBAppUtilities::escapeStringForURLArgument(value);
        separator = '&';
    }
    const platform::URL url = platform::URL::fromString(address);
    // The host is tested as well as validity, so an address that parses but names no server is
    // refused.
    if (!url.isValid() || url.host().empty()) {
        platform::log("Error: invalid web notification URL %@", address);
        return std::nullopt;
    }
    return url;
}

QBTWebNotificationChecker::~QBTWebNotificationChecker() = default;

bool QBTWebNotificationChecker::checkForMessageWithPushNotification(const std::string& server, bool pushNotification)
{
    const auto url = requestURLWithPushNotification(server, pushNotification);
    if (!url) return false;
    // Stored before the answer is known, so a failed request also uses up the day's check. An
    // invalid URL has returned earlier and leaves the time untouched.
    platform::Defaults::standard().setObjectForKey(platform::Value(now()), kLastCheckTimeKey);
    runningChecker = platform::retained(this);
    const std::string address = url->absoluteString();
    // The query is cut off first so that no slash in it can be taken for the last one of the path.
    // "/ios/message.php?build=1" becomes "/ios/message.php" and then "/ios/", with the final slash
    // kept for resolving relative links.
    const std::string endpoint = address.substr(0, address.find('?'));
    m_baseURL = platform::URL::fromString(endpoint.substr(0, endpoint.rfind('/') + 1));
    // The checker owns the request and the request owns these callbacks, so a strong capture would
    // form a cycle that keeps both alive.
    const platform::Weak<QBTWebNotificationChecker> self(this);
    m_request = std::make_unique<platform::HTTPRequest>(
        *url, kRequestTimeout,
        [self](const platform::URL& target) {
            const auto strong = self.lock();
            return strong && strong->followRedirect(target);
        },
        [self](platform::Result<platform::HTTPRequest::Response> response) {
            const auto strong = self.lock();
            if (!strong) return;
            // A failed request, a status other than 200 or an empty body ends the check without
            // telling the user.
            if (!response || response->status != 200 || response->body.empty()) {
                strong->finish();
                return;
            }
            strong->showNotification(response->body);
        });
    return true;
}

// Decides whether a redirect is followed, and notes what the target is for showNotification. When
// several redirects are followed, the last one's name and kind count.
bool QBTWebNotificationChecker::followRedirect(const platform::URL& target)
{
    std::string name = target.lastPathComponent();
    const std::string extension = target.pathExtension();
    // Drops the extension and its dot: "news1.plist" has 11 characters, less 5 and 1 leaves
    // "news1".
    if (!extension.empty()) name.resize(name.size() - extension.size() - 1);
    if (!isSafeMessageName(name)) {
        platform::log("Warning: not following the web notification redirect to an unusual name");
        return false;
    }
    m_isPropertyList = extension == "plist";
    const platform::Value shown = platform::Defaults::standard().objectForKey(kMessagesShownKey);
    // A name already in the list was shown before, so the redirect is declined. Anything other
    // than an array in the settings is treated as an empty list.
    if (shown.isArray()) {
        const auto& names = shown.asArray();
        if (std::find(names.begin(), names.end(), platform::Value(name)) != names.end()) return false;
    }
    // Only remembered here; it reaches the settings once a body has arrived, so a message whose
    // download fails can be offered again.
    m_messageName = name;
    return true;
}

// Accepts 1 to 64 ASCII characters with no leading dot: "a.b_1" passes, while ".a" and "a b" do
// not. Explicit ranges are used, so the result does not depend on the locale.
bool QBTWebNotificationChecker::isSafeMessageName(const std::string& name)
{
    return !name.empty() && name.size() <= kLongestMessageName && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
           });
}

// Returns an error when the body cannot be read or is not a dictionary. Missing or non-string
// entries are no error: the title falls back to the program's name, the text to an empty string,
// and an unusable link is left out while the message is still shown.
platform::Result<QBTWebNotificationChecker::Message> QBTWebNotificationChecker::messageFromPropertyList(const platform::Data& body)
{
    const auto read = platform::PropertyList::read(body);
    if (!read) return read.error();
    if (!read->isDictionary()) return platform::Error("QBTWebNotification", 1, "the message is no dictionary");
    const platform::ValueDictionary& entries = read->asDictionary();
    const auto text = [&](const char* key) {
        const auto entry = entries.find(key);
        return entry != entries.end() && entry->second.isString() ? std::optional<std::string>(entry->second.asString())
                                                                   : std::nullopt;
    };
    Message message{text("title").value_or(QBAppUtilities::appName()), text("msg").value_or(""), std::nullopt};
    // Only a web page is offered: "Learn more" opens the browser, never another program.
    if (const auto link = text(kLinkKey)) {
        const platform::URL url = platform::URL::fromString(*link);
        if (url.isValid() && (url.scheme() == "https" || url.scheme() == "http") && !url.host().empty()) message.link = url;
    }
    return message;
}

void QBTWebNotificationChecker::showNotification(const platform::Data& body)
{
    platform::Defaults& defaults = platform::Defaults::standard();
    // Moves the time forward to the arrival of the answer, so the next day's wait counts from
    // here.
    defaults.setObjectForKey(platform::Value(now()), kLastCheckTimeKey);
    if (!m_isPropertyList) {
        // A page: the panel shows it and lives on by itself.
        platform::make<QBTWebNotificationViewController>()->showWithDataBaseURL(body, m_baseURL);
        finish();
        return;
    }
    // The name is recorded before the body is parsed, so a message that turns out unreadable is
    // not fetched again under that name. Pages do not get this far, so their names are not kept.
    if (m_messageName) {
        platform::ValueArray names;
        if (const platform::Value shown = defaults.objectForKey(kMessagesShownKey); shown.isArray()) names = shown.asArray();
        names.emplace_back(*m_messageName);
        defaults.setObjectForKey(platform::Value(std::move(names)), kMessagesShownKey);
    }
    const auto message = messageFromPropertyList(body);
    if (!message) {
        platform::log("Error: %@", message.error().description());
        finish();
        return;
    }
    // With a link, "Learn more" is the first button after Cancel, which is the index the click
    // handler compares with; without one there is only OK.
    auto alert = message->link ? platform::make<platform::AlertView>(message->title, message->text, localized("Cancel"),
                                                                     std::vector<std::string>{localized("Learn more")})
                               : platform::make<platform::AlertView>(message->title, message->text, localized("OK"),
                                                                     std::vector<std::string>{});
    if (message->link) alert->setAssociatedValue(kLinkKey, platform::Value(*message->link));
    // The delegate is held weakly and finish() waits for the click, so runningChecker must keep
    // this object alive until then. New checks are refused while the alert is open.
    alert->setDelegate(platform::WeakInterface<platform::AlertViewDelegate>(this));
    alert->show();
    m_request.reset();
}

// Opens the link only for the first other button, and only when the alert carries a URL. Whichever
// button was pressed, the check ends here.
void QBTWebNotificationChecker::alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index)
{
    if (index == alert.firstOtherButtonIndex()) {
        if (const platform::Value link = alert.associatedValue(kLinkKey); link.kind() == platform::ValueKind::url)
            platform::URLOpener::open(link.asURL(), platform::URLOpener::LinkKind::web);
    }
    finish();
}

void QBTWebNotificationChecker::finish()
{
    // Clearing runningChecker below may drop the last other reference, and this one keeps the
    // object alive until the method returns. The request moves into a shared_ptr because a lambda
    // holding a unique_ptr could not be copied, as std::function requires.
    const platform::Ref<QBTWebNotificationChecker> keep = platform::retained(this);
    m_messageName.reset();
    // Not from inside the request's own answer: it goes on a later turn.
    if (m_request) platform::mainQueue().async([request = std::shared_ptr<platform::HTTPRequest>(std::move(m_request))] {});
    // Clears the slot only if it holds this checker, after which a new check may start.
    if (runningChecker.get() == this) runningChecker = nullptr;
}
