/*
 * Stores a status code in the caller's `err`, overwriting it on success too.
 */
#include "Classes/DJAudioUnits/DJAudioStatus.h"

#include "Platform/Foundation/Log.h"

bool djRecordStatus(std::int32_t& err, const platform::Status& status, std::source_location where)
{
    err = status.code();
    if (!status.ok()) platform::logStatus(status, where);
    return status.ok();
}
