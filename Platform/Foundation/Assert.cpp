#include "Platform/Foundation/Assert.h"

#include "Platform/Foundation/Log.h"

#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

bool isMainThread() noexcept
{
    // On Linux the initial thread's id is the process id. Each thread asks once: the model's
    // change notices ask at every setter call.
    thread_local const bool isMain = static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
    return isMain;
}

namespace detail {

void assertionFailed(const char* condition, std::source_location where)
{
    log("Error: assertion failed: %s [%s:%d]", condition, where.file_name(), static_cast<int>(where.line()));
    std::abort();
}

bool verifyFailed(const char* condition, std::source_location where)
{
#ifdef NDEBUG
    if (std::getenv("QUIB_VERIFY_ABORTS") == nullptr) {
        log("Error: check failed: %s [%s:%d]", condition, where.file_name(), static_cast<int>(where.line()));
        return false;
    }
#endif
    assertionFailed(condition, where);
}

}  // namespace detail
}  // namespace platform
