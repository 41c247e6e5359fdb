#include "Classes/model/QBCoreLaunch.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopSignals.h"

#include <csignal>

int main(int argc, char** argv)
{
    // Before any thread starts, so that every thread leaves these signals to the main loop.
    const auto signalSource = platform::stopMainRunLoopOnSignals({SIGINT, SIGTERM});

    if (const auto ready = platform::ApplicationContainer::prepare(); !ready) {
        platform::log("%@", ready.error().description());
        return 1;
    }
    QBCoreLaunch::logStartup();
    QBCoreLaunch::start();

    platform::RunLoop::main().run();

    platform::Defaults::standard().synchronize();
    platform::log("quib stopped");
    return 0;
}
