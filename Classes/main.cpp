#include "Classes/iOS/app/DJTAppDelegate.h"
#include "Classes/model/QBCoreLaunch.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoopSignals.h"
#include "Platform/UI/ApplicationDelegate.h"
#include "Platform/UI/ApplicationHost.h"

#include <csignal>
#include <string>
#include <vector>

namespace {

// "--quick-action TYPE" starts the program with a quick action, as the desktop entry's
// actions do; it is taken out of the arguments.
platform::ValueDictionary launchOptionsTakenFrom(std::vector<std::string>& arguments)
{
    platform::ValueDictionary options;
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        if (*argument != "--quick-action" || std::next(argument) == arguments.end()) continue;
        options.emplace(platform::ApplicationDelegate::kLaunchOptionsShortcutItemKey, *std::next(argument));
        arguments.erase(argument, std::next(argument, 2));
        break;
    }
    return options;
}

}  // namespace

int main(int argc, char** argv)
{
    // Before any thread starts, so that every thread leaves these signals to the main loop.
    const auto signalSource = platform::stopMainRunLoopOnSignals({SIGINT, SIGTERM});

    if (const auto ready = platform::ApplicationContainer::prepare(); !ready) {
        platform::log("%@", ready.error().description());
        return 1;
    }
    std::vector<std::string> arguments(argv, argv + argc);
    const platform::ValueDictionary options = launchOptionsTakenFrom(arguments);
    platform::ApplicationHost host(arguments);

    QBCoreLaunch::logStartup();
    QBTAppDelegate::initialize();
    const auto delegate = platform::make<DJTAppDelegate>(&host);
    host.setDelegate(delegate.get());
    host.launch(options);
    // Files named on the command line open once the launch is through, as handed-over files do.
    platform::mainQueue().async([&host, urls = platform::ApplicationHost::urlsFromArguments(arguments)] {
        for (const platform::URL& url : urls) host.openURL(url, "command line");
    });

    const int status = host.run();
    platform::Defaults::standard().synchronize();
    platform::log("quib stopped");
    return status;
}
