/*
 * Counts uses and significant events per bundle version in the settings, and decides from them
 * whether a message may show. The entry points count first and then, when permitted, call
 * showMessageIfAny, which tries the rating prompt and after it the queue. The prompt's answers are
 * written back as flags and dates that its own condition check reads the next time. Besides the
 * settings, the state is two function-local statics: the queue and the message chosen last.
 */
#include "Platform/UI/Pomvelle.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Net/NetworkReachability.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/UI/ApplicationNotifications.h"

#include <cmath>

namespace platform {
namespace {

/// The product the rating prompt names.
constexpr const char* kProductName = "quib";

double secondsSince1970()
{
    return Date::now().timeIntervalSince1970();
}

std::string localized(std::string_view key)
{
    return LocalizedStrings::main().localizedString(key);
}

// Removing the key, rather than writing a default, makes the next read take the path for a setting
// that was never stored, so the other settings keep their values.
void forgetDamaged(std::string_view key)
{
    log("Warning: the setting %@ held no usable value and starts again", std::string(key));
    Defaults::standard().removeObjectForKey(key);
}

/// The counts of a version start again (`events`: with a significant event rather than a use).
void startVersion(const std::string& version, bool event)
{
    Defaults& defaults = Defaults::standard();
    defaults.setObjectForKey(Value(version), Pomvelle::kCurrentVersionKey);
    // An event is not a use, so the date stays 0 until count() sees the first use and fills it in.
    defaults.setObjectForKey(Value(event ? 0.0 : secondsSince1970()), Pomvelle::kFirstUseDateKey);
    // Zero means that no message was shown, so a pause begun under the previous version does not
    // hold back the new one.
    defaults.setObjectForKey(Value(0.0), Pomvelle::kLastAlertDateKey);
    defaults.setIntegerForKey(event ? 0 : 1, Pomvelle::kUseCountKey);
    defaults.setIntegerForKey(event ? 1 : 0, Pomvelle::kSignificantEventCountKey);
    defaults.setBoolForKey(false, Pomvelle::kRatedCurrentVersionKey);
    // Someone who declined under the previous version can be asked again under this one.
    defaults.setBoolForKey(false, Pomvelle::kDeclinedToRateKey);
    defaults.setObjectForKey(Value(0.0), Pomvelle::kReminderRequestDateKey);
}

/// One use (or, with `event`, one significant event) of the bundle's version.
void count(bool event)
{
    Defaults& defaults = Defaults::standard();
    const std::string version = Pomvelle::bundleVersion();
    // The type is checked before the string is read. With no usable version stored, the current
    // one is taken over and the existing counts go on, instead of starting again as they do on a
    // version change.
    if (!defaults.objectForKey(Pomvelle::kCurrentVersionKey).isString()) {
        if (!defaults.objectForKey(Pomvelle::kCurrentVersionKey).isNone()) forgetDamaged(Pomvelle::kCurrentVersionKey);
        defaults.setObjectForKey(Value(version), Pomvelle::kCurrentVersionKey);
    }
    // startVersion already counts this use or event as 1, so going on from here would count it
    // twice.
    if (defaults.stringForKey(Pomvelle::kCurrentVersionKey) != version) {
        startVersion(version, event);
        return;
    }
    const char* key = event ? Pomvelle::kSignificantEventCountKey : Pomvelle::kUseCountKey;
    // The date is missing when the version's counts began with an event, or when a damaged date
    // was removed.
    if (!event && Pomvelle::storedDate(Pomvelle::kFirstUseDateKey) == 0.0)
        defaults.setObjectForKey(Value(secondsSince1970()), Pomvelle::kFirstUseDateKey);
    // A damaged count reads as 0, so it goes on from 1.
    defaults.setIntegerForKey(Pomvelle::storedCount(key) + 1, key);
}

std::vector<Ref<PomvelleMessage>>& queue()
{
    static std::vector<Ref<PomvelleMessage>> messages;
    return messages;
}

Ref<PomvelleMessage>& current()
{
    static Ref<PomvelleMessage> message;
    return message;
}

// Anything but an https address with a host comes back as an invalid URL, which is what the
// prompt's condition check and rateApp test for.
URL reviewURL()
{
    const URL url = URL::fromString(Defaults::standard().stringForKey(Pomvelle::kReviewURLSetting));
    return url.isValid() && url.scheme() == "https" && !url.host().empty() ? url : URL();
}

Ref<PomvelleMessage> makeRatingPrompt()
{
    auto prompt = PomvelleMessage::message();
    prompt->setConditionsCheck([] {
        // Without a stored reminder this is 0, so the pause below has long passed. After "Remind
        // me later" the prompt holds off for 172800 seconds, two days.
        const double reminder = Pomvelle::storedDate(Pomvelle::kReminderRequestDateKey);
        return reviewURL().isValid() && !Pomvelle::storedFlag(Pomvelle::kDeclinedToRateKey) &&
               !Pomvelle::storedFlag(Pomvelle::kRatedCurrentVersionKey) &&
               secondsSince1970() - reminder >= Pomvelle::kSecondsUntilReminder;
    });
    // The desktop has no review prompt of the system's: the alert always asks.
    prompt->setAlert([] {
        return make<AlertView>(format(localized("Rate %@"), kProductName), format(localized("appStoreRatingPrompt"), kProductName),
                               localized("No, Thanks"),
                               std::vector<std::string>{format(localized("Yes, Rate %@"), kProductName), localized("Remind me later")});
    });
    // The indexes follow the order of the titles above: decline 0, rate 1, remind 2. Changing that
    // order means changing the constants too. Any other index, such as -1, stores nothing.
    prompt->setAlertHandler([](AlertView&, std::int64_t index) {
        Defaults& defaults = Defaults::standard();
        if (index == Pomvelle::kDeclineButton) defaults.setBoolForKey(true, Pomvelle::kDeclinedToRateKey);
        else if (index == Pomvelle::kRateButton) Pomvelle::rateApp();
        else if (index == Pomvelle::kRemindButton) defaults.setObjectForKey(Value(secondsSince1970()), Pomvelle::kReminderRequestDateKey);
    });
    return prompt;
}

/// Listens for the program resigning active, once.
void observeResignation()
{
    // Made after the default centre, so it goes before the centre does.
    static const NotificationCenter::Token observation = NotificationCenter::defaultCenter().addObserver(
        kApplicationWillResignActiveNotification, nullptr, [](const Notification&) { Pomvelle::appWillResignActive(); });
}

}  // namespace

const Ref<PomvelleMessage>& Pomvelle::ratingPrompt()
{
    static const Ref<PomvelleMessage> prompt = makeRatingPrompt();
    return prompt;
}

// The use is counted before the check, so the launch that raises the count from 4 to 5 already
// passes the default threshold of more than 4 uses.
void Pomvelle::appLaunched(bool canPromptForRating)
{
    observeResignation();
    count(false);
    if (canPromptForRating) showMessageIfAny();
}

void Pomvelle::appEnteredForeground(bool canPromptForRating)
{
    appLaunched(canPromptForRating);
}

void Pomvelle::userDidSignificantEvent(bool canPromptForRating)
{
    observeResignation();
    count(true);
    if (canPromptForRating) showMessageIfAny();
}

void Pomvelle::appWillResignActive()
{
    // This reference keeps the message alive while its alert goes, even if current() changes
    // meanwhile.
    const Ref<PomvelleMessage> message = current();
    if (!message || !message->alertIsVisible()) return;
    message->hideAlert();
    // With the date gone, storedDate gives 0 and the next showMessageIfAny is free to show a
    // message again.
    Defaults::standard().removeObjectForKey(kLastAlertDateKey);
}

void Pomvelle::rateApp()
{
    // The mark is stored before the page is opened and does not depend on whether that works.
    Defaults::standard().setBoolForKey(true, kRatedCurrentVersionKey);
    const URL url = reviewURL();
    if (url.isValid()) URLOpener::open(url, URLOpener::LinkKind::web);
}

void Pomvelle::addMessage(Ref<PomvelleMessage> message)
{
    // Null is dropped here, so showMessageIfAny can use each queued entry without a check.
    if (message) queue().push_back(std::move(message));
}

const std::vector<Ref<PomvelleMessage>>& Pomvelle::messages()
{
    return queue();
}

void Pomvelle::removeAllMessages()
{
    queue().clear();
    current() = nullptr;
}

const Ref<PomvelleMessage>& Pomvelle::currentMessage()
{
    return current();
}

void Pomvelle::showMessageIfAny()
{
    observeResignation();
    if (current() && current()->alertIsVisible()) return;
    const double last = storedDate(kLastAlertDateKey);
    // A date of 0 means no message yet. One shown at second 1000000 blocks the next until second
    // 1432000.
    if (last != 0.0 && secondsSince1970() - last < kSecondsBetweenMessages) return;
    std::vector<Ref<PomvelleMessage>> candidates{ratingPrompt()};
    candidates.insert(candidates.end(), queue().begin(), queue().end());   // the queue may change while one shows
    for (const Ref<PomvelleMessage>& message : candidates) {
        if (!message->conditionsHaveBeenMet()) continue;
        // The network is asked only once a message is due. Its answer would be the same for the
        // remaining candidates, so the search ends here.
        if (!connectedToNetwork()) return;
        // The message and the date are set before the alert shows, so code that calls back into
        // this class meanwhile already sees both.
        current() = message;
        Defaults::standard().setObjectForKey(Value(secondsSince1970()), kLastAlertDateKey);
        message->showAlert();
        return;
    }
}

bool Pomvelle::connectedToNetwork()
{
    const std::optional<bool> reachable = NetworkReachability::isReachable();
    if (!reachable) log("Error: Could not recover network reachability flags");
    return reachable.value_or(false);
}

std::int64_t Pomvelle::significantEventCount()
{
    return storedCount(kSignificantEventCountKey);
}

std::int64_t Pomvelle::useCount()
{
    return storedCount(kUseCountKey);
}

std::string Pomvelle::bundleVersion()
{
    const auto info = Bundle::main().infoDictionary();
    if (!info) return {};
    const auto version = info->find("CFBundleVersion");
    return version != info->end() && version->second.isString() ? version->second.asString() : std::string();
}

std::int64_t Pomvelle::storedCount(std::string_view key)
{
    const Value value = Defaults::standard().objectForKey(key);
    if (value.isNone()) return 0;
    // A value that is no number becomes -1, so the one test below turns it away along with
    // negatives, fractions such as 2.5 and values that are not finite. Below 9.0e15 a double still
    // holds whole numbers exactly.
    const double number = value.isNumber() ? value.toDouble() : -1.0;
    if (std::isfinite(number) && number >= 0.0 && number == std::floor(number) && number < 9.0e15) return value.toInt64();
    forgetDamaged(key);
    return 0;
}

double Pomvelle::storedDate(std::string_view key)
{
    const Value value = Defaults::standard().objectForKey(key);
    if (value.isNone()) return 0.0;
    // Both a date value and plain seconds are accepted; the code here writes seconds.
    if (value.kind() == ValueKind::date) return value.asDate().timeIntervalSince1970();
    const double seconds = value.isNumber() ? value.toDouble() : -1.0;
    if (std::isfinite(seconds) && seconds >= 0.0) return seconds;
    forgetDamaged(key);
    return 0.0;
}

bool Pomvelle::storedFlag(std::string_view key)
{
    const Value value = Defaults::standard().objectForKey(key);
    if (value.isNone()) return false;
    if (value.kind() == ValueKind::boolean) return value.toBool();
    // Besides a boolean, only the integers 0 and 1 pass; a 2 or a floating-point 1.0 counts as
    // damaged.
    if (value.isNumber() && !value.isFloatingPoint() && (value.toInt64() == 0 || value.toInt64() == 1)) return value.toInt64() == 1;
    forgetDamaged(key);
    return false;
}

}  // namespace platform
