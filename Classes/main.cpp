#include "Classes/model/QBCoreLaunch.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopSignals.h"

#include <csignal>

int main(int argc, char** argv)
{
    // Before any thread starts, so that every thread leaves these signals to the main loop.
    const auto signalSource = platform::stopMainRunLoopOnSignals({SIGINT, SIGTERM});

    if (const auto root = platform::ApplicationContainer::locateRoot(); !root) {
        platform::log("%@", root.error().description());
        return 1;
    }
    platform::ApplicationContainer::documentsFolder();
    platform::ApplicationContainer::dataFolder();
    platform::ApplicationContainer::inboxFolder();
    platform::ApplicationContainer::preferencesFolder();
    platform::ApplicationContainer::cachesFolder();
    platform::ApplicationContainer::temporaryFolder();
    // What a write cut short by a crash left behind; the settings store sweeps its own folder.
    platform::FileManager::removeStaleTemporaryFiles(platform::ApplicationContainer::dataFolder());
    QBCoreLaunch::logStartup();
    QBCoreLaunch::start();

    platform::RunLoop::main().run();

    platform::Defaults::standard().synchronize();
    platform::log("quib stopped");
    return 0;
}
