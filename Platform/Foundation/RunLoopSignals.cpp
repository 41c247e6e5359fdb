/*
 * Turns process signals into stop requests: the signals are blocked, a signalfd collects them, and
 * a read source on the main loop drains it and calls stop().
 */
#include "Platform/Foundation/RunLoopSignals.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/FileDescriptorSource.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace platform {

std::shared_ptr<FileDescriptorSource> stopMainRunLoopOnSignals(std::initializer_list<int> signals)
{
    QB_ASSERT_MAIN_THREAD();
    sigset_t set;
    sigemptyset(&set);
    for (int signal : signals) sigaddset(&set, signal);
    // Must come before the signalfd is used, since an unblocked signal would take its usual action
    // instead of waiting to be read.
    if (const int error = pthread_sigmask(SIG_BLOCK, &set, nullptr); error != 0) {
        log("Error: cannot block signals: %s", std::strerror(error));
        return nullptr;
    }
    const int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0) {
        log("Error: cannot listen for signals: %s", std::strerror(errno));
        return nullptr;
    }
    // The descriptor closes when the source (and with it this handler) is let go.
    const std::shared_ptr<const int> descriptor(new int(fd), [](const int* owned) {
        close(*owned);
        delete owned;
    });
    return RunLoop::main().addReadSource(fd, [descriptor] {
        signalfd_siginfo info{};
        // The non-blocking reads go on until nothing is left, so SIGINT and SIGTERM pending
        // together cause one stop() and end one run, not two.
        bool received = false;
        while (read(*descriptor, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) received = true;
        if (received) RunLoop::main().stop();
    });
}

}  // namespace platform
