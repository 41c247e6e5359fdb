/*
 * Decides from stored settings whether a promotional alert may be offered, builds it, and records
 * how it was answered. The in-app message queue is given three closures: one runs the conditions,
 * one builds the alert, one passes the pressed button on to be counted and dated. Those stored
 * values are what the next check of the conditions reads.
 */
#include "Classes/iOS/app/QBTCrossPromotionMessage.h"

#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/UI/AlertView.h"

#include <vector>

namespace {

platform::Defaults& settings()
{
    return platform::Defaults::standard();
}

/// A text setting; empty when it holds no text.
std::string textSetting(const char* key)
{
    const platform::Value value = settings().objectForKey(key);
    return value.isString() ? value.asString() : std::string();
}

/// A number kept by the message; a value of another kind counts as 0.
double numberSetting(const char* key)
{
    const platform::Value value = settings().objectForKey(key);
    return value.isNumber() ? value.toDouble() : 0.0;
}

std::int64_t answerCount()
{
    return static_cast<std::int64_t>(numberSetting(QBTCrossPromotionMessage::kCountKey));
}

}  // namespace

std::optional<std::string> QBTCrossPromotionMessage::storePage()
{
    const std::string page = textSetting(QBDeviceInfo::iPad() ? kTabletStorePageSetting : kPhoneStorePageSetting);
    const platform::URL address = platform::URL::fromString(page);
    // A missing setting reads as an empty string and ends here too, as it has no https scheme.
    if (!address.isValid() || address.scheme() != "https" || address.host().empty()) return std::nullopt;
    return page;
}

bool QBTCrossPromotionMessage::isDue(double now)
{
    if (textSetting(kTitleSetting).empty() || !storePage()) return false;
    if (!QBDeviceInfo::isDualCoreOrBetter()) return false;
    const std::string scheme = textSetting(kAppSchemeSetting);
    if (!scheme.empty() && platform::URLOpener::canOpen(platform::URL::fromString(scheme + ":"))) return false;
    // Counts 0 and 1 pass, so two counted answers end the offers until the count is reset.
    if (answerCount() > 1) return false;
    const double last = numberSetting(kDateKey);
    // 0 stands for no dated answer, so no pause applies. After an answer dated 1000000000 the
    // message is due again from 1007776000 on, that second included.
    return last == 0.0 || now - last >= kPause;
}

void QBTCrossPromotionMessage::answer(std::int64_t index, double now)
{
    if (index == kRemindMeLaterIndex) {
        // With the date left alone, a reminder chosen before any dated answer makes the message
        // due again at the next check.
        settings().setIntegerForKey(0, kCountKey);
        return;
    }
    settings().setIntegerForKey(answerCount() + 1, kCountKey);
    if (index != kNoThanksIndex && index != kLearnMoreIndex) return;
    settings().setDoubleForKey(now, kDateKey);
    if (index != kLearnMoreIndex) return;
    // The answer is already stored by now, so it counts even if the page setting no longer gives a
    // valid address.
    if (const std::optional<std::string> page = storePage()) QBAppUtilities::openWebSite(QBAppUtilities::taggedURLForURLCampaign(*page, kCampaign));
}

platform::Ref<platform::PomvelleMessage> QBTCrossPromotionMessage::message(Clock clock)
{
    if (!clock) clock = [] { return platform::Date::now().timeIntervalSince1970(); };
    auto made = platform::PomvelleMessage::message();
    made->setConditionsCheck([clock] { return isDue(clock()); });
    // The texts are read when the alert is built, not when the message is queued. Button order
    // must match the index constants: cancel 0, then 1 and 2.
    made->setAlert([] {
        const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
        return platform::make<platform::AlertView>(textSetting(kTitleSetting), textSetting(kMessageSetting), strings.localizedString("No, Thanks"),
                                                   std::vector<std::string>{strings.localizedString("Learn more"),
                                                                            strings.localizedString("Remind me later")});
    });
    made->setAlertHandler([clock](platform::AlertView&, std::int64_t index) { answer(index, clock()); });
    return made;
}
