/*
 * Turns a status code into one English sentence, zero included.
 */
#include "Platform/Foundation/Status.h"

namespace platform {

std::string Status::description() const
{
    return "The operation couldn\xE2\x80\x99t be completed. (OSStatus error " + std::to_string(_code) + ".)";
}

}  // namespace platform
