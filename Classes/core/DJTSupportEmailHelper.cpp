/*
 * Builds a support mail as a link and hands it to the system's mail program. The body is put
 * together from bundle, system and device information, then escaped and appended to the link. If
 * the link can't be opened, an alert takes its place, so the user still learns where to write.
 */
#include "Classes/core/DJTSupportEmailHelper.h"

#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/SystemInfo.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/UI/AlertView.h"

#include <vector>

namespace {

// The program's name as the bundle runs it.
std::string executableName()
{
    const auto info = platform::Bundle::main().infoDictionary();
    // The bundle may have no information dictionary, or no text under this key; the name is then
    // empty and the mail is still made.
    const platform::Value name = info && info->contains("CFBundleExecutable") ? info->at("CFBundleExecutable") : platform::Value();
    return name.isString() ? name.asString() : std::string();
}

}  // namespace

const platform::ClassInfo& DJTSupportEmailHelper::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTSupportEmailHelper>("DJTSupportEmailHelper", platform::Object::staticClassInfo());
    return info;
}

std::string DJTSupportEmailHelper::mailBody()
{
    // The blank lines leave room for the user's own text above the details. Each detail brings its
    // own leading line break, so a further one can be appended without touching the rest.
    return "\n\n\n-- " + platform::format("\nApp: %@ (%@)", executableName(), QBAppUtilities::version()) +
           platform::format("\niOS Version: %@", platform::SystemInfo::operatingSystemVersion()) +
           platform::format("\nDevice: %@", QBDeviceInfo::modelID());
}

platform::URL DJTSupportEmailHelper::mailURL()
{
    // The body is escaped because its line breaks and spaces can't stand as they are in a link.
    return platform::URL::fromString("mailto:" + kSupportAddress + "?body=" + QBAppUtilities::escapeStringForURLArgument(mailBody()));
}

void DJTSupportEmailHelper::presentSupportMailWithViewController(platform::ViewController&)
{
    // The desktop's mail program is the composer; the mail is done once it has the link.
    if (platform::URLOpener::open(mailURL(), platform::URLOpener::LinkKind::mail)) return;
    // The empty list means no buttons besides OK, as the alert only informs and nothing waits for
    // an answer.
    platform::make<platform::AlertView>(QBAppUtilities::localizedStringForKey("Contact Support"),
                                        platform::format(QBAppUtilities::localizedStringForKey("Please send an email to %@."), kSupportAddress),
                                        QBAppUtilities::localizedStringForKey("OK"), std::vector<std::string>{})
        ->show();
}
