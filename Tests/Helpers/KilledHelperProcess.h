#pragma once
// What a helper process that a durability test kills at random instants needs: it dies with
// its test, works in the container the test gave it, and reports in whole lines.
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Log.h"

#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace killedhelper {

/// False, with the reason logged, when the container cannot be prepared.
inline bool start()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test that drives it
    if (const auto ready = platform::ApplicationContainer::prepare(); !ready) {
        platform::log("%@", ready.error().description());
        return false;
    }
    return true;
}

inline void report(const std::string& line)
{
    const std::string text = line + "\n";
    // One write per line: a kill never leaves half a line.
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
}

}  // namespace killedhelper
