#include "Platform/UI/Pomvelle.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Defaults.h"

#include <chrono>

namespace platform {
namespace {

double secondsSince1970()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void incrementUseCount()
{
    Defaults& defaults = Defaults::standard();
    const std::string version = Pomvelle::bundleVersion();
    if (!defaults.objectForKey(Pomvelle::kCurrentVersionKey).isString())
        defaults.setObjectForKey(Value(version), Pomvelle::kCurrentVersionKey);
    if (defaults.stringForKey(Pomvelle::kCurrentVersionKey) == version) {
        if (defaults.doubleForKey(Pomvelle::kFirstUseDateKey) == 0.0)
            defaults.setObjectForKey(Value(secondsSince1970()), Pomvelle::kFirstUseDateKey);
        defaults.setIntegerForKey(defaults.integerForKey(Pomvelle::kUseCountKey) + 1, Pomvelle::kUseCountKey);
        return;
    }
    // A new version counts from its first use.
    defaults.setObjectForKey(Value(version), Pomvelle::kCurrentVersionKey);
    defaults.setObjectForKey(Value(secondsSince1970()), Pomvelle::kFirstUseDateKey);
    defaults.setIntegerForKey(1, Pomvelle::kUseCountKey);
    defaults.setIntegerForKey(0, Pomvelle::kSignificantEventCountKey);
}

std::vector<Ref<PomvelleMessage>>& queue()
{
    static std::vector<Ref<PomvelleMessage>> messages;
    return messages;
}

Ref<PomvelleMessage>& currentMessage()
{
    static Ref<PomvelleMessage> current;
    return current;
}

}  // namespace

void Pomvelle::appLaunched(bool canPromptForRating)
{
    incrementUseCount();
    if (canPromptForRating) showMessageIfAny();
}

void Pomvelle::appEnteredForeground(bool canPromptForRating)
{
    incrementUseCount();
    if (canPromptForRating) showMessageIfAny();
}

void Pomvelle::userDidSignificantEvent(bool canPromptForRating)
{
    Defaults& defaults = Defaults::standard();
    defaults.setIntegerForKey(defaults.integerForKey(kSignificantEventCountKey) + 1, kSignificantEventCountKey);
    if (canPromptForRating) showMessageIfAny();
}

void Pomvelle::addMessage(Ref<PomvelleMessage> message)
{
    if (message) queue().push_back(std::move(message));
}

const std::vector<Ref<PomvelleMessage>>& Pomvelle::messages()
{
    return queue();
}

void Pomvelle::removeAllMessages()
{
    queue().clear();
    currentMessage() = nullptr;
}

void Pomvelle::showMessageIfAny()
{
    if (currentMessage() && currentMessage()->alertIsVisible()) return;
    Defaults& defaults = Defaults::standard();
    const double last = defaults.doubleForKey(kLastAlertDateKey);
    if (last != 0.0 && secondsSince1970() - last < kSecondsBetweenMessages) return;
    for (const Ref<PomvelleMessage>& message : queue()) {
        if (!message->conditionsHaveBeenMet()) continue;
        currentMessage() = message;
        defaults.setObjectForKey(Value(secondsSince1970()), kLastAlertDateKey);
        const Ref<PomvelleMessage> shown = message;   // the queue may change while it shows
        shown->showAlert();
        return;
    }
}

std::int64_t Pomvelle::significantEventCount()
{
    return Defaults::standard().integerForKey(kSignificantEventCountKey);
}

std::int64_t Pomvelle::useCount()
{
    return Defaults::standard().integerForKey(kUseCountKey);
}

std::string Pomvelle::bundleVersion()
{
    const auto info = Bundle::main().infoDictionary();
    if (!info) return {};
    const auto version = info->find("CFBundleVersion");
    return version != info->end() && version->second.isString() ? version->second.asString() : std::string();
}

}  // namespace platform
