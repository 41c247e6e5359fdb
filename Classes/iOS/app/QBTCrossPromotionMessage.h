#pragma once
#include "Platform/UI/Pomvelle.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

/// The in-app message that points the user to another program of the maker: offered on a
/// machine with two or more cores, while the promoted program is not installed (its address
/// scheme opens nothing), at most twice, and 90 days or more after its last answer. Its OK
/// opens the promoted program's store page for the device's kind, tagged with the campaign
/// "crossPromotion". What it promotes is configuration: its title, text, address scheme and
/// store pages are settings, empty at first; while the title or the device's store page is
/// empty, or the page is not an https address, the message is never offered. Main thread.
class QBTCrossPromotionMessage {
public:
    /// The alert's title and text, shown as they stand.
    static constexpr const char* kTitleSetting = "QBTCrossPromotionTitle";
    static constexpr const char* kMessageSetting = "QBTCrossPromotionMessage";
    /// The promoted program's address scheme ("name", without ":"); empty: not checked.
    static constexpr const char* kAppSchemeSetting = "QBTCrossPromotionAppScheme";
    /// The promoted program's store pages (https) for a tablet and for a phone.
    static constexpr const char* kTabletStorePageSetting = "QBTCrossPromotionTabletStorePage";
    static constexpr const char* kPhoneStorePageSetting = "QBTCrossPromotionPhoneStorePage";
    /// How often it was answered, and when last (seconds since 1970; 0: never).
    static constexpr const char* kCountKey = "CrossPromotionAlertCount";
    static constexpr const char* kDateKey = "CrossPromotionLastAlertDate";
    static constexpr const char* kCampaign = "crossPromotion";
    /// Seconds that pass after an answer before the message is offered again: 90 days.
    static constexpr double kPause = 7776000.0;
    /// The answers by button index.
    static constexpr std::int64_t kNoThanksIndex = 0;
    static constexpr std::int64_t kLearnMoreIndex = 1;
    static constexpr std::int64_t kRemindMeLaterIndex = 2;

    /// The wall clock the message reads, in seconds since 1970; tests give their own.
    using Clock = std::function<double()>;

    /// The message for the in-app messages' queue, reading `clock` (none: the wall clock).
    static platform::Ref<platform::PomvelleMessage> message(Clock clock = {});
    /// Whether the message may be offered at `now`.
    static bool isDue(double now);
    /// The store page the OK opens, for the device's kind: none while the setting names no
    /// https address.
    static std::optional<std::string> storePage();
    /// Keeps the answer `index` given at `now`: "Remind me later" starts the count again and
    /// keeps the date; OK and "No, Thanks" count and date it (OK also opens the store page);
    /// any other end only counts.
    static void answer(std::int64_t index, double now);
};
