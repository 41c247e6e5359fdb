/*
 * Runs one announcement check at a time, from a DNS text query to a web panel.
 * startCheckWithCompletionHandler creates the checker and holds it in runningChecker; the query's
 * answer or the timeout, whichever comes first, reaches didLookupDNSText, which parses the strings
 * for processPanelInfo. That applies the permitted settings, tests whether the page is due and
 * either hands over to showPanelForURL or ends in finishCheck. The show history lives in the
 * defaults, so it carries over from one check to the next. finishCheck calls the completion and
 * frees the slot for another check.
 */
#include "Classes/core/QBTWebPanelChecker.h"

#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBTWebPanelViewController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/SystemInfo.h"
#include "Platform/UI/Screen.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Net/DnsTextLookup.h"
#include "Platform/Net/URLOpener.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace {

int requested = 0;                                  // main thread
bool toldNoName = false;                            // main thread
platform::Ref<QBTWebPanelChecker> runningChecker;   // the one check under way; main thread

QBTWebPanelChecker::Lookup& installedLookup()
{
    static QBTWebPanelChecker::Lookup lookup;
    return lookup;
}

// The query object itself is the returned handle. An error becomes nullopt, while a successful
// answer without strings stays an empty vector; both later yield an empty map.
std::shared_ptr<void> systemLookup(const std::string& name, QBTWebPanelChecker::Answer answer)
{
    return std::make_shared<platform::DnsTextLookup>(
        name, [answer = std::move(answer)](platform::Result<std::vector<std::string>> strings) {
            if (strings) {
                answer(std::move(*strings));
                return;
            }
            platform::log("DNS service error: %d", strings.error().code());
            answer(std::nullopt);
        });
}

double now()
{
    return platform::Date::now().timeIntervalSince1970();
}

// The settings a value from outside may change: only the web checks' own history and their
// switch, never the servers they ask, whether device facts are sent or what an address may be
// (an answer could otherwise point the checks elsewhere or take the user's choices from them).
bool mayBeSetFromAnAnnouncement(const std::string& key)
{
    static const std::string kSettable[] = {"QBTWebNotificationCheckDisabled", "QBTWebNotificationLastCheckTime",
                                            "QBTWebNotificationMessagesShown", QBTWebPanelChecker::kCurrentURLKey,
                                            QBTWebPanelChecker::kShowTimeKey, QBTWebPanelChecker::kShowCountKey};
    return std::find(std::begin(kSettable), std::end(kSettable), key) != std::end(kSettable);
}

std::string infoString(const char* key)
{
    const auto info = platform::Bundle::main().infoDictionary();
    if (!info) return {};
    const auto entry = info->find(key);
    return entry != info->end() && entry->second.isString() ? entry->second.asString() : std::string();
}

// Accepts only digits that fill the whole text: "12" gives 12, while "", "12d", "-1" and a number
// past 64 bits give nullopt.
std::optional<std::uint64_t> number(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

const platform::ClassInfo& QBTWebPanelChecker::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBTWebPanelChecker>("QBTWebPanelChecker", platform::Object::staticClassInfo());
    return info;
}

bool QBTWebPanelChecker::startCheckWithCompletionHandler(Completion completion)
{
    QB_ASSERT_MAIN_THREAD();
    // Counted before the refusals below, so checksRequested also includes calls that started
    // nothing.
    ++requested;
    // This refusal and the one for a missing name return false without calling completion. A
    // look-up that cannot start also returns false but does call it, through finishCheck.
    if (runningChecker) return false;
    const std::string domain = platform::Defaults::standard().stringForKey(kDNSNameSetting);
    if (domain.empty()) {
        // Once, until a name is set again.
        if (!std::exchange(toldNoName, true))
            platform::log("Web panels are not looked for: no announcement name is set (%@)", kDNSNameSetting);
        return false;
    }
    toldNoName = false;
    runningChecker = platform::make<QBTWebPanelChecker>(std::move(completion));
    const platform::Ref<QBTWebPanelChecker> checker = runningChecker;
    if (!checker->lookupDNSTextForDomain(domain)) {
        checker->finishCheck(false);
        return false;
    }
    return true;
}

int QBTWebPanelChecker::checksRequested() noexcept
{
    return requested;
}

void QBTWebPanelChecker::setLookup(Lookup lookup)
{
    installedLookup() = std::move(lookup);
}

QBTWebPanelChecker::QBTWebPanelChecker(Completion completion) : m_completion(std::move(completion)) {}

QBTWebPanelChecker::~QBTWebPanelChecker()
{
    if (m_dnsLookupTimeoutTimer) m_dnsLookupTimeoutTimer->invalidate();
}

bool QBTWebPanelChecker::lookupDNSTextForDomain(const std::string& domain)
{
    if (m_dnsLookup) return false;
    // The checker owns the look-up handle, which may in turn hold this callback, so the capture is
    // weak; an answer that comes after the checker has gone is dropped.
    const auto answer = [self = platform::Weak<QBTWebPanelChecker>(this)](std::optional<std::vector<std::string>> strings) {
        if (const auto strong = self.lock()) strong->didLookupDNSText(std::move(strings));
    };
    const Lookup& lookup = installedLookup();
    m_dnsLookup = lookup ? lookup(domain, answer) : systemLookup(domain, answer);
    // The timeout reports nullopt through the same entry as a real answer, so a server that stays
    // silent ends the check like a failed query.
    m_dnsLookupTimeoutTimer = platform::Timer::schedule<QBTWebPanelChecker>(
        *this, std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(kLookupTimeoutSeconds)),
        platform::Repeats::no, [](QBTWebPanelChecker& checker, platform::Timer&) { checker.didLookupDNSText(std::nullopt); });
    return true;
}

void QBTWebPanelChecker::didLookupDNSText(std::optional<std::vector<std::string>> strings)
{
    // The answer and the timeout can both arrive. The first one sets m_answered and the later one
    // is ignored, so an announcement is processed once.
    if (std::exchange(m_answered, true)) return;
    if (m_dnsLookupTimeoutTimer) m_dnsLookupTimeoutTimer->invalidate();
    m_dnsLookup.reset();
    processPanelInfo(strings ? panelInfoFromStrings(*strings) : std::map<std::string, std::string>{});
}

std::map<std::string, std::string> QBTWebPanelChecker::panelInfoFromStrings(const std::vector<std::string>& strings)
{
    // Example: {"url=x?a=1 p=0:0,2:7", "note", "s="} keeps only the first string and gives url the
    // value "x?a=1" and p the value "0:0,2:7", because a piece is split at its first '='.
    std::string joined;
    for (const std::string& item : strings) {
        const auto equals = item.find('=');
        if (equals == std::string::npos || equals + 1 == item.size()) continue;   // no value
        if (!joined.empty()) joined += ' ';
        joined += item;
    }
    std::map<std::string, std::string> info;
    std::istringstream pieces(joined);
    for (std::string piece; pieces >> piece;) {
        const auto equals = piece.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == piece.size()) continue;
        info[piece.substr(0, equals)] = piece.substr(equals + 1);
    }
    return info;
}

void QBTWebPanelChecker::processPanelInfo(const std::map<std::string, std::string>& info)
{
    const platform::Ref<QBTWebPanelChecker> keep = platform::retained(this);
    platform::Defaults& defaults = platform::Defaults::standard();
    // These settings are written before the due test below, which reads the same defaults, so an
    // announcement that changes the show history can affect its own showing.
    for (const auto& [key, value] : info) {
        if (!key.starts_with("ud-")) continue;
        // The setting's name is what follows the last '-': "ud-QBTWebPanelShowCount" and
        // "ud-x-QBTWebPanelShowCount" both name QBTWebPanelShowCount, and a name that itself
        // contains '-' cannot be reached.
        const std::string name = key.substr(key.rfind('-') + 1);
        if (name.empty()) continue;
        if (!mayBeSetFromAnAnnouncement(name)) {
            platform::log("Not setting user default %@ from an announcement", name);
            continue;
        }
        platform::log("Setting user default: %@=%@", name, value);
        defaults.setObjectForKey(platform::Value(value), name);
    }
    const auto find = [&](const char* key) {
        const auto entry = info.find(key);
        return entry == info.end() ? std::string() : entry->second;
    };
    const std::string address = find("url");
    const platform::URL url = platform::URL::fromString(address);
    if (!address.empty() && url.isValid() && shouldShowPanelForURLPeriodsURLScheme(address, find("p"), find("s"))) {
        showPanelForURL(url);
        return;
    }
    finishCheck(false);
}

bool QBTWebPanelChecker::shouldShowPanelForURLPeriodsURLScheme(const std::string& url, std::string_view periods, std::string scheme)
{
    if (url.empty()) return false;
    bool wantOpenable = true;
    if (scheme.size() >= 2 && scheme.front() == '!') {
        scheme.erase(0, 1);
        wantOpenable = false;
    }
    if (!scheme.empty()) {
        // A scheme that does not form a valid URL is ignored rather than counted as a mismatch. A
        // real mismatch returns before the history is touched, so the address is not recorded as
        // seen.
        const platform::URL probe = platform::URL::fromString(scheme + "://");
        if (probe.isValid() && platform::URLOpener::canOpen(probe) != wantOpenable) return false;
    }
    platform::Defaults& defaults = platform::Defaults::standard();
    // This happens even when the panel turns out not to be due. The stored time then marks when
    // the address was first seen, so a "0:2" entry holds the first showing back for two days from
    // there. The whole text is compared, so any change to the address starts the history again.
    if (defaults.stringForKey(kCurrentURLKey) != url) {
        defaults.setObjectForKey(platform::Value(url), kCurrentURLKey);
        defaults.setObjectForKey(platform::Value(now()), kShowTimeKey);
        defaults.setIntegerForKey(0, kShowCountKey);
    }
    const auto shown = static_cast<std::uint64_t>(defaults.integerForKey(kShowCountKey));
    std::uint64_t requiredDays = 0;
    std::string_view rest = periods;
    // Takes the days of the last entry whose count has been reached. With "0:0,1:3,5:30" and shown
    // = 2, the entries 0:0 and 1:3 apply, 5:30 stops the loop and three days are required. The
    // early stop relies on counts in ascending order. Malformed entries are skipped, and without a
    // usable entry zero days are required.
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view entry = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const auto colon = entry.find(':');
        if (colon == std::string_view::npos || entry.find(':', colon + 1) != std::string_view::npos) continue;
        const auto count = number(entry.substr(0, colon));
        const auto days = number(entry.substr(colon + 1));
        if (!count || !days) continue;
        if (*count > shown) break;
        requiredDays = *days;
    }
    const double daysSince = (now() - defaults.doubleForKey(kShowTimeKey)) / 86400.0;
    return daysSince >= static_cast<double>(requiredDays);
}

std::map<std::string, std::string> QBTWebPanelChecker::panelRequestParameters(std::int64_t showCount)
{
    // An empty map also makes loadURLRequestParameters start the request without a form body.
    if (!platform::Defaults::standard().boolForKey(kSendsDeviceFactsSetting)) return {};
    std::map<std::string, std::string> pairs{
        {"showCount", std::to_string(showCount)},
        {"systemVersion", platform::SystemInfo::operatingSystemVersion()},
        {"deviceModelID", QBDeviceInfo::modelID()},
        {"deviceCores", std::to_string(platform::DeviceProfile::current().coreCount)},
        {"deviceScreenScale", platform::Value(platform::Screen::mainScale()).description()},
        {"language", platform::SystemInfo::languageCode()},
        {"platform", QBDeviceInfo::iPad() ? "ipad" : "iphone"},
        {"name", infoString("CFBundleExecutable")},
        {"version", infoString("CFBundleShortVersionString")},
        {"build", infoString("CFBundleVersion")},
        // No streaming-service session exists on the desktop.
        {"hasSpotify", "0"},
        {"hasSpotifyApp", platform::URLOpener::canOpen(platform::URL::fromString("spotify://")) ? "1" : "0"},
    };
    for (const auto& [scheme, installed] : QBAppUtilities::relatedAppsInstallStatus()) {
        std::string name = "has_" + scheme;
        std::replace(name.begin(), name.end(), '-', '_');
        pairs[name] = installed.toBool() ? "1" : "0";
    }
    return pairs;
}

void QBTWebPanelChecker::showPanelForURL(const platform::URL& url)
{
    platform::Defaults& defaults = platform::Defaults::standard();
    // The showing is counted and saved before the page loads, so a load that fails still uses up
    // one showing. The request reports the count from before the increase.
    const std::int64_t shownBefore = defaults.integerForKey(kShowCountKey);
    defaults.setIntegerForKey(shownBefore + 1, kShowCountKey);
    defaults.setObjectForKey(platform::Value(now()), kShowTimeKey);
    (void)defaults.synchronize();
    m_webPanelViewController = platform::make<QBTWebPanelViewController>();
    const platform::Weak<QBTWebPanelChecker> self(this);
    // The reference moves into a local, so the checker no longer owns the panel once it is
    // presented. If it cannot be presented, close calls the finish handler below with false, which
    // ends the check.
    m_webPanelViewController->setDidLoadHandler([self] {
        const auto strong = self.lock();
        if (!strong || !strong->m_webPanelViewController) return;
        const platform::Ref<QBTWebPanelViewController> panel = std::exchange(strong->m_webPanelViewController, nullptr);
        if (!panel->present()) panel->close();
    });
    m_webPanelViewController->setDidFinishHandler([self](bool dealtWith) {
        const auto strong = self.lock();
        if (!strong) return;
        strong->m_webPanelViewController = nullptr;
        strong->finishCheck(dealtWith);
    });
    // A refused address never reaches the finish handler, so the check has to be ended here.
    if (!m_webPanelViewController->loadURLRequestParameters(url, panelRequestParameters(shownBefore))) {
        m_webPanelViewController = nullptr;
        finishCheck(false);
    }
}

void QBTWebPanelChecker::finishCheck(bool dealtWith)
{
    const platform::Ref<QBTWebPanelChecker> keep = platform::retained(this);
    if (m_dnsLookupTimeoutTimer) m_dnsLookupTimeoutTimer->invalidate();
    m_dnsLookup.reset();
    // Moved out first so that it runs at most once. runningChecker is still set during the call,
    // so a completion that asks for a new check straight away is refused.
    if (const Completion completion = std::exchange(m_completion, {})) completion(dealtWith);
    if (runningChecker.get() == this) runningChecker = nullptr;
}
