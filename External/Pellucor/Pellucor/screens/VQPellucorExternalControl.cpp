/*
 * Runs a controller command so that a throwing step ends in a log line and the caller's recovery.
 */
#include "Pellucor/screens/VQPellucorExternalControl.h"

#include "Platform/Foundation/Log.h"

#include <exception>
#include <string>

void VQPellucorExternalControl::runGuarded(const std::function<void()>& step, const std::function<void()>& recover,
                                           std::source_location where)
{
    try {
        step();
    } catch (const std::exception& error) {
        // The default `where` is filled in at the call, so the log names the calling command.
        platform::log("%s [Line %d] %@", where.function_name(), static_cast<int>(where.line()), std::string(error.what()));
        // Calling an empty function would throw, hence the test.
        if (recover) recover();
    } catch (...) {
        platform::log("%s [Line %d] %@", where.function_name(), static_cast<int>(where.line()), std::string("unknown exception"));
        if (recover) recover();
    }
}
