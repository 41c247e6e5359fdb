#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URL.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QBTWebPanelViewController;

namespace platform {
class Timer;
}  // namespace platform

/// Looks up whether the maker announces a web panel in the TXT records of a DNS name (the
/// setting "QBTWebPanelDNSName"; empty, the default: no check, and one line says so), applies
/// the settings the announcement carries (only the web checks' own history and switch), and,
/// when the announced page is due by its showing periods and the local show history, counts
/// the showing and loads the page into a `QBTWebPanelViewController`, which is presented once
/// the page is whole. The device's facts go with the request only while the user's setting
/// "QBTWebPanelSendsDeviceFacts" is on (off by default). One check at a time; main thread.
class QBTWebPanelChecker : public platform::Object {
    QB_OBJECT(QBTWebPanelChecker)
public:
    using Completion = std::function<void(bool dealtWith)>;
    /// Hears the DNS name's TXT strings, or none after an error.
    using Answer = std::function<void(std::optional<std::vector<std::string>> strings)>;
    /// Looks `name` up and answers once on the main thread; the handle keeps the look-up going,
    /// dropping it cancels.
    using Lookup = std::function<std::shared_ptr<void>(const std::string& name, Answer answer)>;

    static inline const std::string kDNSNameSetting = "QBTWebPanelDNSName";
    static inline const std::string kCurrentURLKey = "QBTWebPanelCurrentURL";
    static inline const std::string kShowTimeKey = "QBTWebPanelShowTime";
    static inline const std::string kShowCountKey = "QBTWebPanelShowCount";
    static inline const std::string kSendsDeviceFactsSetting = "QBTWebPanelSendsDeviceFacts";
    /// How long the look-up may take.
    static constexpr double kLookupTimeoutSeconds = 10.0;

    /// Starts a check; `completion` (may be empty) hears once whether a panel was dealt with.
    /// False when a check runs already, no DNS name is set or the look-up could not start.
    static bool startCheckWithCompletionHandler(Completion completion);
    /// The checks asked for so far in this process.
    static int checksRequested() noexcept;
    /// Replaces the DNS look-up (tests answer it themselves); empty: the system's resolver.
    static void setLookup(Lookup lookup);

    /// The announcement's pairs: strings without a value are dropped, the rest joined with a
    /// space and split again at white space; each piece "key=value" with neither part empty
    /// counts, a later one over an earlier.
    static std::map<std::string, std::string> panelInfoFromStrings(const std::vector<std::string>& strings);
    /// Whether the panel at `url` is due: the scheme, when given, can be opened (or, after
    /// "!", cannot); a newly announced address starts its show count and time again; the
    /// days since the last showing reach those of the periods ("count:days,…") for the times
    /// it was shown.
    static bool shouldShowPanelForURLPeriodsURLScheme(const std::string& url, std::string_view periods, std::string scheme);
    /// The pairs the panel's request sends for a panel shown `showCount` times before: the
    /// device's and program's facts, or none while the user has not allowed them.
    static std::map<std::string, std::string> panelRequestParameters(std::int64_t showCount);

    explicit QBTWebPanelChecker(Completion completion);
    ~QBTWebPanelChecker() override;

private:
    bool lookupDNSTextForDomain(const std::string& domain);
    void didLookupDNSText(std::optional<std::vector<std::string>> strings);
    void processPanelInfo(const std::map<std::string, std::string>& info);
    void showPanelForURL(const platform::URL& url);
    void finishCheck(bool dealtWith);

    Completion m_completion;
    std::shared_ptr<platform::Timer> m_dnsLookupTimeoutTimer;
    std::shared_ptr<void> m_dnsLookup;
    platform::Ref<QBTWebPanelViewController> m_webPanelViewController;
    bool m_answered = false;
};
