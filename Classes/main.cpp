#include "Classes/tracks/QBAudioProcessor.h"
#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBCommandLine.h"
#include "Classes/decks/DJUserDataLibrary.h"
#include "Classes/iOS/app/DJTAppDelegate.h"
#include "Classes/model/QBCoreLaunch.h"
#include "Platform/Audio/PortAudioDevice.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoopSignals.h"
#include "Platform/UI/ApplicationBusService.h"
#include "Platform/UI/ApplicationDelegate.h"
#include "Platform/UI/ApplicationHost.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string stringOption(const platform::ValueDictionary& options, const std::string& key)
{
    const auto found = options.find(key);
    return found != options.end() && found->second.isString() ? found->second.asString() : std::string();
}

// The bundle's identifier, which is also the desktop entry's name and the bus name.
std::string applicationIdentifier()
{
    const auto info = platform::Bundle::main().infoDictionary();
    const std::string identifier = info ? stringOption(*info, "CFBundleIdentifier") : std::string();
    return identifier.empty() ? "com.corvandine.quib" : identifier;
}

}  // namespace

int main(int argc, char** argv)
{
    // The answers that end at once touch nothing else: no folder, no bus, no window.
    const QBCommandLine commandLine = QBCommandLine::parse(std::vector<std::string>(argv, argv + argc));
    switch (commandLine.action()) {
    case QBCommandLine::Action::help: std::fputs(QBCommandLine::helpText().c_str(), stdout); return 0;
    case QBCommandLine::Action::version: std::printf("quib %s\n", QBAppUtilities::version().c_str()); return 0;
    case QBCommandLine::Action::listAudioDevices:
        std::puts(platform::PortAudioDevice::outputDeviceList().c_str());
        return 0;
    case QBCommandLine::Action::badUsage:
        std::fprintf(stderr, "quib: %s\nTry 'quib --help' for more information.\n", commandLine.problem().c_str());
        return 2;
    case QBCommandLine::Action::run: break;
    }
    // Before any thread starts, so that every thread leaves these signals to the main loop. A
    // hang-up (the terminal closed, the session ending) ends quib as a request to end does.
    const auto signalSource = platform::stopMainRunLoopOnSignals({SIGINT, SIGTERM, SIGHUP});

    if (const auto ready = platform::ApplicationContainer::prepare(); !ready) {
        platform::log("%@", ready.error().description());
        return 1;
    }
    const std::vector<std::string>& arguments = commandLine.remaining();
    platform::ValueDictionary options;
    if (!commandLine.quickAction().empty())
        options.emplace(platform::ApplicationDelegate::kLaunchOptionsShortcutItemKey, commandLine.quickAction());
    platform::ApplicationHost host(arguments);
    const std::vector<platform::URL> urls = platform::ApplicationHost::urlsFromArguments(arguments);

    // One quib per user: a later one hands its files or its quick action to the running one
    // and ends. The running one checks what it is handed as it checks its own command line.
    const std::string identifier = applicationIdentifier();
    platform::ApplicationBusService instance(
        identifier, {[&host] { host.raise(); }, [&host](const platform::URL& url) { host.openURL(url, "another quib"); },
                     [&host](const std::string& action) { return host.performShortcutItem(action); }});
    if (instance.claim() == platform::ApplicationBusService::Claim::taken) {
        const std::string action = stringOption(options, platform::ApplicationDelegate::kLaunchOptionsShortcutItemKey);
        return platform::ApplicationBusService::handOver(identifier, {urls, action}) ? 0 : 1;
    }

    QBCoreLaunch::logStartup();
    DJUserDataLibrary::logCloudMirror();
    QBTAppDelegate::initialize();
    const auto delegate = platform::make<DJTAppDelegate>(&host);
    host.setDelegate(delegate.get());
    host.launch(options);
    // Files named on the command line open once the launch is through, as handed-over files do.
    platform::mainQueue().async([&host, urls] { host.openCommandLineURLs(urls); });

    const int status = host.run();
    // The analysis runs end first: a cancelled run saves nothing, and no analysis thread may be
    // alive when the statics go.
    QBAudioProcessor::stopAllRuns();
    platform::Defaults::standard().synchronize();
    platform::log("quib stopped");
    // Everything that must survive is written by now. Other workers (the library's scan, the
    // shared pool's) may still be busy, and the static destructors would pull their world from
    // under them: the process ends here instead, at once.
    std::fflush(nullptr);
    std::_Exit(status);
}
